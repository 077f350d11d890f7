/*
 * Writes laid-out pages into a PDF file as they come, holding back only what depends on the whole
 * run. The constructor opens the output; each writePage() call turns a page's primitives into a
 * content stream, and adds fonts and images to tables when they first appear; finish() then writes
 * the fonts, shared resources, page tree, bookmarks and cross-reference table and puts the file in
 * place. Objects gather in out and go to the file in large pieces, while offsets keeps where each
 * begins. Document ids key the tables, so all pages and finish() must use one document.
 */
#include "report/PdfWriter.h"

#include "core/Errors.h"
#include "core/FailureTexts.h"
#include "report/Document.h"
#include "report/FontFace.h"
#include "report/PdfFont.h"
#include "report/PdfSyntax.h"
#include "report/TextMeasurer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSaveFile>

#include <hb.h>
#include <libdeflate.h>

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korva::report {

using namespace pdf;

namespace {

// Points per millimetre; an A4 height of 297 mm becomes 841.89 pt.
constexpr double kPtPerMm = 72.0 / 25.4;
// Page content is compressed page by page, whole buffers at a time, with libdeflate at its
// fastest level. Measured on the 3,911 pages of a whole addressing report (93 MB of content,
// CPU time): zlib level 6 0.97 s to 13.1 MB, zlib 1 0.44 s to 16.4 MB, libdeflate 6 0.67 s to
// 12.9 MB, libdeflate 1 0.26 s to 14.9 MB; the last is the fastest and still far below the
// 26 MB that QPdfWriter writes for the same report.
constexpr int kDeflateLevel = 1;
// Shaped runs kept at a time: repeated texts (captions, product names) stay, unique ones are
// dropped wholesale when the table is full.
constexpr std::size_t kMaxCachedRuns = 50000;
constexpr std::size_t kFlushBytes = 1 << 20;

// Fixed objects; the rest are numbered as they are written.
constexpr int kCatalogObj = 1;
// The numbers 1 to 4 are also spelt out in the /Parent, /Resources, /Pages, /Root and /Info
// references written below, so a change here must be made there too.
constexpr int kPagesObj = 2;
constexpr int kResourcesObj = 3;
constexpr int kInfoObj = 4;

// op chooses the target: "rg" sets the fill colour, "RG" the stroke colour. Channels go from 0 to
// 255 to 0 to 1, so 128 is written as 0.502.
void appendColor(std::string& s, QRgb c, const char* op)
{
    appendNum(s, qRed(c) / 255.0);
    s += ' ';
    appendNum(s, qGreen(c) / 255.0);
    s += ' ';
    appendNum(s, qBlue(c) / 255.0);
    s += ' ';
    s += op;
    s += '\n';
}

QByteArray pdfDate(const QDateTime& when)
{
    // The offset comes in seconds. For -10800 the minutes are 180 and the suffix is -03'00'; the
    // sign is written apart so that the division works on a positive number.
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? "-" : "+")
        + QByteArray::number(minutes / 60).rightJustified(2, '0') + '\''
        + QByteArray::number(minutes % 60).rightJustified(2, '0') + '\'';
}

// A font of the file with its place among the file's objects.
struct EmbeddedFont {
    PdfFont font;
    int objectNumber = 0;
    std::string resourceName;
};

// How a font of the document is drawn: which embedded font, at what size, where its baseline is.
struct FontUse {
    // -1 until fontUse() has resolved the font.
    int pdfFont = -1;
    double sizePt = 0;
    double ascentMm = 0;
};

struct PdfImage {
    int objectNumber = 0;
    std::string resourceName;
};

} // namespace

struct PdfWriter::Impl {
    QString fileName;
    QSaveFile file;
    double pageWidthPt;
    double pageHeightPt;
    PdfInfo info;

    std::string out; // not yet written to the file
    std::uint64_t written = 0;
    // Index 0 is the head of the free list and 1 to 4 are the fixed objects, so the first number
    // newObject() hands out is 5.
    std::vector<std::uint64_t> offsets{0, 0, 0, 0, 0}; // by object number
    std::vector<int> pageObjects;
    std::unordered_map<int, int> pageObjectOf; // document page index -> page object

    libdeflate_compressor* compressor = nullptr;
    // Output of the last deflate() call, overwritten by the next.
    std::string compressed;

    std::unique_ptr<TextMeasurer> measurer;
    const Document* document = nullptr;
    std::vector<FontUse> fontUses; // by document font id
    std::vector<EmbeddedFont> fonts;
    QHash<QString, int> fontOfFile;
    std::unordered_map<std::uint64_t, std::string> runs; // (pdf font, text id) -> show-text operators
    hb_buffer_t* buffer = nullptr;                       // for shaping, shared by the fonts
    std::unordered_map<std::uint32_t, PdfImage> images;  // by document image id
    // Operators of the page being written. They are kept apart from out because an image met on
    // the page writes its own objects there meanwhile.
    std::string content;

    Impl(const QString& name, double wMm, double hMm, const PdfInfo& i)
        : fileName(name)
        , file(name)
        , pageWidthPt(wMm * kPtPerMm)
        , pageHeightPt(hMm * kPtPerMm)
        , info(i)
    {}
    // Either pointer can still be null when the constructor throws early, for instance because the
    // file cannot be opened.
    ~Impl()
    {
        if (compressor)
            libdeflate_free_compressor(compressor);
        if (buffer)
            hb_buffer_destroy(buffer);
    }

    [[noreturn]] void fail()
    {
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                        .arg(fileName, fileWriteFailureReason(fileName, file.errorString(), info.language)));
    }

    void flush()
    {
        if (out.empty())
            return;
        if (file.write(out.data(), qint64(out.size())) != qint64(out.size()))
            fail();
        written += out.size();
        out.clear();
    }
    std::uint64_t position() const { return written + out.size(); }

    // Reserves a number without writing anything, so references can be written ahead of the
    // object. Each number reserved needs a beginObject() before finish() writes the offsets, or
    // its entry stays 0.
    int newObject()
    {
        offsets.push_back(0);
        return int(offsets.size() - 1);
    }
    void beginObject(int obj)
    {
        offsets[size_t(obj)] = position();
        appendInt(out, obj);
        out += " 0 obj\n";
    }
    void endObject()
    {
        out += "\nendobj\n";
        if (out.size() >= kFlushBytes)
            flush();
    }

    const std::string& deflate(const char* data, std::size_t size)
    {
        compressed.resize(libdeflate_zlib_compress_bound(compressor, size));
        const std::size_t n = libdeflate_zlib_compress(compressor, data, size, compressed.data(), compressed.size());
        if (n == 0)
            throw Error(QStringLiteral("Não foi possível compactar o conteúdo do arquivo \"%1\".").arg(fileName));
        compressed.resize(n);
        return compressed;
    }
    // A compressed stream object; extra goes into its dictionary.
    void writeStream(int obj, const char* data, std::size_t size, std::string_view extra = {})
    {
        // Compressing first gives the length for the dictionary, which stands before the data.
        const std::string& z = deflate(data, size);
        beginObject(obj);
        out += "<< /Length ";
        appendInt(out, qint64(z.size()));
        out += " /Filter /FlateDecode ";
        out += extra;
        out += ">>\nstream\n";
        out += z;
        out += "\nendstream";
        endObject();
    }

    FontUse& fontUse(std::uint16_t id);
    const std::string& shapedRun(int pdfFont, std::uint32_t textId);
    const PdfImage& image(std::uint32_t id);
    void writeFont(const EmbeddedFont& font);
    void writeOutline(const Document& document, std::string& catalogExtra);
};

// Resolves a document font on first use and answers from the table afterwards. Document fonts that
// lead to the same file and face share one embedded font and one subset. The reference stays good
// only until a later call enlarges the table.
FontUse& PdfWriter::Impl::fontUse(std::uint16_t id)
{
    if (id >= fontUses.size())
        fontUses.resize(size_t(id) + 1);
    FontUse& use = fontUses[id];
    if (use.pdfFont >= 0)
        return use;
    const FontSpec& spec = document->font(id);
    const QFont qfont = TextMeasurer::measuringFont(spec);
    int faceIndex = 0;
    const QString path = FontFace::fileFor(qfont, &faceIndex);
    if (path.isEmpty())
        throw Error(QStringLiteral("Não foi encontrado o arquivo da fonte \"%1\".").arg(spec.family));
    const QString key = path + QLatin1Char('#') + QString::number(faceIndex);
    auto it = fontOfFile.constFind(key);
    if (it == fontOfFile.constEnd()) {
        PdfFont font(path, faceIndex);
        const int objectNumber = newObject();
        // The name is built from the count before the insertion, so names run F0, F1 and on. Fonts
        // are referred to by index because growing the vector moves them.
        fonts.push_back({std::move(font), objectNumber, "F" + std::to_string(fonts.size())});
        it = fontOfFile.insert(key, int(fonts.size() - 1));
    }
    use.pdfFont = *it;
    use.sizePt = TextMeasurer::measuredPointSize(spec.pointSize);
    use.ascentMm = measurer->ascentMm(id);
    return use;
}

// Each distinct text is shaped once per font (PdfFont::showText) while the cache holds it.
const std::string& PdfWriter::Impl::shapedRun(int pdfFont, std::uint32_t textId)
{
    // Font in the high half, text in the low: font 1 and text 7 make 0x100000007.
    const std::uint64_t key = (std::uint64_t(pdfFont) << 32) | textId;
    auto found = runs.find(key);
    if (found != runs.end())
        return found->second;
    // Clearing loses only operators, which can be shaped again; the glyphs used stay marked in the
    // PdfFont. It also ends references returned earlier, so a caller must copy the result before
    // the next call.
    if (runs.size() >= kMaxCachedRuns)
        runs.clear();
    return runs.emplace(key, fonts[size_t(pdfFont)].font.showText(document->text(textId), buffer)).first->second;
}

// Writes the image on its first use and returns its entry from then on, so a logo on every page is
// stored once. The mask of an image with alpha is written as an object of its own before the image
// begins, since objects cannot nest.
const PdfImage& PdfWriter::Impl::image(std::uint32_t id)
{
    auto found = images.find(id);
    if (found != images.end())
        return found->second;
    const QImage& source = document->image(id);
    PdfImage img;
    img.objectNumber = newObject();
    img.resourceName = "Im" + std::to_string(images.size());
    const int w = source.width();
    const int h = source.height();
    int maskObj = 0;
    if (source.hasAlphaChannel()) {
        const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
        std::string bytes;
        bytes.reserve(size_t(w) * size_t(h));
        // Row by row, because QImage pads rows to four bytes: a row 5 pixels wide takes 8 bytes
        // here and 16 for the 15 bytes of RGB below.
        for (int y = 0; y < h; ++y)
            bytes.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), size_t(w));
        maskObj = newObject();
        std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height "
            + std::to_string(h) + " /ColorSpace /DeviceGray /BitsPerComponent 8 ";
        writeStream(maskObj, bytes.data(), bytes.size(), dict);
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    std::string bytes;
    bytes.reserve(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(w) * 3);
    std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h)
        + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true ";
    if (maskObj) {
        dict += "/SMask ";
        appendRef(dict, maskObj);
        dict += ' ';
    }
    writeStream(img.objectNumber, bytes.data(), bytes.size(), dict);
    return images.emplace(id, std::move(img)).first->second;
}

// A font as a Type 0 font over a TrueType CID font, glyph ids for character codes (Identity-H).
void PdfWriter::Impl::writeFont(const EmbeddedFont& font)
{
    const PdfFont::Embedding e = font.font.embedding();
    // The parts come first and take fresh numbers; the Type 0 font comes last under the number the
    // resources refer to. /Length1 is the size before compression.
    const int fileObj = newObject();
    writeStream(fileObj, e.fontFile.data(), e.fontFile.size(), "/Length1 " + std::to_string(e.fontFile.size()) + ' ');

    const int descriptorObj = newObject();
    beginObject(descriptorObj);
    out += "<< /Type /FontDescriptor /FontName /" + e.baseFont + " /Flags " + std::to_string(e.flags);
    out += " /FontBBox [";
    for (double v : e.box) {
        appendNum(out, v);
        out += ' ';
    }
    out += "] /ItalicAngle ";
    appendNum(out, e.italicAngle);
    out += " /Ascent ";
    appendNum(out, e.ascent);
    out += " /Descent ";
    appendNum(out, e.descent);
    out += " /CapHeight ";
    appendNum(out, e.capHeight);
    out += " /StemV 80 /FontFile2 ";
    appendRef(out, fileObj);
    out += " >>";
    endObject();

    const int cidFontObj = newObject();
    beginObject(cidFontObj);
    out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + e.baseFont
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    appendRef(out, descriptorObj);
    out += " /CIDToGIDMap /Identity /W [";
    out += e.widths;
    out += "] >>";
    endObject();

    const int toUnicodeObj = newObject();
    writeStream(toUnicodeObj, e.toUnicode.data(), e.toUnicode.size());

    beginObject(font.objectNumber);
    out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + e.baseFont + " /Encoding /Identity-H /DescendantFonts [";
    appendRef(out, cidFontObj);
    out += "] /ToUnicode ";
    appendRef(out, toUnicodeObj);
    out += " >>";
    endObject();
}

// Bookmarks: each entry's parent is the nearest earlier entry of a lower level; entries of pages
// that are not in the file are left out. Entries with children start closed.
void PdfWriter::Impl::writeOutline(const Document& document, std::string& catalogExtra)
{
    const std::vector<OutlineEntry>& outline = document.outline();
    struct Node {
        const OutlineEntry* entry = nullptr;
        int obj = 0;
        int parent = -1; // index into nodes, -1 = the root
        int first = -1, last = -1, prev = -1, next = -1;
        int children = 0;
    };
    std::vector<Node> nodes;
    std::vector<int> stack;
    int rootFirst = -1;
    int rootLast = -1;
    int rootChildren = 0;
    // The stack holds the open ancestors. For levels 0, 1, 1, 0 the second and third entries
    // become children of the first, and the fourth empties the stack and joins the root, which
    // ends with two children. Levels may be skipped: after 0, a 2 simply hangs under the 0.
    for (const OutlineEntry& e : outline) {
        if (!pageObjectOf.count(e.pageIndex))
            continue;
        while (!stack.empty() && nodes[size_t(stack.back())].entry->level >= e.level)
            stack.pop_back();
        Node n;
        n.entry = &e;
        n.obj = newObject();
        n.parent = stack.empty() ? -1 : stack.back();
        const int index = int(nodes.size());
        // These refer into nodes, so they must be done with before push_back(), which can move its
        // elements.
        int& first = n.parent < 0 ? rootFirst : nodes[size_t(n.parent)].first;
        int& last = n.parent < 0 ? rootLast : nodes[size_t(n.parent)].last;
        int& children = n.parent < 0 ? rootChildren : nodes[size_t(n.parent)].children;
        if (first < 0)
            first = index;
        // last still names the previous sibling here; it takes the new index only after both links
        // are set.
        n.prev = last;
        if (last >= 0)
            nodes[size_t(last)].next = index;
        last = index;
        ++children;
        nodes.push_back(n);
        stack.push_back(index);
    }
    if (nodes.empty())
        return;
    const int rootObj = newObject();
    for (const Node& n : nodes) {
        beginObject(n.obj);
        out += "<< /Title ";
        appendTextString(out, document.outlineTitle(*n.entry));
        out += " /Parent ";
        appendRef(out, n.parent < 0 ? rootObj : nodes[size_t(n.parent)].obj);
        for (const auto& [key, link] :
             {std::pair{" /Prev ", n.prev}, {" /Next ", n.next}, {" /First ", n.first}, {" /Last ", n.last}}) {
            if (link >= 0) {
                out += key;
                appendRef(out, nodes[size_t(link)].obj);
            }
        }
        if (n.children > 0) {
            out += " /Count ";
            // Minus marks the entry closed. Only direct children count, as those are what opening
            // it shows.
            appendInt(out, -n.children);
        }
        out += " /Dest [";
        appendRef(out, pageObjectOf.at(n.entry->pageIndex));
        out += " /XYZ 0 ";
        // PDF measures y from the bottom of the page, the document from the top. The null leaves
        // the viewer's zoom as it is.
        appendNum(out, pageHeightPt - n.entry->yMm * kPtPerMm);
        out += " null] >>";
        endObject();
    }
    beginObject(rootObj);
    out += "<< /Type /Outlines /First ";
    appendRef(out, nodes[size_t(rootFirst)].obj);
    out += " /Last ";
    appendRef(out, nodes[size_t(rootLast)].obj);
    out += " /Count ";
    appendInt(out, rootChildren);
    out += " >>";
    endObject();
    catalogExtra += " /Outlines ";
    appendRef(catalogExtra, rootObj);
    catalogExtra += " /PageMode /UseOutlines";
}

PdfWriter::PdfWriter(const QString& fileName, double pageWidthMm, double pageHeightMm, const PdfInfo& info)
    : d(std::make_unique<Impl>(fileName, pageWidthMm, pageHeightMm, info))
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
    if (!d->file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(fileName, d->file.errorString()));
    // A throw from here on still frees what was allocated: d is already built, so its destructor
    // runs.
    d->compressor = libdeflate_alloc_compressor(kDeflateLevel);
    d->buffer = hb_buffer_create();
    if (!d->compressor || !hb_buffer_allocation_successful(d->buffer))
        throw Error(QStringLiteral("Memória insuficiente para gravar o arquivo \"%1\".").arg(fileName));
    d->out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

PdfWriter::~PdfWriter() = default; // an uncommitted QSaveFile removes its temporary file

int PdfWriter::pagesWritten() const
{
    return int(d->pageObjects.size());
}

void PdfWriter::writePage(const Document& document, int pageIndex)
{
    // The first page binds the writer to its document. The pointer is used again for fonts, texts
    // and images of later pages, so the document must live until the last page is written.
    if (!d->measurer) {
        d->document = &document;
        d->measurer = std::make_unique<TextMeasurer>(document);
    }
    std::string& s = d->content;
    s.clear();
    // What the viewer has in force at this point of the stream, so that an operator is written
    // only on a change. The start values are PDF's defaults, black and a width of 1, which hold
    // anew for each page; they must stay local to the call.
    int currentFont = -1;
    bool inText = false;
    QRgb fill = qRgb(0, 0, 0);
    QRgb stroke = qRgb(0, 0, 0);
    double lineWidth = 1.0;
    auto endText = [&] {
        // Paths and images are not allowed between BT and ET, so such primitives close the text
        // first; texts in a row share one pair.
        if (inText)
            s += "ET\n";
        inText = false;
    };
    auto setFill = [&](QRgb c) {
        if ((c & 0xffffff) != (fill & 0xffffff))
            appendColor(s, c, "rg");
        fill = c;
    };
    auto setStroke = [&](QRgb c, double widthPt) {
        if ((c & 0xffffff) != (stroke & 0xffffff))
            appendColor(s, c, "RG");
        stroke = c;
        if (widthPt != lineWidth) {
            appendNum(s, widthPt);
            s += " w\n";
            lineWidth = widthPt;
        }
    };
    const double h = d->pageHeightPt;
    for (const Primitive& p : document.page(pageIndex).items) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            if (qAlpha(p.color) == 0)
                break;
            const FontUse& use = d->fontUse(p.font);
            if (!inText)
                s += "BT\n";
            inText = true;
            setFill(p.color);
            if (use.pdfFont != currentFont) {
                // The font is set at size 1 and scaled by the matrix, so the cached run fits every
                // size. It outlives ET, hence it is set only on a change.
                s += '/';
                s += d->fonts[size_t(use.pdfFont)].resourceName;
                s += " 1 Tf\n";
                currentFont = use.pdfFont;
            }
            appendNum(s, use.sizePt);
            s += " 0 0 ";
            appendNum(s, use.sizePt);
            s += ' ';
            appendNum(s, p.xMm * kPtPerMm);
            s += ' ';
            // From the top of the text down to the baseline, then flipped: a baseline 10 mm from
            // the top of a 297 mm page is 287 mm from the bottom, 813.543 pt.
            appendNum(s, h - (p.yMm + use.ascentMm) * kPtPerMm);
            s += " Tm ";
            s += d->shapedRun(use.pdfFont, p.ref);
            s += '\n';
            break;
        }
        case PrimitiveKind::Line: {
            if (qAlpha(p.color) == 0)
                break;
            endText();
            setStroke(p.color, p.penWidthPt);
            const double y = h - p.yMm * kPtPerMm;
            appendNum(s, p.xMm * kPtPerMm);
            s += ' ';
            appendNum(s, y);
            s += " m ";
            appendNum(s, (p.xMm + p.widthMm) * kPtPerMm);
            s += ' ';
            appendNum(s, y);
            s += " l S\n";
            break;
        }
        case PrimitiveKind::Rect: {
            endText();
            auto appendBox = [&] {
                appendNum(s, p.xMm * kPtPerMm);
                s += ' ';
                appendNum(s, h - (p.yMm + p.heightMm) * kPtPerMm);
                s += ' ';
                appendNum(s, p.widthMm * kPtPerMm);
                s += ' ';
                appendNum(s, p.heightMm * kPtPerMm);
                s += " re ";
            };
            // Fill before outline, or the fill would cover the inner half of the outline.
            if ((p.flags & RectFilled) && qAlpha(p.color) != 0) {
                setFill(p.color);
                appendBox();
                s += "f\n";
            }
            if (p.flags & RectOutlined) {
                setStroke(qRgb(0, 0, 0), p.penWidthPt);
                appendBox();
                s += "S\n";
            }
            break;
        }
        case PrimitiveKind::Image: {
            if (document.image(p.ref).isNull())
                break;
            endText();
            const PdfImage& img = d->image(p.ref);
            // An image fills the unit square, so the matrix stretches that square to the box; q
            // and Q keep the change from what follows.
            s += "q ";
            appendNum(s, p.widthMm * kPtPerMm);
            s += " 0 0 ";
            appendNum(s, p.heightMm * kPtPerMm);
            s += ' ';
            appendNum(s, p.xMm * kPtPerMm);
            s += ' ';
            appendNum(s, h - (p.yMm + p.heightMm) * kPtPerMm);
            s += " cm /";
            s += img.resourceName;
            s += " Do Q\n";
            break;
        }
        }
    }
    endText();

    const int contentObj = d->newObject();
    d->writeStream(contentObj, s.data(), s.size());
    const int pageObj = d->newObject();
    d->beginObject(pageObj);
    d->out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNum(d->out, d->pageWidthPt);
    d->out += ' ';
    appendNum(d->out, d->pageHeightPt);
    d->out += "] /Resources 3 0 R /Contents ";
    appendRef(d->out, contentObj);
    d->out += " >>";
    d->endObject();
    d->pageObjects.push_back(pageObj);
    d->pageObjectOf[pageIndex] = pageObj;
}

void PdfWriter::finish(const Document& document)
{
    std::string& out = d->out;
    // Fonts can be written only now, when every page has marked its glyphs.
    for (const EmbeddedFont& font : d->fonts)
        d->writeFont(font);

    // One resource object serves all pages, which refer to it before it exists.
    d->beginObject(kResourcesObj);
    out += "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    for (const EmbeddedFont& font : d->fonts) {
        out += " /" + font.resourceName + ' ';
        appendRef(out, font.objectNumber);
    }
    out += " >> /XObject <<";
    for (const auto& [id, img] : d->images) {
        out += " /" + img.resourceName + ' ';
        appendRef(out, img.objectNumber);
    }
    out += " >> >>";
    d->endObject();

    d->beginObject(kPagesObj);
    out += "<< /Type /Pages /Count ";
    appendInt(out, qint64(d->pageObjects.size()));
    out += " /Kids [";
    for (std::size_t i = 0; i < d->pageObjects.size(); ++i) {
        appendRef(out, d->pageObjects[i]);
        out += (i % 10 == 9) ? '\n' : ' ';
    }
    out += "] >>";
    d->endObject();

    std::string catalogExtra;
    // Must come before the catalog, which takes the entries it adds; without bookmarks the string
    // stays empty.
    d->writeOutline(document, catalogExtra);

    d->beginObject(kInfoObj);
    out += "<< /Title ";
    appendTextString(out, d->info.title);
    out += " /Creator ";
    appendTextString(out, d->info.creator);
    out += " /Producer ";
    appendTextString(out, d->info.creator);
    out += " /CreationDate (" + pdfDate(d->info.created).toStdString() + ") >>";
    d->endObject();

    d->beginObject(kCatalogObj);
    out += "<< /Type /Catalog /Pages 2 0 R" + catalogExtra + " >>";
    d->endObject();

    // Taken before the table is written, since startxref must give its first byte. No object may
    // be added after this, or it would have no entry.
    const std::uint64_t xref = d->position();
    out += "xref\n0 ";
    appendInt(out, qint64(d->offsets.size()));
    out += "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < d->offsets.size(); ++i) {
        // An entry is exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a
        // space and a line feed. The 21st holds the terminating zero, which is not copied.
        char line[21];
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(d->offsets[i]));
        out.append(line, 20);
    }
    const QByteArray id = QCryptographicHash::hash((d->fileName + d->info.created.toString(Qt::ISODateWithMs)).toUtf8(),
                                                   QCryptographicHash::Md5)
                              .toHex()
                              .toUpper();
    out += "trailer\n<< /Size ";
    appendInt(out, qint64(d->offsets.size()));
    out += " /Root 1 0 R /Info 4 0 R /ID [<" + id.toStdString() + "> <" + id.toStdString() + ">] >>\nstartxref\n";
    appendInt(out, qint64(xref));
    out += "\n%%EOF\n";
    d->flush();
    // The reason is read before the temporary file goes: while it exists, a full disk still shows.
    if (!d->file.flush() || d->file.error() != QFileDevice::NoError)
        d->fail();
    // Only now does the file appear under its name; until here an earlier file of that name is
    // untouched.
    if (!d->file.commit())
        d->fail();
}

} // namespace korva::report

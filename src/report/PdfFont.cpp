/*
 * Turns texts into PDF show-text operators and, once the texts are known, into the data of an
 * embedded subset font. showText() shapes a text with HarfBuzz, marks its glyphs in m_used, notes
 * in m_unicode what they read as, and writes the glyph ids with their corrections. embedding()
 * reads those two tables to build the subset, its name, widths and reverse text map, so it must be
 * called after the last showText() whose glyphs the file needs. Glyph ids stay the same
 * throughout, which ties both halves together.
 */
#include "report/PdfFont.h"

#include "core/Errors.h"
#include "report/FontFace.h"
#include "report/PdfSyntax.h"

#include <QCryptographicHash>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>

namespace korva::report {

using namespace pdf;

namespace {

// A glyph id as the two bytes of a literal string, escaped where the syntax needs it.
void appendGlyph(std::string& s, unsigned gid)
{
    // High byte first. Glyph 296 is the bytes 1 and 40, and 40 is '(', so it is written with a
    // backslash. A raw carriage return would be read back as a line feed, turning glyph 13 into
    // glyph 10.
    for (const unsigned char b : {static_cast<unsigned char>(gid >> 8), static_cast<unsigned char>(gid & 0xff)}) {
        switch (b) {
        case '(':
        case ')':
        case '\\':
            s += '\\';
            s += char(b);
            break;
        case '\r':
            s += "\\r";
            break;
        case '\n':
            s += "\\n";
            break;
        default:
            s += char(b);
        }
    }
}

int readInt16(const QByteArray& table, int offset)
{
    if (table.size() < offset + 2)
        return 0;
    // Big-endian and signed: the bytes 255 and 56 make 65336, which the cast turns into -200.
    return std::int16_t((std::uint8_t(table[offset]) << 8) | std::uint8_t(table[offset + 1]));
}

} // namespace

PdfFont::PdfFont(const QString& filePath, int faceIndex) : m_face(std::make_unique<FontFace>(filePath, faceIndex))
{
    const unsigned glyphs = hb_face_get_glyph_count(m_face->face());
    m_used.assign(glyphs, false);
    m_unicode.resize(glyphs);
}

// Defaulted here, where FontFace is a complete type, as the unique_ptr member needs to delete it.
PdfFont::~PdfFont() = default;
PdfFont::PdfFont(PdfFont&&) noexcept = default;
PdfFont& PdfFont::operator=(PdfFont&&) noexcept = default;

std::string PdfFont::showText(const QString& text, hb_buffer_t* buffer)
{
    const FontFace& face = *m_face;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.font(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);

    // What each glyph reads as: the characters of its cluster, given to the cluster's first glyph.
    std::vector<unsigned> clusterStarts;
    clusterStarts.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        clusterStarts.push_back(glyphs[i].cluster);
    // Right-to-left text yields falling clusters, and the search below needs them rising. For
    // "fix" with an fi ligature the clusters are 0 and 2: the ligature reads as characters 0 to 1,
    // "fi", and the last glyph as "x".
    std::sort(clusterStarts.begin(), clusterStarts.end());
    for (unsigned i = 0; i < count; ++i) {
        const unsigned gid = glyphs[i].codepoint;
        if (gid >= m_used.size())
            continue;
        m_used[gid] = true;
        // Glyph 0 stands for missing characters and has no one text. A glyph keeps the first text
        // it was given, and further glyphs of a cluster get none from it, so copied text is not
        // doubled.
        if (gid == 0 || !m_unicode[gid].isEmpty() || (i > 0 && glyphs[i - 1].cluster == glyphs[i].cluster))
            continue;
        const unsigned start = glyphs[i].cluster;
        const auto next = std::upper_bound(clusterStarts.begin(), clusterStarts.end(), start);
        const unsigned end = next == clusterStarts.end() ? unsigned(text.size()) : *next;
        m_unicode[gid] = text.mid(start, end - start);
    }

    const double perMille = 1000.0 / face.unitsPerEm();
    std::string ops;
    std::string array;
    bool inString = false;
    bool adjusted = false;
    int rise = 0;
    long pending = 0; // design units to move right before the next glyph
    auto closeArray = [&] {
        if (inString)
            array += ')';
        inString = false;
        if (array.empty())
            return;
        if (adjusted) {
            ops += '[';
            ops += array;
            ops += "]TJ";
        } else {
            ops += array;
            ops += "Tj";
        }
        array.clear();
        adjusted = false;
    };
    for (unsigned i = 0; i < count; ++i) {
        const hb_glyph_position_t& pos = positions[i];
        // A rise belongs to the text state, not the array, so the array so far is closed first.
        // The font size is 1 in the page content, which makes the rise a fraction of the em.
        if (pos.y_offset != rise) {
            closeArray();
            rise = pos.y_offset;
            ops += ' ';
            appendNum(ops, rise / double(face.unitsPerEm()));
            ops += " Ts ";
        }
        pending += pos.x_offset;
        if (pending != 0) {
            if (inString)
                array += ')';
            inString = false;
            // Numbers in the array move left when positive, hence the minus. With 2048 units per
            // em and a pair kerned by -41 units, pending is -41 and 20.02 is written.
            appendNum(array, -pending * perMille);
            adjusted = true;
            pending = 0;
        }
        if (!inString)
            array += '(';
        inString = true;
        appendGlyph(array, glyphs[i].codepoint);
        // The viewer advances by the glyph's own width after drawing, so only the difference from
        // the shaped advance remains, less the offset already moved. What is pending after the
        // last glyph is dropped, as the next text sets its own position.
        pending = pos.x_advance - pos.x_offset - face.advance(glyphs[i].codepoint);
    }
    closeArray();
    if (rise != 0)
        ops += " 0 Ts";
    return ops;
}

PdfFont::Embedding PdfFont::embedding() const
{
    const FontFace& face = *m_face;
    const double perMille = 1000.0 / face.unitsPerEm();
    Embedding e;

    // The subset keeps the glyph ids, so the page content written earlier stays valid.
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw Error(QStringLiteral("Não foi possível preparar a fonte \"%1\".").arg(face.filePath()));
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
    QByteArray usedBytes;
    for (unsigned gid = 0; gid < m_used.size(); ++gid) {
        if (m_used[gid]) {
            hb_set_add(glyphSet, gid);
            usedBytes += char(gid >> 8);
            usedBytes += char(gid);
        }
    }
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_set_t* dropTables = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    // Shaping is already done, so the viewer needs no layout tables.
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "kern", "DSIG", "BASE", "JSTF", "MATH", "hdmx", "VDMX", "LTSH"})
        hb_set_add(dropTables, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    hb_face_t* subset = hb_subset_or_fail(face.face(), input);
    hb_subset_input_destroy(input);
    if (!subset)
        throw Error(QStringLiteral("Não foi possível preparar a fonte \"%1\".").arg(face.filePath()));
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // Copied before the blob is released, because data points into it.
    e.fontFile.assign(data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);

    // A subset is named by a tag of six capitals drawn from its glyphs.
    const QByteArray digest = QCryptographicHash::hash(usedBytes + face.postScriptName(), QCryptographicHash::Md5);
    // The byte must be unsigned for the remainder to stay within 0 to 25; 200 gives 18, the letter
    // S. Equal glyph sets of one font give equal tags.
    for (int i = 0; i < 6; ++i)
        e.baseFont += char('A' + std::uint8_t(digest[i]) % 26);
    e.baseFont += '+';
    e.baseFont += face.postScriptName().toStdString();

    hb_blob_t* headBlob = hb_face_reference_table(face.face(), HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLength = 0;
    const char* headData = hb_blob_get_data(headBlob, &headLength);
    const QByteArray head(headData, qsizetype(headLength));
    hb_blob_destroy(headBlob);
    hb_position_t ascender = 0;
    hb_position_t descender = 0;
    hb_position_t capHeight = 0;
    hb_ot_metrics_get_position(face.font(), HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position(face.font(), HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    if (!hb_ot_metrics_get_position(face.font(), HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
        capHeight = ascender;
    const float italicAngle = hb_style_get_value(face.font(), HB_STYLE_TAG_SLANT_ANGLE);
    e.flags = italicAngle != 0 ? 32 + 64 : 32;
    for (int i = 0; i < 4; ++i)
        e.box[i] = readInt16(head, 36 + 2 * i) * perMille;
    e.italicAngle = italicAngle;
    e.ascent = ascender * perMille;
    e.descent = descender * perMille;
    e.capHeight = capHeight * perMille;

    // Each run of consecutive used glyphs becomes one entry: glyphs 3, 4 and 7 give 3 [w3 w4 ] and
    // 7 [w7 ].
    for (unsigned gid = 0; gid < m_used.size();) {
        if (!m_used[gid]) {
            ++gid;
            continue;
        }
        appendInt(e.widths, gid);
        e.widths += " [";
        for (; gid < m_used.size() && m_used[gid]; ++gid) {
            appendNum(e.widths, face.advance(gid) * perMille);
            e.widths += ' ';
        }
        e.widths += "]\n";
    }

    e.toUnicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                  "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                  "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                  "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<unsigned> mapped;
    for (unsigned gid = 1; gid < m_unicode.size(); ++gid)
        if (m_used[gid] && !m_unicode[gid].isEmpty())
            mapped.push_back(gid);
    // A bfchar block may hold at most 100 entries, so 250 glyphs become blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        appendInt(e.toUnicode, qint64(n));
        e.toUnicode += " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            e.toUnicode += '<';
            appendHex16(e.toUnicode, mapped[k]);
            e.toUnicode += "> <";
            for (QChar c : m_unicode[mapped[k]])
                appendHex16(e.toUnicode, c.unicode());
            e.toUnicode += ">\n";
        }
        e.toUnicode += "endbfchar\n";
    }
    e.toUnicode += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return e;
}

} // namespace korva::report

/*
 * Finds the font file behind a QFont and opens it with HarfBuzz. The search takes the tables Qt
 * has loaded, lists candidates through fontconfig and accepts the first file whose tables are
 * identical byte for byte. The path and face index it yields are what the constructor needs to
 * build the blob, face and font that the object owns until its destruction.
 */
#include "report/FontFace.h"

#include "core/Errors.h"

#include <QFont>
#include <QRawFont>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstring>
#include <memory>

namespace korva::report {

namespace {

// Returns a copy of the table, since the data belongs to the blob released here. A table the face
// lacks comes back empty.
QByteArray tableOf(hb_face_t* face, const char tag[4])
{
    hb_blob_t* blob = hb_face_reference_table(face, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    return bytes;
}

struct FcDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};

// Does the file hold the font whose tables Qt has loaded? 'head' carries the font's revision,
// dates and checksum, 'name' its family and style names: together they tell the files apart.
bool sameFont(const QByteArray& file, int index, const QByteArray& head, const QByteArray& name)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.constData());
    if (!blob)
        return false;
    hb_face_t* face = hb_face_create(blob, unsigned(index));
    const bool same = tableOf(face, "head") == head && tableOf(face, "name") == name;
    hb_face_destroy(face);
    // The face holds its own reference to the blob, so both have to be given up.
    hb_blob_destroy(blob);
    return same;
}

} // namespace

QString FontFace::fileFor(const QFont& font, int* faceIndex)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return {};
    const QByteArray head = raw.fontTable("head");
    const QByteArray name = raw.fontTable("name");
    if (!FcInit())
        return {};
    // The family's files first; all files when Qt knows the family by another name.
    const QByteArray family = raw.familyName().toUtf8();
    // The second pass uses an empty pattern, which lists all installed fonts. It can open many
    // files, so it runs only when no file of the family matched.
    for (const bool byFamily : {true, false}) {
        std::unique_ptr<FcPattern, FcDeleter> pattern(FcPatternCreate());
        if (byFamily)
            FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        std::unique_ptr<FcObjectSet, FcDeleter> objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr));
        std::unique_ptr<FcFontSet, FcDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
        if (!fonts)
            continue;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            // The string belongs to the pattern and goes away with the font set, so it is copied.
            const QByteArray path(reinterpret_cast<const char*>(file));
            if (sameFont(path, index, head, name)) {
                // The caller's index is written only on a match; otherwise it keeps its value.
                if (faceIndex)
                    *faceIndex = index;
                return QString::fromUtf8(path);
            }
        }
    }
    return {};
}

FontFace::FontFace(const QString& filePath, int index) : m_filePath(filePath)
{
    m_blob = hb_blob_create_from_file_or_fail(m_filePath.toUtf8().constData());
    // The destructor does not run after this throw, so it must come before the face and font are
    // created.
    if (!m_blob)
        throw Error(QStringLiteral("Não foi possível ler o arquivo da fonte \"%1\".").arg(m_filePath));
    m_face = hb_face_create(m_blob, unsigned(index));
    m_upem = hb_face_get_upem(m_face);
    m_font = hb_font_create(m_face);
    // With the scale equal to the em, HarfBuzz reports design units: in a font of 2048 units per
    // em, a glyph half an em wide advances 1024.
    hb_font_set_scale(m_font, int(m_upem), int(m_upem));

    // The zeroed buffer reads as an empty name when the font has none; names over 127 bytes are
    // cut.
    char buffer[128] = {};
    unsigned size = sizeof buffer;
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
    // Keeps printable ASCII without blanks and PDF delimiters: "My Font(1)" becomes "MyFont1".
    for (const char* c = buffer; *c; ++c)
        if (*c > ' ' && *c < 127 && !std::strchr("()<>[]{}/%#", *c))
            m_postScriptName += *c;
    if (m_postScriptName.isEmpty())
        m_postScriptName = "Font";
}

FontFace::~FontFace()
{
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

int FontFace::advance(std::uint32_t glyph) const
{
    return hb_font_get_glyph_h_advance(m_font, glyph);
}

} // namespace korva::report

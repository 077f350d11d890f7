#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QFont;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace korva::report {

// A font file opened for shaping and subsetting: exactly the file Qt draws a QFont from, so that
// text written by the PDF device has the glyphs and advances the layout measured. The HarfBuzz
// font is scaled to the font's design units: shaped runs do not depend on a point size.
class FontFace {
public:
    // Opens a font file (throws korva::Error when it cannot be read).
    explicit FontFace(const QString& filePath, int index = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The file Qt reads for font: the fontconfig candidates of its family are compared with
    // Qt's own copy of the font's tables (Qt's choice of style may differ from fontconfig's).
    // Empty when no candidate matches. index receives the face's index in a font collection.
    static QString fileFor(const QFont& font, int* index = nullptr);

    const QString& filePath() const { return m_filePath; }
    hb_face_t* face() const { return m_face; }
    hb_font_t* font() const { return m_font; }
    unsigned unitsPerEm() const { return m_upem; }
    // PostScript name with characters unsafe in a PDF name removed.
    const QByteArray& postScriptName() const { return m_postScriptName; }
    // Nominal advance of a glyph in design units.
    int advance(std::uint32_t glyph) const;

private:
    QString m_filePath;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    unsigned m_upem = 1000;
    QByteArray m_postScriptName;
};

} // namespace korva::report

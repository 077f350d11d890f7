#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

struct hb_buffer_t;

namespace korva::report {

class FontFace;

// One font of a PDF file: the font file Qt draws with, the glyphs used from it and the text each
// glyph stands for. Texts are shaped with HarfBuzz into show-text operators for the page content;
// at the end the font gives what its objects in the file hold (embedding()): a subset that keeps the
// glyph ids, the descriptor's metrics, the glyph widths and the map from glyphs back to text.
// The file structure itself (objects, streams, resource names) is the writer's.
class PdfFont {
public:
    // Opens the font file (throws korva::Error when it cannot be read).
    PdfFont(const QString& filePath, int faceIndex);
    ~PdfFont();
    PdfFont(PdfFont&&) noexcept;
    PdfFont& operator=(PdfFont&&) noexcept;

    // The show-text operators of text in this font, for a text matrix scaled to the font size (so
    // that one run serves every size): glyph ids as two-byte codes, glyph advances that differ from
    // the glyph's own width (kerning) and mark offsets as adjustments and rises. The glyphs become
    // part of the subset. scratch is a HarfBuzz buffer the caller keeps for shaping.
    std::string showText(const QString& text, hb_buffer_t* scratch);

    // What the font's objects hold, for the glyphs shown so far. Sizes are in thousandths of the
    // em, as the glyph space of a PDF font counts.
    struct Embedding {
        std::string fontFile; // the TrueType subset; glyph ids as in the whole font
        std::string baseFont; // a tag of six capitals drawn from the glyphs, '+', the PostScript name
        int flags = 0;        // of the descriptor: nonsymbolic, italic
        double box[4] = {};   // font bounding box: left, bottom, right, top
        double italicAngle = 0;
        double ascent = 0;
        double descent = 0;
        double capHeight = 0;
        std::string widths;    // the entries of the descendant font's /W array
        std::string toUnicode; // the ToUnicode CMap
    };
    // Throws korva::Error when the subset cannot be made.
    Embedding embedding() const;

private:
    std::unique_ptr<FontFace> m_face;
    std::vector<bool> m_used;       // by glyph id
    std::vector<QString> m_unicode; // by glyph id: the text a glyph stands for
};

} // namespace korva::report

#pragma once
// The characters of a PDF file, as a reader takes them from the page.
#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

namespace lc {

// The glyphs a PDF file's pages were drawn with, font by font, and the text
// each glyph was drawn for: one character, or the several characters the
// font joins into one glyph ("fi", "——").
class PdfGlyphTexts {
public:
    struct Font {
        // Times each character was drawn with the font's own glyph for it
        // (the most of what a page prints), by its code; empty until one is.
        std::vector<int> characters;
        // Every other glyph: glyph -> text -> times drawn.
        QHash<quint32, QHash<QString, int>> glyphs;
    };
    Font& fontOf(const QRawFont& font) { return m_fonts[font]; }
    static void noteCharacter(Font& font, char16_t c)
    {
        if (font.characters.empty())
            font.characters.resize(0x10000);
        ++font.characters[c];
    }
    static void noteGlyph(Font& font, quint32 glyph, const QString& text) { ++font.glyphs[glyph][text]; }

    const QHash<QRawFont, Font>& fonts() const { return m_fonts; }

private:
    QHash<QRawFont, Font> m_fonts;
};

// A PDF tells which characters each glyph of a page shows by a map per font
// in the file. Qt writes that map from the font's own character table and
// takes, for each glyph, the lowest character that shows it: where a font
// shows several characters with one glyph, a reader gets the lowest instead
// of the one printed (in the Chinese fonts 页 reads back as the radical ⻚,
// 一 as ⼀, a blank as a tab), and a glyph the font makes of several
// characters reads back as a single sign (ﬁ). This puts in each font's map of
// the file at `path` the text its glyphs were drawn for, as `printed` noted
// it; where a glyph's lowest character is itself printed in that font, the
// glyph keeps it (the rarer character that shares the glyph then reads back
// as the lowest one, which it looks like). False with the reason in `error`
// when the file cannot be read or written again.
bool mendPdfCharacters(const QString& path, const PdfGlyphTexts& printed, QString* error = nullptr);

} // namespace lc

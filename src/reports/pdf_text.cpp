#include "reports/pdf_text.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <vector>

namespace lc {

namespace {

using Corrections = QHash<ushort, QString>;   // character the file's map gives -> text printed

// The font's PostScript name, from its own name table: the name the PDF
// writer gives the font in the file.
QByteArray postscriptName(const QRawFont& font)
{
    const QByteArray t = font.fontTable("name");
    auto u16 = [&](qsizetype at) { return at >= 0 && at + 2 <= t.size() ? int(uchar(t[at])) << 8 | uchar(t[at + 1]) : -1; };
    const int count = u16(2);
    const int strings = u16(4);
    QByteArray roman;
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        const int platform = u16(r), nameId = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
        if (nameId != 6 || length < 0 || offset < 0 || strings < 0 || strings + offset + length > t.size())
            continue;
        const qsizetype at = strings + offset;
        if (platform == 0 || platform == 3) {   // UTF-16, big-endian
            QString name;
            for (int j = 0; j + 1 < length; j += 2)
                name += QChar(char16_t(u16(at + j)));
            return name.toLatin1();
        }
        if (platform == 1 && roman.isEmpty())
            roman = t.mid(at, length);
    }
    return roman;
}

// The glyph of every character of the font, by its code (0 where it has
// none; surrogates have none).
std::vector<quint32> glyphsOfCharacters(const QRawFont& font)
{
    // Surrogates stand in as 0: two of them would make one character and
    // move every glyph after them by one place.
    std::vector<QChar> all;
    all.reserve(0x10000);
    for (uint uc = 0; uc < 0x10000; ++uc)
        all.push_back(QChar::isSurrogate(uc) ? QChar() : QChar(char16_t(uc)));
    std::vector<quint32> glyphs(all.size());
    int count = int(all.size());
    if (!font.glyphIndexesForChars(all.data(), int(all.size()), glyphs.data(), &count) || count != int(all.size()))
        return std::vector<quint32>(all.size());
    for (uint uc = 0xD800; uc < 0xE000; ++uc)
        glyphs[uc] = 0;
    return glyphs;
}

// The corrections of each font of the file, by its PostScript name. The
// sizes of a face share one font in the file, so their glyphs are taken
// together.
QHash<QByteArray, Corrections> fontCorrections(const PdfGlyphTexts& printed)
{
    struct Face {
        QRawFont font;
        std::vector<int> characters;
        QHash<quint32, QHash<QString, int>> glyphs;
    };
    QHash<QByteArray, Face> faces;
    for (auto f = printed.fonts().cbegin(); f != printed.fonts().cend(); ++f) {
        Face& face = faces[postscriptName(f.key())];
        if (!face.font.isValid())
            face.font = f.key();
        const std::vector<int>& characters = f.value().characters;
        if (!characters.empty()) {
            face.characters.resize(0x10000);
            for (size_t uc = 0; uc < characters.size(); ++uc)
                face.characters[uc] += characters[uc];
        }
        for (auto g = f.value().glyphs.cbegin(); g != f.value().glyphs.cend(); ++g)
            for (auto t = g.value().cbegin(); t != g.value().cend(); ++t)
                face.glyphs[g.key()][t.key()] += t.value();
    }
    QHash<QByteArray, Corrections> out;
    for (auto f = faces.begin(); f != faces.end(); ++f) {
        Face& face = f.value();
        const std::vector<quint32> glyphOf = glyphsOfCharacters(face.font);
        // The characters drawn with their own glyphs join the other glyphs.
        for (size_t uc = 0; uc < face.characters.size(); ++uc)
            if (face.characters[uc] > 0 && glyphOf[uc] != 0)
                face.glyphs[glyphOf[uc]][QString(QChar(char16_t(uc)))] += face.characters[uc];
        // Of each glyph drawn, the lowest character the font shows with it:
        // the one the PDF writer puts in the file's map.
        QHash<quint32, ushort> lowest;
        for (uint uc = 0; uc < 0x10000; ++uc)
            if (glyphOf[uc] != 0 && face.glyphs.contains(glyphOf[uc]) && !lowest.contains(glyphOf[uc]))
                lowest.insert(glyphOf[uc], ushort(uc));
        Corrections corrections;
        for (auto g = face.glyphs.cbegin(); g != face.glyphs.cend(); ++g) {
            const ushort first = lowest.value(g.key());
            // A glyph of no character of the font has no place in the map;
            // one whose own character is printed in this font keeps it.
            if (first == 0 || g.value().contains(QString(QChar(first))))
                continue;
            // Of the texts drawn with the glyph, the most frequent.
            auto best = g.value().cbegin();
            for (auto t = g.value().cbegin(); t != g.value().cend(); ++t)
                if (t.value() > best.value() || (t.value() == best.value() && t.key() < best.key()))
                    best = t;
            corrections.insert(first, best.key());
        }
        if (!corrections.isEmpty())
            out.insert(f.key(), corrections);
    }
    return out;
}

QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).rightJustified(4, '0').toUpper();
}

// The character map `cmap` (as Qt writes it: ranges of codes to one
// character each) with the corrections made; empty when nothing changes.
QByteArray mendedMap(const QByteArray& cmap, const Corrections& corrections)
{
    QMap<uint, QString> codes;   // glyph code -> characters
    static const QRegularExpression block(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
    auto character = [](uint c) { return c <= 0xFFFF ? QString(QChar(char16_t(c))) : QString(); };
    const QString text = QString::fromLatin1(cmap);
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const auto m = b.next();
        const bool isRange = m.captured(1) == QLatin1String("bfrange");
        const QString body = m.captured(2);
        if (isRange) {
            for (auto r = range.globalMatch(body); r.hasNext();) {
                const auto e = r.next();
                const uint from = e.captured(1).toUInt(nullptr, 16), to = e.captured(2).toUInt(nullptr, 16);
                if (e.capturedLength(3) > 0) {
                    const uint first = e.captured(3).toUInt(nullptr, 16);
                    if (first > 0xFFFF || to < from || to - from > 0xFFFF)
                        return {};
                    for (uint c = from; c <= to; ++c)
                        codes.insert(c, character(first + (c - from)));
                } else {
                    uint c = from;
                    for (auto i = item.globalMatch(e.captured(4)); i.hasNext() && c <= to; ++c)
                        codes.insert(c, character(i.next().captured(1).toUInt(nullptr, 16)));
                }
            }
        } else {
            for (auto r = single.globalMatch(body); r.hasNext();) {
                const auto e = r.next();
                codes.insert(e.captured(1).toUInt(nullptr, 16), character(e.captured(2).toUInt(nullptr, 16)));
            }
        }
    }
    bool changed = false;
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        if (it.value().size() == 1 && corrections.contains(it.value().at(0).unicode())) {
            it.value() = corrections.value(it.value().at(0).unicode());
            changed = true;
        }
    }
    if (!changed)
        return {};
    const int tail = cmap.indexOf("endcmap");
    const int spaceEnd = cmap.indexOf("endcodespacerange");
    if (tail < 0 || spaceEnd < 0)
        return {};
    QByteArray out = cmap.left(spaceEnd + int(qstrlen("endcodespacerange"))) + '\n';
    for (auto it = codes.cbegin(); it != codes.cend();) {
        QByteArray entries;
        int n = 0;
        for (; it != codes.cend() && n < 100; ++it) {
            if (it.value().isEmpty())
                continue;
            entries += '<' + hex4(it.key()) + "> <";
            for (const QChar c : it.value())
                entries += hex4(c.unicode());
            entries += ">\n";
            ++n;
        }
        if (n > 0)
            out += QByteArray::number(n) + " beginbfchar\n" + entries + "endbfchar\n";
    }
    out += cmap.mid(tail);
    return out;
}

// One character map of the file: its object and the font it serves.
struct CharacterMap {
    int object = 0;
    QByteArray font;   // PostScript name
};

// The character maps of the file's fonts (`/ToUnicode n 0 R` in a font
// naming its `/BaseFont`), each once.
QList<CharacterMap> findCharacterMaps(const QByteArray& pdf)
{
    QList<CharacterMap> maps;
    QSet<int> seen;
    static const QRegularExpression ref(QStringLiteral("^/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression baseFont(QStringLiteral("^/BaseFont\\s*/([^\\s/\\[\\]<>()]+)"));
    for (qsizetype at = pdf.indexOf("/ToUnicode"); at >= 0; at = pdf.indexOf("/ToUnicode", at + 1)) {
        const auto m = ref.match(QString::fromLatin1(pdf.mid(at, 40)));
        if (!m.hasMatch())
            continue;
        const qsizetype objectAt = pdf.lastIndexOf(" 0 obj", at);
        const qsizetype fontAt = pdf.lastIndexOf("/BaseFont", at);
        if (fontAt < 0 || fontAt < objectAt)
            continue;
        const auto f = baseFont.match(QString::fromLatin1(pdf.mid(fontAt, 200)));
        const int object = m.captured(1).toInt();
        if (!f.hasMatch() || seen.contains(object))
            continue;
        seen.insert(object);
        QByteArray name = f.captured(1).toLatin1();
        // A subset's name may begin with a tag of six capitals and "+".
        if (name.size() > 7 && name.at(6) == '+')
            name = name.mid(7);
        maps.push_back({object, name});
    }
    return maps;
}

// The cross-reference table at the end of the file (as Qt writes it: one
// table, no streams of objects), each object's place by its number.
struct CrossReference {
    qsizetype at = -1;         // where "xref" starts
    qsizetype trailerAt = -1;  // where "trailer" starts
    struct Entry {
        int object;
        qsizetype offset;
        QByteArray rest;       // generation and kind ("00000 n")
    };
    QList<Entry> entries;
    QList<QPair<int, int>> sections;   // first object and count

    qsizetype offsetOf(int object) const
    {
        for (const Entry& e : entries)
            if (e.object == object && e.rest.endsWith('n'))
                return e.offset;
        return -1;
    }
};

CrossReference readCrossReference(const QByteArray& pdf)
{
    CrossReference x;
    const qsizetype start = pdf.lastIndexOf("\nxref");
    const qsizetype trailer = pdf.indexOf("trailer", start);
    if (start < 0 || trailer < 0)
        return {};
    const QList<QByteArray> lines = pdf.mid(start + 1, trailer - start - 1).split('\n');
    for (int i = 1; i < lines.size();) {
        const QList<QByteArray> head = lines[i].trimmed().split(' ');
        if (head.size() != 2)
            break;
        const int first = head[0].toInt(), count = head[1].toInt();
        if (i + count >= lines.size())
            return {};
        x.sections.append({first, count});
        for (int j = 0; j < count; ++j) {
            const QByteArray entry = lines[i + 1 + j].trimmed();
            if (entry.size() < 18)
                return {};
            x.entries.append({first + j, entry.left(10).toLongLong(), entry.mid(11)});
        }
        i += 1 + count;
    }
    x.at = start + 1;
    x.trailerAt = trailer;
    return x;
}

struct Replacement {
    qsizetype from, to;   // the object's bytes in the file
    QByteArray with;
};

// The file with the objects replaced and the cross-reference table made
// again for the new places.
QByteArray withObjectsReplaced(const QByteArray& pdf, const CrossReference& xref, QList<Replacement> replaced)
{
    std::sort(replaced.begin(), replaced.end(), [](const Replacement& a, const Replacement& b) { return a.from < b.from; });
    auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Replacement& r : replaced)
            if (r.to <= offset)
                shift += r.with.size() - (r.to - r.from);
        return offset + shift;
    };
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype pos = 0;
    for (const Replacement& r : replaced) {
        out += pdf.mid(pos, r.from - pos);
        out += r.with;
        pos = r.to;
    }
    out += pdf.mid(pos, xref.at - pos);
    const qsizetype tableAt = out.size();
    out += "xref\n";
    int e = 0;
    for (const auto& [first, count] : xref.sections) {
        out += QByteArray::number(first) + ' ' + QByteArray::number(count) + '\n';
        for (int j = 0; j < count; ++j, ++e) {
            const CrossReference::Entry& entry = xref.entries[e];
            const qsizetype offset = entry.rest.endsWith('n') ? moved(entry.offset) : entry.offset;
            out += QByteArray::number(offset).rightJustified(10, '0') + ' ' + entry.rest + " \n";
        }
    }
    const qsizetype startxref = pdf.indexOf("startxref", xref.trailerAt);
    out += pdf.mid(xref.trailerAt, startxref - xref.trailerAt);
    out += "startxref\n" + QByteArray::number(tableAt) + "\n%%EOF\n";
    return out;
}

} // namespace

bool mendPdfCharacters(const QString& path, const PdfGlyphTexts& printed, QString* error)
{
    const QHash<QByteArray, Corrections> corrections = fontCorrections(printed);
    if (corrections.isEmpty())
        return true;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(path)));
    const QByteArray pdf = in.readAll();
    in.close();

    // A file not laid out as Qt writes it is left as it is.
    const CrossReference xref = readCrossReference(pdf);
    if (xref.at < 0 || pdf.indexOf("startxref", xref.trailerAt) < 0)
        return true;
    QList<Replacement> replaced;
    for (const CharacterMap& map : findCharacterMaps(pdf)) {
        const Corrections fixes = corrections.value(map.font);
        const qsizetype from = xref.offsetOf(map.object);
        if (fixes.isEmpty() || from < 0 || from >= xref.at)
            continue;
        const qsizetype streamAt = pdf.indexOf("stream\n", from);
        const qsizetype endAt = pdf.indexOf("endstream", from);
        const qsizetype objEnd = pdf.indexOf("endobj", from);
        if (!pdf.mid(from, 30).startsWith(QByteArray::number(map.object) + " 0 obj") || streamAt < 0 || endAt < streamAt
            || objEnd < endAt || objEnd > xref.at)
            continue;
        if (pdf.mid(from, streamAt - from).contains("/Filter"))
            continue;   // a packed map: left as it is
        const QByteArray mended = mendedMap(pdf.mid(streamAt + 7, endAt - streamAt - 7), fixes);
        if (mended.isEmpty())
            continue;
        replaced.push_back({from, objEnd + 6,
                            QByteArray::number(map.object) + " 0 obj\n<< /Length " + QByteArray::number(mended.size())
                                + " >>\nstream\n" + mended + "endstream\nendobj"});
    }
    if (replaced.isEmpty())
        return true;
    const QByteArray out = withObjectsReplaced(pdf, xref, replaced);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return fail(QStringLiteral("写入文件 %1 失败").arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace lc

#include "reports/pdf_text.h"
#include "reports/report_renderer.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <vector>

namespace lc {

namespace {

// For every font the pages print with: the character a reader would get
// for a printed character -> the printed one, where they differ.
QHash<ushort, ushort> readBackCorrections(const PageModel& model)
{
    QHash<QString, QHash<ushort, QChar>> printed;   // font -> glyph's lowest character -> printed
    QHash<QString, QRawFont> fonts;
    for (const ReportPage& page : model.pages) {
        for (const PageItem& it : page.items) {
            if (!it.isText() || it.text.isEmpty())
                continue;
            const QRawFont raw = QRawFont::fromFont(reportFont(it.font));
            const QString key = raw.familyName() + QLatin1Char('/') + raw.styleName();
            fonts.insert(key, raw);
            QHash<ushort, QChar>& chars = printed[key];
            for (const QChar c : it.printed())
                if (!c.isSurrogate() && c != QLatin1Char('\n'))
                    chars.insert(c.unicode(), c);
        }
    }
    QHash<ushort, ushort> corrections;
    for (auto f = printed.cbegin(); f != printed.cend(); ++f) {
        const QRawFont& raw = fonts.value(f.key());
        // The glyph of every character the font has, and of each glyph the
        // lowest character, as the writer chooses it.
        std::vector<QChar> all;
        all.reserve(0x10000);
        for (uint uc = 0; uc < 0x10000; ++uc)
            all.push_back(QChar(char16_t(uc)));
        std::vector<quint32> glyphs(all.size());
        int count = int(all.size());
        if (!raw.glyphIndexesForChars(all.data(), count, glyphs.data(), &count))
            continue;
        QHash<quint32, ushort> lowest;
        for (uint uc = 0; uc < 0x10000; ++uc)
            if (glyphs[uc] != 0 && !QChar(char16_t(uc)).isSurrogate() && !lowest.contains(glyphs[uc]))
                lowest.insert(glyphs[uc], ushort(uc));
        for (auto c = f.value().cbegin(); c != f.value().cend(); ++c) {
            const quint32 g = glyphs[c.key()];
            const ushort first = lowest.value(g, c.key());
            if (g != 0 && first != c.key())
                corrections.insert(first, c.key());
        }
    }
    return corrections;
}

QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).rightJustified(4, '0').toUpper();
}

// The character map `cmap` (as Qt writes it: ranges of codes to one
// character each) with the corrections made; empty when nothing changes.
QByteArray mendedMap(const QByteArray& cmap, const QHash<ushort, ushort>& corrections)
{
    QMap<uint, uint> codes;   // glyph code -> character
    static const QRegularExpression block(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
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
                        codes.insert(c, first + (c - from));
                } else {
                    uint c = from;
                    for (auto i = item.globalMatch(e.captured(4)); i.hasNext() && c <= to; ++c)
                        codes.insert(c, i.next().captured(1).toUInt(nullptr, 16));
                }
            }
        } else {
            for (auto r = single.globalMatch(body); r.hasNext();) {
                const auto e = r.next();
                codes.insert(e.captured(1).toUInt(nullptr, 16), e.captured(2).toUInt(nullptr, 16));
            }
        }
    }
    bool changed = false;
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        if (it.value() <= 0xFFFF && corrections.contains(ushort(it.value()))) {
            it.value() = corrections.value(ushort(it.value()));
            changed = true;
        }
    }
    if (!changed)
        return {};
    const int head = cmap.indexOf("begincodespacerange");
    const int tail = cmap.indexOf("endcmap");
    const int spaceEnd = cmap.indexOf("endcodespacerange");
    if (head < 0 || tail < 0 || spaceEnd < 0)
        return {};
    QByteArray out = cmap.left(spaceEnd + int(qstrlen("endcodespacerange"))) + '\n';
    const QList<uint> keys = codes.keys();
    for (int i = 0; i < keys.size(); i += 100) {
        const int n = int(qMin<qsizetype>(100, keys.size() - i));
        out += QByteArray::number(n) + " beginbfchar\n";
        for (int j = i; j < i + n; ++j)
            out += '<' + hex4(keys[j]) + "> <" + hex4(codes.value(keys[j])) + ">\n";
        out += "endbfchar\n";
    }
    out += cmap.mid(tail);
    return out;
}

} // namespace

bool mendPdfCharacters(const QString& path, const PageModel& model, QString* error)
{
    const QHash<ushort, ushort> corrections = readBackCorrections(model);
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

    // The objects that hold the character maps, each replaced whole.
    struct Replacement {
        qsizetype from, to;   // the object's bytes in the file
        QByteArray with;
    };
    QList<Replacement> replaced;
    static const QRegularExpression mapRef(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    QSet<int> seen;
    for (auto m = mapRef.globalMatch(QString::fromLatin1(pdf)); m.hasNext();) {
        const int obj = m.next().captured(1).toInt();
        if (seen.contains(obj))
            continue;
        seen.insert(obj);
        const QByteArray start = '\n' + QByteArray::number(obj) + " 0 obj";
        const qsizetype at = pdf.indexOf(start);
        if (at < 0)
            continue;
        const qsizetype from = at + 1;
        const qsizetype streamAt = pdf.indexOf("stream\n", from);
        const qsizetype endAt = pdf.indexOf("endstream", from);
        const qsizetype objEnd = pdf.indexOf("endobj", from);
        if (streamAt < 0 || endAt < 0 || objEnd < 0 || endAt < streamAt || objEnd < endAt)
            continue;
        const QByteArray dict = pdf.mid(from, streamAt - from);
        if (dict.contains("/Filter"))
            continue;   // a packed map: left as it is
        const QByteArray cmap = pdf.mid(streamAt + 7, endAt - streamAt - 7);
        const QByteArray mended = mendedMap(cmap, corrections);
        if (mended.isEmpty())
            continue;
        QByteArray object = QByteArray::number(obj) + " 0 obj\n<< /Length " + QByteArray::number(mended.size())
            + " >>\nstream\n" + mended + "endstream\nendobj";
        replaced.push_back({from, objEnd + 6, object});
    }
    if (replaced.isEmpty())
        return true;
    std::sort(replaced.begin(), replaced.end(), [](const Replacement& a, const Replacement& b) { return a.from < b.from; });

    // The cross-reference table at the end gives each object's place: the
    // places after a replaced object move by what it grew or shrank.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (xref < 0 || startxref < xref || replaced.last().to > xref)
        return true;   // not laid out as Qt writes it: left as it is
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
    out += pdf.mid(pos, xref + 1 - pos);
    QByteArray table = pdf.mid(xref + 1, startxref - xref - 1);
    static const QRegularExpression entry(QStringLiteral("(\\d{10}) (\\d{5}) n"));
    QString tableText = QString::fromLatin1(table);
    QString rewritten;
    qsizetype last = 0;
    for (auto e = entry.globalMatch(tableText); e.hasNext();) {
        const auto m = e.next();
        rewritten += tableText.mid(last, m.capturedStart() - last);
        rewritten += QStringLiteral("%1 %2 n").arg(moved(m.captured(1).toLongLong()), 10, 10, QLatin1Char('0')).arg(m.captured(2));
        last = m.capturedEnd();
    }
    rewritten += tableText.mid(last);
    out += rewritten.toLatin1();
    out += "startxref\n" + QByteArray::number(moved(xref + 1)) + " \n%%EOF\n";

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return fail(QStringLiteral("写入文件 %1 失败").arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace lc

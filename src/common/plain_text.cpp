#include "common/plain_text.h"

namespace lc {

QString withoutControls(const QString& s, LineBreaks breaks)
{
    const qsizetype n = s.size();
    // Whether the code unit at `i` is dropped: a control character, or a
    // surrogate that is not half of a pair.
    const auto dropped = [&](qsizetype i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            return false;
        if (breaks == LineBreaks::Keep && (u == u'\t' || u == u'\n' || u == u'\r'))
            return false;
        if (c.isHighSurrogate())
            return !(i + 1 < n && s.at(i + 1).isLowSurrogate());
        if (c.isLowSurrogate())
            return !(i > 0 && s.at(i - 1).isHighSurrogate());
        return c.category() == QChar::Other_Control;
    };
    qsizetype i = 0;
    while (i < n && !dropped(i))
        ++i;
    if (i == n)
        return s;
    QString out;
    out.reserve(n);
    out.append(s.constData(), i);
    for (; i < n; ++i)
        if (!dropped(i))
            out.append(s.at(i));
    return out;
}

} // namespace lc

#include "common/plain_text.h"

namespace lc {

QString withoutControls(const QString& s, LineBreaks breaks)
{
    const auto dropped = [breaks](QChar c) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            return false;
        if (breaks == LineBreaks::Keep && (u == u'\t' || u == u'\n' || u == u'\r'))
            return false;
        return c.category() == QChar::Other_Control;
    };
    qsizetype i = 0;
    while (i < s.size() && !dropped(s.at(i)))
        ++i;
    if (i == s.size())
        return s;
    QString out;
    out.reserve(s.size());
    out.append(s.constData(), i);
    for (; i < s.size(); ++i)
        if (!dropped(s.at(i)))
            out.append(s.at(i));
    return out;
}

} // namespace lc

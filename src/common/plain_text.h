#pragma once
// Text as the program stores it: without the control characters nobody can
// see or type on purpose (NUL, the other C0 and C1 controls, DEL), which
// come in with pasted text. PostgreSQL refuses a NUL in a text while SQLite
// keeps it, so a text is only ever stored without them.
#include <QString>

namespace lc {

enum class LineBreaks {
    Keep,   // tabs, line feeds and carriage returns stay (multi-line text)
    Drop    // they go too: a single-line field shows none of them
};

// `s` without its control characters; returns `s` itself when it has none.
QString withoutControls(const QString& s, LineBreaks breaks);

} // namespace lc

#pragma once
// Text as the program stores it: without the control characters nobody can
// see or type on purpose (NUL, the other C0 and C1 controls, DEL), which
// come in with pasted text, and without halves of UTF-16 surrogate pairs
// that stand alone (no character at all). PostgreSQL refuses a NUL in a text
// while SQLite keeps it, and SQLite joins a lone high surrogate with the
// character after it into another character; so a text is only ever stored,
// or searched for, without them.
#include <QString>

namespace lc {

enum class LineBreaks {
    Keep,   // tabs, line feeds and carriage returns stay (multi-line text)
    Drop    // they go too: a single-line field shows none of them
};

// `s` without its control characters and lone surrogates; returns `s`
// itself when it has none.
QString withoutControls(const QString& s, LineBreaks breaks);

} // namespace lc

#pragma once
// The characters of a PDF file, as a reader takes them from the page.
#include "reports/page_model.h"
#include <QString>

namespace lc {

// A PDF tells which character each glyph of a page shows by a map in the
// file. Qt writes that map from the font's own character table and takes,
// for each glyph, the lowest character that shows it: where a font shows
// several characters with one glyph, a reader gets the lowest instead of the
// one printed (in the Chinese fonts 页 reads back as the radical ⻚, 一 as
// ⼀, a blank as a tab). This puts in the file at `path`, written from
// `model`, the characters the pages really print. False with the reason in
// `error` when the file cannot be read or written again.
bool mendPdfCharacters(const QString& path, const PageModel& model, QString* error = nullptr);

} // namespace lc

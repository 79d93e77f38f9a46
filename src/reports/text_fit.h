#pragma once
// How a text is made to fit its box on the page. Texts are measured with the
// font the renderer prints with, so what the page model holds is what is
// printed:
// - a figure (quantity, price, amount, date, document number, page number)
//   always prints whole: its font shrinks as far as the box needs;
// - any other text shrinks down to three quarters of its size, then breaks
//   onto further lines where its box is tall enough (largest size that
//   fits), and only then is shortened with "…", so a reader sees that
//   something is missing.
// A box marked to wrap (a memo, an address block) breaks its lines at its
// own size first.
#include "reports/page_model.h"

namespace lc {

// A text that is not a figure shrinks no further than this share of its size.
constexpr double kReportTextFloor = 0.75;
// The mark that ends a shortened text.
inline const QChar kReportEllipsis(0x2026);

// Width in mm of the widest line of `text` ("\n" separates lines).
double reportTextWidth(const QString& text, const ReportFont& font);
// Distance in mm from one printed line to the next.
double reportLineSpacing(const ReportFont& font);

// Applies the rule to a placed text item: may change its font size and its
// text (line breaks, the shortening mark).
void fitReportText(PageItem& item);

} // namespace lc

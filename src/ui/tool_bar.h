#pragma once
// Buttons of a window's tool bar: a flat QToolButton with the caption and a
// picture from the Qt style, appended to the tool bar's layout. Every window
// builds its tool bar with it, so that all tool bars of the program look
// alike.
#include <QStyle>

class QBoxLayout;
class QToolButton;

namespace lc {

// Makes the button `objectName` with `caption` and the style's picture
// `icon`, and adds it at the end of `bar` (its parent is the widget `bar`
// lays out; a layout not yet in a widget gives it one when it is added).
// With the caption under the picture (the windows' main tool bars) the
// picture is 24 pixels and the button at least 56 pixels wide, so that a row
// of short and long captions looks even; the compact looks (caption beside
// the picture, picture only) keep the style's small picture, and give the
// caption as tool tip.
QToolButton* addToolButton(QBoxLayout* bar, const QString& objectName, const QString& caption,
                           QStyle::StandardPixmap icon,
                           Qt::ToolButtonStyle look = Qt::ToolButtonTextUnderIcon);

} // namespace lc

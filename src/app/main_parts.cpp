/*
 * Builds the drawn parts of the main window. ClickLabel and HotSpot turn a left press and a
 * release inside the widget into `clicked`. A HotSpot paints only a hover frame, while its
 * PagePanel paints the tile beneath it, so the page's look and the click target share one
 * geometry. PagePanel keeps sections and tiles that point at their spot widgets. When painting, it
 * reads each spot's current geometry and visibility, so a hidden spot hides its tile and can hide
 * a whole section. drawTileIcon draws every glyph in a 100 by 100 box scaled to the tile. The rest
 * are window-placement helpers and generated pictures.
 */
#include "app/main_parts.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QtMath>

namespace lc::app {

// ---------------------------------------------------------------- widgets

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes the label get hover events and repaint on entering and leaving.
    setAttribute(Qt::WA_Hover);
}

void ClickLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(e);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs a left press on this widget and a left release still inside it; moving out
    // before releasing cancels it.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(e);
    // The signal is sent last, after the press flag is reset and the base handler has run.
    if (click)
        emit clicked();
}

HotSpot::HotSpot(QWidget* parent) : QWidget(parent)
{
    // No background of its own, so the tile its page paints beneath shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setActive(true);
}

void HotSpot::setActive(bool active)
{
    m_active = active;
    // An inactive spot gets the arrow cursor, and paintEvent draws no hover frame for it.
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void HotSpot::paintEvent(QPaintEvent*)
{
    // Nothing is drawn except while the spot is both active and hovered.
    if (!m_active || !m_hover)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(47, 111, 181, 160), 2));
    p.setBrush(QColor(47, 111, 181, 28));
    // The 2-pixel pen is centred on the outline; pulling the rectangle in by 1 keeps the whole
    // stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

void HotSpot::enterEvent(QEnterEvent* e)
{
    m_hover = true;
    update();
    QWidget::enterEvent(e);
}

void HotSpot::leaveEvent(QEvent* e)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(e);
}

void HotSpot::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(e);
}

void HotSpot::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(e);
    if (click)
        emit clicked();
}

// ---------------------------------------------------------------- icons

namespace {

// Icons that share a meaning share a colour: incoming items in green, outgoing in orange, and so
// on.
QColor iconColour(TileIcon icon)
{
    switch (icon) {
    case TileIcon::StockIn:
    case TileIcon::SemiIn:
    case TileIcon::Receipt:
        return QColor(46, 158, 91);
    case TileIcon::FinishedIn:
        return QColor(22, 128, 110);
    case TileIcon::FinishedOut:
        return QColor(205, 92, 40);
    case TileIcon::StockOut:
    case TileIcon::SemiOut:
    case TileIcon::ReturnOut:
    case TileIcon::Delivery:
        return QColor(224, 123, 36);
    case TileIcon::Goods:
    case TileIcon::Archive:
    case TileIcon::Price:
        return QColor(47, 111, 181);
    case TileIcon::Statistics:
    case TileIcon::DetailSheet:
    case TileIcon::Journal:
        return QColor(122, 79, 181);
    case TileIcon::Structure:
    case TileIcon::Plan:
    case TileIcon::Parameters:
    case TileIcon::Process:
    case TileIcon::ProductionOrder:
        return QColor(22, 143, 143);
    case TileIcon::Supplier:
    case TileIcon::Customer:
    case TileIcon::Company:
        return QColor(74, 106, 138);
    case TileIcon::Settlement:
        return QColor(200, 70, 61);
    case TileIcon::Order:
    case TileIcon::PurchaseOrder:
        return QColor(63, 81, 181);
    case TileIcon::Scrap:
    case TileIcon::ScrapIn:
    case TileIcon::ScrapOut:
        return QColor(120, 120, 120);
    }
    // Reached only for a value outside the listed cases.
    return QColor(47, 111, 181);
}

// All glyphs are drawn in a 100 x 100 box (the painter is scaled).
void box(QPainter& p, qreal x, qreal y, qreal w, qreal h)
{
    // `d` is the depth of the top and side faces, a fixed share of the width. For w = 60 it is
    // 16.8, so the front face runs from x to x + 43.2 and starts 16.8 below y.
    const qreal d = w * 0.28;
    QPolygonF front({QPointF(x, y + d), QPointF(x + w - d, y + d), QPointF(x + w - d, y + h),
                     QPointF(x, y + h)});
    QPolygonF top({QPointF(x, y + d), QPointF(x + d, y), QPointF(x + w, y), QPointF(x + w - d, y + d)});
    QPolygonF side({QPointF(x + w - d, y + d), QPointF(x + w, y), QPointF(x + w, y + h - d),
                    QPointF(x + w - d, y + h)});
    p.drawPolygon(front);
    p.drawPolygon(top);
    p.drawPolygon(side);
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // The head is two points 12 units back from the tip, at ±0.5 rad from the shaft. For an arrow
    // from (50, 12) to (50, 44), `a` is π/2 and the points come to about (44.25, 33.5) and (55.75,
    // 33.5).
    const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal len = 12;
    QPolygonF head({to, to - QPointF(len * std::cos(a - 0.5), len * std::sin(a - 0.5)),
                    to - QPointF(len * std::cos(a + 0.5), len * std::sin(a + 0.5))});
    // The fill is set to the pen colour only for the head; restore puts the caller's brush back.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

// The top-right corner is cut off by 14 units as a fold. The text lines start 22 below the top and
// are spaced (h − 30)/lines apart: with y = 14, h = 72 and 4 lines they fall at 36, 46.5, 57 and
// 67.5.
void document(QPainter& p, qreal x, qreal y, qreal w, qreal h, int lines)
{
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 14, y);
    path.lineTo(x + w, y + 14);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.drawPath(path);
    for (int i = 0; i < lines; ++i) {
        const qreal ly = y + 22 + i * (h - 30) / qMax(1, lines);
        p.drawLine(QPointF(x + 9, ly), QPointF(x + w - 9, ly));
    }
}

void truck(QPainter& p)
{
    p.drawRect(QRectF(14, 32, 44, 30));
    QPainterPath cab;
    cab.moveTo(58, 42);
    cab.lineTo(74, 42);
    cab.lineTo(86, 54);
    cab.lineTo(86, 62);
    cab.lineTo(58, 62);
    cab.closeSubpath();
    p.drawPath(cab);
    p.drawEllipse(QPointF(30, 68), 7, 7);
    p.drawEllipse(QPointF(72, 68), 7, 7);
}

void person(QPainter& p, qreal cx, qreal cy, qreal s)
{
    p.drawEllipse(QPointF(cx, cy - 14 * s), 11 * s, 11 * s);
    QPainterPath body;
    body.moveTo(cx - 22 * s, cy + 26 * s);
    body.cubicTo(cx - 22 * s, cy, cx + 22 * s, cy, cx + 22 * s, cy + 26 * s);
    body.closeSubpath();
    p.drawPath(body);
}

void gear(QPainter& p, QPointF c, qreal r)
{
    QPainterPath path;
    const int teeth = 8;
    // Sixteen arcs of π/8 each alternate between the full radius and 0.78 of it, giving 8 teeth.
    // With r = 32 the gaps sit at 24.96, and the lineTo to p0 draws the radial step wherever the
    // radius changes.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = i * M_PI / teeth;
        const qreal a1 = (i + 1) * M_PI / teeth;
        const qreal rr = (i % 2 == 0) ? r : r * 0.78;
        const QPointF p0 = c + QPointF(rr * std::cos(a0), rr * std::sin(a0));
        const QPointF p1 = c + QPointF(rr * std::cos(a1), rr * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    p.drawPath(path);
    // The hole has 0.32 of the outer radius.
    p.drawEllipse(c, r * 0.32, r * 0.32);
}

void trash(QPainter& p)
{
    p.drawLine(QPointF(22, 30), QPointF(78, 30));
    p.drawLine(QPointF(40, 30), QPointF(42, 22));
    p.drawLine(QPointF(42, 22), QPointF(58, 22));
    p.drawLine(QPointF(58, 22), QPointF(60, 30));
    QPolygonF can({QPointF(28, 34), QPointF(72, 34), QPointF(67, 82), QPointF(33, 82)});
    p.drawPolygon(can);
    for (qreal x : {41.0, 50.0, 59.0})
        p.drawLine(QPointF(x, 42), QPointF(x, 74));
}

void clipboard(QPainter& p, bool checks)
{
    p.drawRoundedRect(QRectF(24, 20, 52, 64), 5, 5);
    p.drawRect(QRectF(38, 14, 24, 12));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 40 + i * 14;
        if (checks) {
            p.drawLine(QPointF(31, y), QPointF(35, y + 4));
            p.drawLine(QPointF(35, y + 4), QPointF(41, y - 4));
        }
        p.drawLine(QPointF(47, y), QPointF(68, y));
    }
}

void yuan(QPainter& p, QPointF c, qreal s)
{
    // Two slanted strokes meet at `c`, a stem runs down from there, and two bars cross it; every
    // offset is multiplied by `s`.
    p.drawLine(c + QPointF(-10 * s, -14 * s), c + QPointF(0, 0));
    p.drawLine(c + QPointF(10 * s, -14 * s), c + QPointF(0, 0));
    p.drawLine(c + QPointF(0, 0), c + QPointF(0, 16 * s));
    p.drawLine(c + QPointF(-9 * s, 2 * s), c + QPointF(9 * s, 2 * s));
    p.drawLine(c + QPointF(-9 * s, 9 * s), c + QPointF(9 * s, 9 * s));
}

} // namespace

void drawTileIcon(QPainter& p, const QRectF& r, TileIcon icon)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = iconColour(icon);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The tile's background goes from a lighter tone of the icon colour at the top to a darker one
    // at the bottom, with corners rounded to a fifth of its width.
    g.setColorAt(0, c.lighter(118));
    g.setColorAt(1, c.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);

    p.translate(r.topLeft());
    // From here on, coordinates are in the 100-unit box. The 5-unit pen scales too: on the
    // 56-pixel tiles of PagePanel it is about 2.8 pixels wide.
    p.scale(r.width() / 100.0, r.height() / 100.0);
    QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QColor fill(255, 255, 255, 60);

    switch (icon) {
    case TileIcon::Goods:
        p.setBrush(fill);
        box(p, 20, 22, 60, 58);
        break;
    case TileIcon::StockIn:
    case TileIcon::SemiIn:
    case TileIcon::FinishedIn:
    case TileIcon::StockOut:
    case TileIcon::SemiOut:
    case TileIcon::FinishedOut: {
        // Raw materials: an empty box; finished goods: a full one; semi-finished: half.
        const bool in = icon == TileIcon::StockIn || icon == TileIcon::SemiIn || icon == TileIcon::FinishedIn;
        if (icon == TileIcon::FinishedIn || icon == TileIcon::FinishedOut)
            p.setBrush(QColor(255, 255, 255, 150));
        else if (icon == TileIcon::SemiIn || icon == TileIcon::SemiOut)
            p.setBrush(fill);
        box(p, 22, 46, 56, 40);
        p.setBrush(Qt::NoBrush);
        // Incoming arrows point down into the box; outgoing ones point up, away from it.
        if (in)
            arrow(p, QPointF(50, 12), QPointF(50, 44));
        else
            arrow(p, QPointF(50, 44), QPointF(50, 10));
        break;
    }
    case TileIcon::ReturnOut: {
        box(p, 20, 50, 50, 36);
        QPainterPath back;
        back.moveTo(80, 60);
        back.cubicTo(88, 30, 60, 14, 36, 24);
        p.drawPath(back);
        arrow(p, QPointF(44, 20), QPointF(30, 27));
        break;
    }
    case TileIcon::Supplier:
    case TileIcon::Delivery:
        truck(p);
        break;
    case TileIcon::Price: {
        QPainterPath tag;
        tag.moveTo(20, 30);
        tag.lineTo(50, 16);
        tag.lineTo(84, 16);
        tag.lineTo(84, 84);
        tag.lineTo(50, 84);
        tag.lineTo(20, 70);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(34, 50), 4, 4);
        yuan(p, QPointF(64, 48), 1.0);
        break;
    }
    case TileIcon::Statistics:
        p.drawLine(QPointF(18, 82), QPointF(84, 82));
        p.setBrush(fill);
        p.drawRect(QRectF(24, 56, 12, 26));
        p.drawRect(QRectF(44, 36, 12, 46));
        p.drawRect(QRectF(64, 20, 12, 62));
        break;
    case TileIcon::Scrap:
        trash(p);
        break;
    case TileIcon::ScrapIn:
    case TileIcon::ScrapOut:
        // The can is shrunk to 0.9 and moved left by 8 to leave room for the arrow at x = 82;
        // restore undoes only that shift.
        p.save();
        p.translate(-8, 4);
        p.scale(0.9, 0.9);
        trash(p);
        p.restore();
        if (icon == TileIcon::ScrapIn)
            arrow(p, QPointF(82, 12), QPointF(82, 44));
        else
            arrow(p, QPointF(82, 44), QPointF(82, 12));
        break;
    case TileIcon::DetailSheet:
        document(p, 24, 14, 52, 72, 4);
        break;
    case TileIcon::Journal:
        p.drawRect(QRectF(18, 18, 64, 64));
        p.drawLine(QPointF(18, 36), QPointF(82, 36));
        p.drawLine(QPointF(18, 54), QPointF(82, 54));
        p.drawLine(QPointF(18, 72), QPointF(82, 72));
        p.drawLine(QPointF(42, 18), QPointF(42, 82));
        break;
    case TileIcon::Archive: {
        QPainterPath folder;
        folder.moveTo(16, 28);
        folder.lineTo(40, 28);
        folder.lineTo(46, 36);
        folder.lineTo(84, 36);
        folder.lineTo(84, 80);
        folder.lineTo(16, 80);
        folder.closeSubpath();
        p.setBrush(fill);
        p.drawPath(folder);
        p.drawLine(QPointF(16, 46), QPointF(84, 46));
        break;
    }
    case TileIcon::Structure:
        p.setBrush(fill);
        p.drawRect(QRectF(38, 14, 24, 18));
        p.drawRect(QRectF(12, 66, 22, 18));
        p.drawRect(QRectF(39, 66, 22, 18));
        p.drawRect(QRectF(66, 66, 22, 18));
        p.drawLine(QPointF(50, 32), QPointF(50, 50));
        p.drawLine(QPointF(23, 50), QPointF(77, 50));
        for (qreal x : {23.0, 50.0, 77.0})
            p.drawLine(QPointF(x, 50), QPointF(x, 66));
        break;
    case TileIcon::Order:
    case TileIcon::PurchaseOrder:
        clipboard(p, true);
        break;
    case TileIcon::Settlement:
        p.drawEllipse(QPointF(50, 50), 32, 32);
        yuan(p, QPointF(50, 46), 1.2);
        break;
    case TileIcon::Company:
        p.drawRect(QRectF(22, 20, 36, 64));
        p.drawRect(QRectF(58, 44, 22, 40));
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawPoint(QPointF(32 + col * 16, 32 + row * 13));
        p.drawLine(QPointF(14, 84), QPointF(86, 84));
        break;
    case TileIcon::Customer:
        p.setBrush(fill);
        person(p, 50, 48, 1.3);
        break;
    case TileIcon::Receipt:
        document(p, 18, 14, 48, 70, 3);
        arrow(p, QPointF(78, 30), QPointF(78, 78));
        break;
    case TileIcon::Plan:
        p.drawRoundedRect(QRectF(18, 22, 64, 60), 6, 6);
        p.drawLine(QPointF(18, 38), QPointF(82, 38));
        p.drawLine(QPointF(34, 14), QPointF(34, 28));
        p.drawLine(QPointF(66, 14), QPointF(66, 28));
        p.drawLine(QPointF(32, 56), QPointF(44, 68));
        p.drawLine(QPointF(44, 68), QPointF(68, 48));
        break;
    case TileIcon::Parameters:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 28 + i * 22;
            // This spreads the knobs unevenly: i = 0, 1 and 2 give x = 34, 57 and 40 on the lines
            // at y = 28, 50 and 72.
            const qreal knob = 34 + ((i * 23) % 40);
            p.drawLine(QPointF(18, y), QPointF(82, y));
            // Each knob is filled solid white so the line does not show through it; the brush is
            // then cleared for the next line.
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(QPointF(knob, y), 6, 6);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case TileIcon::Process:
        gear(p, QPointF(50, 50), 32);
        break;
    case TileIcon::ProductionOrder:
        document(p, 16, 12, 50, 72, 3);
        // The gear is filled with the tile's own colour so it hides the document lines it
        // overlaps.
        p.setBrush(iconColour(icon));
        gear(p, QPointF(68, 66), 18);
        break;
    }
    p.restore();
}

// ---------------------------------------------------------------- pages

PagePanel::PagePanel(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle)
{
    // The page fills itself white, so areas that paintEvent leaves alone are not left to the
    // parent.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PagePanel::addSection(const QRect& rect, const QString& heading, bool flow)
{
    m_sections.append({rect, heading, flow});
}

void PagePanel::addTile(QWidget* spot, TileIcon icon, const QString& caption)
{
    // Tiles are painted in the order they are added; `spot` gives each tile its place when
    // painting, not when added.
    m_tiles.append({spot, icon, caption});
}

void PagePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), Qt::white);

    // Title.
    QFont titleFont = font();
    // The title is 1.9 times the widget font and is drawn bold.
    titleFont.setPointSizeF(font().pointSizeF() * 1.9);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(QColor(32, 64, 110));
    p.drawText(QRect(30, 14, width() - 60, 40), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    QFont small = font();
    p.setFont(small);
    p.setPen(QColor(110, 120, 135));
    p.drawText(QRect(32, 50, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);

    // isHidden checks an explicit hide, so a spot that hidePages switched off counts as gone even
    // while the page itself is not shown.
    auto visibleTile = [](const Tile& t) { return t.spot && !t.spot->isHidden(); };

    // Sections with at least one visible tile.
    QFont heading = font();
    heading.setBold(true);
    for (const Section& s : std::as_const(m_sections)) {
        QList<QRect> inside;
        for (const Tile& t : std::as_const(m_tiles))
            if (visibleTile(t) && s.rect.contains(t.spot->geometry().center()))
                inside << t.spot->geometry();
        // A section whose tiles are all hidden is not drawn at all, heading included.
        if (inside.isEmpty())
            continue;
        p.setPen(QPen(QColor(214, 224, 238), 1));
        p.setBrush(QColor(246, 249, 253));
        p.drawRoundedRect(QRectF(s.rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setBrush(QColor(47, 111, 181));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(s.rect.left() + 16, s.rect.top() + 14, 5, 18), 2, 2);
        p.setFont(heading);
        p.setPen(QColor(40, 60, 90));
        p.drawText(QRect(s.rect.left() + 28, s.rect.top() + 10, s.rect.width() - 40, 26),
                   Qt::AlignLeft | Qt::AlignVCenter, s.heading);
        // Flow arrows join neighbouring visible tiles in order from left to right, at 38 below the
        // top of the left one.
        if (s.flow && inside.size() > 1) {
            std::sort(inside.begin(), inside.end(),
                      [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
            p.setPen(QPen(QColor(150, 170, 200), 3, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(QColor(150, 170, 200));
            for (int i = 0; i + 1 < inside.size(); ++i) {
                const qreal y = inside[i].top() + 38;
                const QPointF from(inside[i].right() + 8, y);
                const QPointF to(inside[i + 1].left() - 8, y);
                // Gaps too narrow for an arrow are skipped. For a tile whose right() is 200 and a
                // next tile at left 240, the arrow runs from 208 to 232 and its shaft stops at
                // 224, under the head.
                if (to.x() - from.x() < 14)
                    continue;
                p.drawLine(from, to - QPointF(8, 0));
                p.drawPolygon(QPolygonF({to, to + QPointF(-10, -6), to + QPointF(-10, 6)}));
            }
        }
    }

    // Tiles.
    QFont captionFont = font();
    captionFont.setBold(true);
    for (const Tile& t : std::as_const(m_tiles)) {
        if (!visibleTile(t))
            continue;
        const QRect g = t.spot->geometry();
        p.setPen(QPen(QColor(220, 226, 235), 1));
        p.setBrush(Qt::white);
        // The tile card sits 2.5 pixels inside the spot's geometry.
        p.drawRoundedRect(QRectF(g).adjusted(2.5, 2.5, -2.5, -2.5), 10, 10);
        const qreal side = 56;
        // The 56-pixel icon is centred across the tile, 10 below its top. The caption fills the
        // space under it: for a tile at top 100 with bottom() 219, the icon ends at 166 and the
        // caption box runs from 170 with a height of 47.
        const QRectF iconRect(g.center().x() - side / 2 + 0.5, g.top() + 10, side, side);
        drawTileIcon(p, iconRect, t.icon);
        if (!t.caption.isEmpty()) {
            p.setFont(captionFont);
            p.setPen(QColor(40, 50, 65));
            p.drawText(QRect(g.left() + 2, int(iconRect.bottom()) + 4, g.width() - 4,
                             g.bottom() - int(iconRect.bottom()) - 6),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, t.caption);
        }
    }
}

void centreOnScreen(QWidget* w)
{
    // The window's own screen is used when it has one, otherwise the primary screen; with neither,
    // the window is not moved.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    // The frame, title bar included, is centred on the screen's available area.
    frame.moveCenter(area.center());
    w->move(frame.topLeft());
}

namespace {

// Centres its window at the window's first show, then goes away.
class CentreAtFirstShow : public QObject {
public:
    // The helper is a child of the window, so it is freed with the window even if the window is
    // never shown.
    explicit CentreAtFirstShow(QWidget* w) : QObject(w), m_window(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            centreOnScreen(m_window);
            // After the first show the filter is removed and the helper deleted, so later shows
            // keep wherever the window was moved to.
            m_window->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the Show event reach the window as usual.
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void centreOnScreenWhenFirstShown(QWidget* w)
{
    new CentreAtFirstShow(w);
}

namespace {

class KeepPlaceKnown : public QObject {
public:
    explicit KeepPlaceKnown(QWidget* w) : QObject(w), m_window(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Runs on every activation, for as long as the window lives.
        if (watched == m_window && event->type() == QEvent::WindowActivate) {
            QWindow* handle = m_window->windowHandle();
            const QPoint place = m_window->geometry().topLeft();
            if (handle && handle->position() != place)
                handle->setPosition(place);
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void keepPlaceKnown(QWidget* window)
{
    new KeepPlaceKnown(window);
}

// ---------------------------------------------------------------- pictures

QPixmap bannerPicture(const QSize& size)
{
    // The pixmap starts with undefined content; the gradient fill below covers all of it.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(24, 60, 110));
    g.setColorAt(0.6, QColor(36, 100, 160));
    g.setColorAt(1, QColor(44, 140, 170));
    p.fillRect(pm.rect(), g);
    // Faint stacked boxes on the right.
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.setBrush(QColor(255, 255, 255, 18));
    for (int i = 0; i < 6; ++i) {
        // Six boxes step left by 70 from 90 short of the right edge and alternate between two
        // heights. On an 800-wide banner they start at x = 710, 640, … 360.
        const qreal x = size.width() - 90 - i * 70;
        box(p, x, 8 + (i % 2) * 10, 46, size.height() - 20);
    }
    // Logo: a white box in a ring.
    const qreal h = size.height();
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(QColor(255, 255, 255, 40));
    // The ring's radius is 0.35 of the height, and it sits 18 from the left. The box glyph is
    // scaled to 0.4 of the height and centred inside it. For h = 80 the ring is centred at (46,
    // 40) with radius 28, and the glyph's 100-unit box covers 32 pixels from (30, 24).
    p.drawEllipse(QPointF(18 + h * 0.35, h / 2), h * 0.35, h * 0.35);
    p.save();
    p.translate(18 + h * 0.35 - h * 0.2, h / 2 - h * 0.2);
    p.scale(h * 0.4 / 100.0, h * 0.4 / 100.0);
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    box(p, 10, 10, 80, 80);
    p.restore();

    QFont f;
    f.setPointSizeF(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text starts 12 pixels right of the ring's right edge at 18 + 0.7h; for h = 80 that is x
    // = 86.
    const int textLeft = int(30 + h * 0.7);
    // The name sits at the bottom of the upper 60% of the banner, and the subtitle starts at 62%
    // of the height below it.
    p.drawText(QRect(textLeft, 4, size.width() - textLeft, int(h * 0.6)), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("岚川企业管理系统"));
    QFont sub;
    sub.setPointSizeF(9.5);
    p.setFont(sub);
    p.setPen(QColor(210, 228, 245));
    p.drawText(QRect(textLeft + 2, int(h * 0.62), size.width() - textLeft, int(h * 0.36)),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("仓库 · 购销 · 生产 · 结算"));
    return pm;
}

QPixmap sidePicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(232, 241, 251));
    g.setColorAt(1, QColor(246, 249, 253));
    p.fillRect(pm.rect(), g);
    // A small warehouse: roof, wall, door and boxes.
    const qreal w = size.width();
    const qreal cx = w / 2;
    // The warehouse is centred across the width, but its heights are fixed pixels: the drawing
    // ends at 126 and the caption takes 132 to 156, so a shorter picture cuts them off.
    p.setPen(QPen(QColor(47, 111, 181), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255));
    QPolygonF roof({QPointF(cx - 56, 62), QPointF(cx, 24), QPointF(cx + 56, 62)});
    p.drawPolygon(roof);
    p.drawRect(QRectF(cx - 46, 62, 92, 64));
    p.setBrush(QColor(214, 228, 245));
    p.drawRect(QRectF(cx - 16, 90, 32, 36));
    p.setPen(QPen(QColor(224, 123, 36), 2.5));
    p.setBrush(QColor(252, 226, 200));
    box(p, cx - 42, 100, 22, 24);
    box(p, cx + 20, 100, 22, 24);
    p.setPen(QColor(40, 60, 90));
    QFont f;
    f.setBold(true);
    f.setPointSizeF(11);
    p.setFont(f);
    p.drawText(QRect(0, 132, int(w), 24), Qt::AlignCenter, QStringLiteral("功能导航"));
    p.setPen(QPen(QColor(200, 214, 232), 1));
    // A thin rule along the bottom edge, 16 pixels in from each side.
    p.drawLine(QPointF(16, size.height() - 1.5), QPointF(w - 16, size.height() - 1.5));
    return pm;
}

QPixmap loginPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(24, 60, 110));
    g.setColorAt(1, QColor(44, 140, 170));
    p.fillRect(pm.rect(), g);
    // A light card for the inputs.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // The card is inset 24 on the left, right and bottom and starts 96 from the top, leaving the
    // upper band for the gradient and the boxes.
    p.drawRoundedRect(QRectF(24, 96, size.width() - 48, size.height() - 120), 12, 12);
    // Decorative boxes at the top right.
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    p.setBrush(QColor(255, 255, 255, 25));
    box(p, size.width() - 120, 14, 44, 44);
    box(p, size.width() - 70, 30, 40, 40);
    return pm;
}

} // namespace lc::app

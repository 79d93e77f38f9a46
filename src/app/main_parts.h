#pragma once
// The pieces the main window is built of: click labels, picture hot-spots,
// the page panels that draw their own picture (a tile under each visible
// hot-spot), and the banner and left-column pictures.
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace lc::app {

// Icons drawn on the page tiles.
enum class TileIcon {
    Goods, StockIn, StockOut, FinishedIn, FinishedOut, SemiIn, SemiOut, ReturnOut, Supplier, Price, Statistics,
    Scrap, ScrapIn, ScrapOut, DetailSheet, Journal, Archive, Structure, Order, Delivery,
    Settlement, Company, Customer, PurchaseOrder, Receipt, Plan, Parameters, Process,
    ProductionOrder
};

// A label that reports a click (press and release inside it).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_pressed = false;
};

// A picture component without a picture of its own: a transparent click
// area over the page picture. It lights up while the mouse is over it.
class HotSpot : public QWidget {
    Q_OBJECT
public:
    explicit HotSpot(QWidget* parent = nullptr);
    // Whether it shows the hand cursor and the hover light (false for an
    // area without action).
    void setActive(bool active);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_active = true;
    bool m_hover = false;
    bool m_pressed = false;
};

// One page panel: draws its picture (title, sections, and a tile with icon
// and caption under each visible hot-spot) and holds the hot-spots.
class PagePanel : public QWidget {
    Q_OBJECT
public:
    PagePanel(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // A section frame with a heading; `flow` draws arrows between its tiles.
    void addSection(const QRect& rect, const QString& heading, bool flow = false);
    // Draws a tile under `spot` while it is visible. `caption` is drawn
    // under the icon; leave it empty when the spot shows its own text.
    void addTile(QWidget* spot, TileIcon icon, const QString& caption);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Section {
        QRect rect;
        QString heading;
        bool flow;
    };
    struct Tile {
        QPointer<QWidget> spot;
        TileIcon icon;
        QString caption;
    };
    QString m_title, m_subtitle;
    QList<Section> m_sections;
    QList<Tile> m_tiles;
};

// Moves the window `w` to the middle of the screen it is on.
void centreOnScreen(QWidget* w);
// Centres `w` on its screen (not over its owner, where a dialog would go by
// itself) the first time it is shown.
void centreOnScreenWhenFirstShown(QWidget* w);

// For a borderless window: a window manager that frames it when it first
// maps it can leave the window system's idea of its place at the frame's
// corner (0,0) while the window shows elsewhere. Drop-down lists and context
// menus are placed from that idea and would open away from their box. Each
// time the window is activated, its own place is given to the window system
// again where the two differ.
void keepPlaceKnown(QWidget* window);

// Draws one icon into `r` (a square).
void drawTileIcon(QPainter& p, const QRectF& r, TileIcon icon);
// The banner of the tool bar, `size` pixels.
QPixmap bannerPicture(const QSize& size);
// The picture at the top of the left column.
QPixmap sidePicture(const QSize& size);
// The background picture of the login window.
QPixmap loginPicture(const QSize& size);

} // namespace lc::app

// Moving a borderless window by dragging its background.
#include "ui/window_drag.h"
#include "ui_test_util.h"
#include <QLabel>
#include <QTest>

TEST(WindowDrag, DraggingTheBackgroundMovesTheWindowAndOtherButtonsDoNot)
{
    QWidget window(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    window.resize(300, 200);
    auto* picture = new QLabel(QStringLiteral("背景"), &window);   // a label leaves the press to the window
    picture->setGeometry(0, 0, 300, 200);
    lc::moveByDragging(&window);
    window.move(100, 100);
    uitest::showAndWait(&window);
    const QPoint start = window.pos();

    // Where the window system cannot move the window itself, it follows the mouse.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(picture, QPoint(60, 40));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(window.pos(), start + QPoint(50, 30));

    // The right button, or a move without a press, leaves it where it is.
    const QPoint moved = window.pos();
    QTest::mousePress(picture, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseMove(picture, QPoint(80, 80));
    QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(80, 80));
    QTest::mouseMove(picture, QPoint(20, 20));
    EXPECT_EQ(window.pos(), moved);
}

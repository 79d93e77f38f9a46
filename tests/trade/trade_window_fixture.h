#pragma once
// Fixture of the order and delivery window tests: the window-test fixture
// with helpers to pick goods, type into an edit and read the database back.
#include "masterdata/Formsearchgoods.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "window_test.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TradeWindowTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    void addGoods(const QString& goods, double stock, double price = 0.0)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum, goodsprice) "
                     "VALUES (?, ?, 1, ?, ?)",
                     {goods, goods, stock, price});
    }
    double stockOf(const QString& goods)
    {
        return scalar("SELECT GoodsNum FROM goodsdetail WHERE ourserial = ?", {goods}).toDouble();
    }
    int counter(const QString& category) { return count("SELECT Seri_Num FROM Serial WHERE seri_cata = ?", {category}); }

    void pickGoods(const QStringList& goods)
    {
        dialogs->answerModal([goods](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods*>(w);
            EXPECT_NE(f, nullptr) << "the picker was not shown";
            if (!f)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, QStringLiteral("ourserial"), goods);
            return lc::ModalOk;
        });
    }
    // Types into `e` as a user would, replacing its text.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else {
            // One key event carrying the text (Chinese text has no keys).
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(e, &press);
        }
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

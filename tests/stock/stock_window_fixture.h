#pragma once
// Fixture of the stock document window tests: the window-test fixture (a
// fresh database with the business schema, the data module open on it,
// scripted dialogs) with the stock-in and stock-out manners, and small
// helpers to drive a window (pick goods in the picker, type a quantity) and
// to read the database back.
#include "masterdata/Formsearchgoods.h"
#include "stock/stock_document_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

template <class Base>
class StockWindowFixture : public lctest::WindowFixture<Base> {
protected:
    using lctest::WindowFixture<Base>::dialogs;

    // The manners the drop-downs offer.
    void seed() override
    {
        this->db().execute("INSERT INTO rukumanner (rkma_typename) VALUES ('生产入库')");
        this->db().execute("INSERT INTO rukumanner (rkma_typename) VALUES ('采购入库')");
        this->db().execute("INSERT INTO chukumanner (ckma_typename) VALUES ('销售出库')");
        this->db().execute("INSERT INTO chukumanner (ckma_typename) VALUES ('领料出库')");
    }

    // ---- database ----
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return this->db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    void addGoods(const QString& goods, const QVariant& stock, const QString& name = {})
    {
        this->db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES (?, ?, 1, ?)",
                           {goods, name.isEmpty() ? goods : name, stock});
    }
    QVariant stockOf(const QString& goods)
    {
        return scalar("SELECT GoodsNum FROM goodsdetail WHERE ourserial = ?", {goods});
    }
    int counter(const QString& category) { return count("SELECT Seri_Num FROM Serial WHERE seri_cata = ?", {category}); }
    void setCounter(const QString& category, int value)
    {
        this->db().execute("UPDATE Serial SET Seri_Num = ? WHERE seri_cata = ?", {value, category});
    }

    // Makes the database refuse every `event` (INSERT, UPDATE, DELETE) on
    // `table` with `text`, as a trigger would that guards the table.
    void refuseWrites(const QString& table, const QString& event, const QString& text)
    {
        lctest::refuseWrites(this->db(), table, event, text);
    }

    // ---- driving a window ----
    // Queues the goods picker's answer: the rows of these goods are selected
    // in its grid (clicked, the later ones with Ctrl) and OK is given.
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
    void cancelPicker() { dialogs->answerModal(lc::ModalCancel); }

    // Types a quantity into the window's quantity edit as a user would
    // (the first key starts the line's edit).
    void typeQuantity(lc::StockDocumentWindow& w, const QString& text)
    {
        lc::DbEdit* e = w.quantityEdit();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
    }
    // Types the quantity and presses the detail page's save button.
    void saveQuantity(lc::StockDocumentWindow& w, const QString& text)
    {
        typeQuantity(w, text);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
    }
    // New, then one line per goods from the picker; returns the number.
    QString newDocumentWithLines(lc::StockDocumentWindow& w, const QStringList& goods)
    {
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        const QString number = w.DBEdit1->text();
        pickGoods(goods);
        QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
        return number;
    }
    // Moves the line dataset to the line of `goods` (the first one).
    void gotoLine(lc::StockDocumentWindow& w, const QString& goods)
    {
        ASSERT_TRUE(w.Q_GoodsInfo->locate("goin_ourserial", goods));
    }

    // With SHOT_DIR set, saves a picture of the window (the tests drive the
    // windows without showing them: it is shown for the picture).
    static void shot(QWidget& w, const QString& name) { lctest::shot(w, name, true); }
};

// Every stock window test runs on SQLite and on PostgreSQL.
using StockWindowTest = StockWindowFixture<lctest::DbTest>;

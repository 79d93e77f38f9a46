#pragma once
// Shared by the goods window and goods picker tests: the window-test fixture
// (a fresh SQLite database with the business schema, an open data module,
// scripted dialogs, pictures when SHOT_DIR is set) with helpers to add goods
// and lookup rows, read a list and type into a window.
#include "data/dataset.h"
#include "window_test.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace goodstest {

class GoodsTest : public lctest::WindowTest {
protected:
    // Inserts a goods row: number plus any further columns.
    void addGoods(const QString& serial, const QVariantMap& more = {})
    {
        QStringList cols{QStringLiteral("ourserial")};
        QVariantList values{serial};
        QStringList marks{QStringLiteral("?")};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            values << it.value();
            marks << QStringLiteral("?");
        }
        db().execute(QStringLiteral("insert into goodsdetail (%1) values (%2)")
                         .arg(cols.join(','), marks.join(',')),
                     values);
    }

    // A lookup row; returns its id.
    int addLookup(const QString& table, const QString& column, const QString& text)
    {
        db().execute(QStringLiteral("insert into %1 (%2) values (?)").arg(table, column), {text});
        return db().scalar(QStringLiteral("select max(id) from %1").arg(table)).toInt();
    }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }

    // Values of `field` over every row of `d`, in the dataset's order,
    // without moving its cursor.
    static QStringList values(lc::Dataset* d, const QString& field = QStringLiteral("ourserial"))
    {
        d->fetchAll();
        const int idx = d->fieldByName(field)->index();
        QStringList r;
        for (int row = 0; row < d->rowCount(); ++row)
            r << d->textAt(row, idx);
        return r;
    }

    // Types `text` into a widget as the keyboard would (any characters).
    static void type(QWidget* w, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

    // Shows a window and makes it the active one so that focus works.
    static void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w, 1000);
    }
};

} // namespace goodstest

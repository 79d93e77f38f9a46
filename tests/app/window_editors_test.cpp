// Every editor of every window of the program, typed into as a user would
// with a text that is no number, a number too large for any column and a
// text longer than any column: whatever a window says about it is Chinese
// (the database's own text only in the box's details) and said once.
#include "app_test_support.h"
#include "masterdata/document_window.h"
#include "ui/db_widgets.h"
#include "ui/exception_handler.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

class WindowEditorsTest : public apptest::AppTest {
protected:
    // Rows for the windows to show, so that their editors have a record.
    void seed() override
    {
        for (const auto& [goods, category] : {std::pair{"P1", 1}, std::pair{"B1", 2}, std::pair{"C1", 3}})
            db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES (?, ?, ?, 5)",
                         {goods, goods, category});
        db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('000001', '远航')");
        db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('000001', '蓝川')");
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('P1', 'C1', 2)");
        db().execute("INSERT INTO caigou_wuliao (ourserial, goodsnum) VALUES ('P1', 3)");
        db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('000001', 'P1', 4)");
    }

    // A document with one line (of goods P1) in the tables of a document
    // window, once per table.
    void seedDocument(const lc::DocumentDescriptor& d)
    {
        const lc::DocumentTables& t = d.tables;
        if (!m_seeded.contains(t.headerTable))
            db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('000001')").arg(t.headerTable, t.numberColumn));
        if (!m_seeded.contains(t.lineTable))
            db().execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('000001', 'P1')")
                             .arg(t.lineTable, t.lineNumberColumn, t.lineGoodsColumn));
        m_seeded << t.headerTable << t.lineTable;
    }
    QSet<QString> m_seeded;

    // Whether a message reads as Chinese: each of its lines has Chinese
    // characters and no English words (the typed text quoted in it aside).
    static bool chinese(const QString& message)
    {
        static const QRegularExpression quoted(QStringLiteral("“[^”]*”"));
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        for (QString line : message.split(QLatin1Char('\n'))) {
            line.remove(quoted);
            if (!line.contains(han) || line.contains(word))
                return false;
        }
        return true;
    }

    // The editors a user can type into: visible, enabled, writable line
    // edits (those inside a spin box or a combo box belong to those).
    static QList<QLineEdit*> editors(QWidget* window)
    {
        QList<QLineEdit*> out;
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly())
                continue;
            if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
                continue;
            out << e;
        }
        return out;
    }

    // Types each text into each editor, leaves it with Tab, and posts the
    // record as a move of the cursor does; then gives the edit up.
    void walk(QWidget* window, const QString& where)
    {
        const QString longText = QString(300, QLatin1Char('x'));
        for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1e400"), longText}) {
            for (const QPointer<QLineEdit> e : editors(window)) {
                if (!e || !e->isVisible() || !e->isEnabled() || e->isReadOnly())
                    continue;
                SCOPED_TRACE((where + " " + e->objectName() + " " + typed.left(8)).toStdString());
                dialogs->clearShown();
                e->setFocus(Qt::OtherFocusReason);
                e->selectAll();
                QTest::keyClicks(e, typed);
                if (e)
                    QTest::keyClick(e, Qt::Key_Tab);
                auto* bound = qobject_cast<lc::DbEdit*>(e.data());
                lc::Dataset* ds = bound ? bound->dataset() : nullptr;
                if (ds && ds->isEditing()) {
                    lc::guard([ds] { ds->post(); });
                    if (ds->isEditing())
                        lc::guard([ds] { ds->cancel(); });
                }
                const QStringList shown = dialogs->texts();
                EXPECT_LE(shown.size(), 1) << shown.join(" | ").toStdString();
                for (const QString& m : shown)
                    EXPECT_TRUE(chinese(m)) << m.toStdString();
            }
        }
        dialogs->clearShown();
    }
};

TEST_F(WindowEditorsTest, EveryMessageOfEveryEditorIsChineseAndShownOnce)
{
    lc::app::registerProgramWindows();
    const QStringList windows = lc::app::registeredWindows();
    ASSERT_FALSE(windows.isEmpty());
    QWidget owner;
    int walked = 0;
    for (const QString& cls : windows) {
        SCOPED_TRACE(cls.toStdString());
        // A document window is opened once to learn its tables.
        dialogs->answerModal([&](QWidget* w) {
            if (auto* doc = qobject_cast<lc::DocumentWindow*>(w))
                seedDocument(doc->descriptor());
            return int(lc::ModalCancel);
        });
        lc::app::openModal(cls, &owner);
        dialogs->answerModal([&](QWidget* w) {
            QApplication::setActiveWindow(w);
            (void)QTest::qWaitForWindowActive(w);
            walk(w, cls + " list");
            ++walked;
            // A document window shows the editors of a line once a document
            // is open: its first listed one.
            if (auto* doc = qobject_cast<lc::DocumentWindow*>(w)) {
                if (lc::guard([doc] { doc->DBGrid1DblClick(); }))
                    walk(w, cls + " document");
            }
            dialogs->clearShown();
            return int(lc::ModalCancel);
        });
        lc::app::openModal(cls, &owner);
        EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join(" | ").toStdString();
    }
    EXPECT_EQ(walked, windows.size());
}

} // namespace

// Dialog services and the exception handler.
#include "data/errors.h"
#include "ui/button_keys.h"
#include "temporary_home.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui_test_util.h"
#include <QApplication>
#include <QCursor>
#include <QMap>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

using lc::MessageIcon;
using lc::ScriptedDialogs;

namespace {

// Scripted dialogs whose failures are collected instead of failing the test.
struct Collecting {
    QStringList failures;
    ScriptedDialogs d{[this](const QString& f) { failures << f; }};
};

} // namespace

TEST(UiScriptedDialogs, RecordsTextsAndAnswersFromQueues)
{
    auto d = uitest::scriptedDialogs();
    d->answerQuestion(true, QStringLiteral("您确定要删除吗？"));
    d->answerQuestion(false);
    d->answerInput(QStringLiteral("12"), QStringLiteral("数量"));
    d->cancelInput();
    d->cancelInput();
    d->answerFileName(QStringLiteral("/tmp/a.xlsx"));

    lc::Dialogs& dlg = lc::Dialogs::instance();
    ASSERT_EQ(&dlg, d.get());
    dlg.message(QStringLiteral("保存成功"));
    EXPECT_TRUE(dlg.question(QStringLiteral("您确定要删除吗？"), QStringLiteral("警告")));
    EXPECT_FALSE(dlg.question(QStringLiteral("要放弃吗？"), QStringLiteral("警告")));
    EXPECT_EQ(dlg.inputBox(QStringLiteral("请输入数量"), QStringLiteral("数量"), QStringLiteral("0")), "12");
    // Cancel: inputBox gives the default, inputQuery tells it apart.
    EXPECT_EQ(dlg.inputBox(QStringLiteral("请输入单价"), QStringLiteral("单价"), QStringLiteral("0.00")), "0.00");
    EXPECT_FALSE(dlg.inputQuery(QStringLiteral("请输入单价"), QStringLiteral("单价"), QStringLiteral("5")).has_value());
    EXPECT_EQ(dlg.saveFileName(QStringLiteral("另存为"), QStringLiteral("*.xlsx")), "/tmp/a.xlsx");

    EXPECT_EQ(d->messages(), QStringList{QStringLiteral("保存成功")});
    EXPECT_EQ(d->texts(), (QStringList{"保存成功", "您确定要删除吗？", "要放弃吗？", "数量", "单价", "单价"}));
    ASSERT_EQ(d->shown().size(), 7);
    EXPECT_EQ(d->shown()[0].caption, lc::Dialogs::applicationTitle());   // default caption
    EXPECT_EQ(d->shown()[1].caption, "警告");
    EXPECT_EQ(d->shown()[1].icon, MessageIcon::Question);
    EXPECT_TRUE(d->allAnswered());
    EXPECT_TRUE(d->failures().isEmpty());
}

TEST(UiScriptedDialogs, UnansweredOrMismatchedCallsFailInsteadOfWaiting)
{
    Collecting c;
    EXPECT_THROW(c.d.question(QStringLiteral("要放弃吗？"), {}), lc::ScriptError);
    EXPECT_THROW(c.d.inputBox(QStringLiteral("请输入"), QStringLiteral("数量"), {}), lc::ScriptError);
    EXPECT_THROW(static_cast<lc::Dialogs&>(c.d).saveFileName(QString(), QString()), lc::ScriptError);
    QWidget w;
    EXPECT_THROW(c.d.execModal(&w), lc::ScriptError);
    c.d.answerQuestion(true, QStringLiteral("别的问题"));
    EXPECT_THROW(c.d.question(QStringLiteral("要放弃吗？"), {}), lc::ScriptError);
    EXPECT_EQ(c.failures.size(), 5);
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("要放弃吗？")));
    EXPECT_TRUE(c.failures[4].contains(QStringLiteral("别的问题")));

    // Inside a handler the failure is shown like any error and the program goes on.
    EXPECT_FALSE(lc::guard([&] { lc::Dialogs::instance().question(QStringLiteral("再问"), {}); }));
    EXPECT_EQ(c.failures.size(), 6);
    EXPECT_TRUE(c.d.lastMessage().contains(QStringLiteral("再问")));
}

TEST(UiScriptedDialogs, AnswersNeverUsedAreReportedAndPreviousInstanceComesBack)
{
    lc::Dialogs* before = &lc::Dialogs::instance();
    QStringList failures;
    {
        ScriptedDialogs d([&](const QString& f) { failures << f; });
        EXPECT_EQ(&lc::Dialogs::instance(), &d);
        d.answerQuestion(true, QStringLiteral("要删除吗？"));
        d.answerModal(1);
    }
    EXPECT_EQ(&lc::Dialogs::instance(), before);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("要删除吗？")));
}

TEST(UiScriptedDialogs, ModalWindowsGiveTheirResults)
{
    auto d = uitest::scriptedDialogs();
    QDialog ok;
    ok.setObjectName(QStringLiteral("frmPicker"));
    d->answerModal([](QWidget* w) {
        EXPECT_TRUE(w->isVisible());   // shown while the script drives it
        lc::closeModal(w, lc::ModalOk);
        return ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(d->execModal(&ok), lc::ModalOk);
    EXPECT_FALSE(ok.isVisible());

    // Closing without a result (reject, title bar) is Cancel.
    QDialog cancelled;
    d->answerModal([](QWidget* w) {
        static_cast<QDialog*>(w)->reject();
        return ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(d->execModal(&cancelled), lc::ModalCancel);

    // A plain widget shown modally sets its result with closeModal.
    QWidget plain;
    d->answerModal([](QWidget* w) {
        lc::closeModal(w, 1);
        return ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(d->execModal(&plain), 1);
    EXPECT_FALSE(plain.isVisible());

    // A fixed answer closes the window it gives.
    QDialog fixed;
    d->answerModal(lc::ModalCancel);
    EXPECT_EQ(d->execModal(&fixed), lc::ModalCancel);
    EXPECT_FALSE(fixed.isVisible());
    EXPECT_EQ(d->shown()[0].text, "frmPicker");
}

// A box or question shown while the program's connection has a transaction
// open fails the test (another desk would wait on it); it is not thrown, so
// the window goes on as the answer lets it. After the transaction it is fine.
class UiScriptedDialogsInTransaction : public lctest::SqliteTest {};

TEST_F(UiScriptedDialogsInTransaction, BoxShownWhileATransactionIsOpenFails)
{
    Collecting c;
    lc::Dialogs& dlg = c.d;
    c.d.answerQuestion(true);
    c.d.answerInput(QStringLiteral("3"));
    {
        lc::Transaction tx(db());
        dlg.message(QStringLiteral("保存失败"));
        EXPECT_TRUE(dlg.question(QStringLiteral("要放弃吗？"), {}));
        EXPECT_EQ(dlg.inputBox(QStringLiteral("数量"), QStringLiteral("数量"), {}), "3");
    }
    dlg.message(QStringLiteral("保存失败"));
    ASSERT_EQ(c.failures.size(), 3) << c.failures.join(" | ").toStdString();
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("保存失败")));
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("transaction")));
    EXPECT_TRUE(c.failures[1].contains(QStringLiteral("要放弃吗？")));
    EXPECT_EQ(c.d.messages().size(), 2);
}

TEST(UiQtDialogs, ChineseButtonsAndModalResults)
{
    lc::QtDialogs qt;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(qt.question(QStringLiteral("要放弃吗？"), QStringLiteral("警告")));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"否", "是"}));

    QTimer::singleShot(0, [&] {
        auto* in = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->okButtonText(), "确定");
        EXPECT_EQ(in->cancelButtonText(), "取消");
        in->reject();
    });
    EXPECT_EQ(qt.inputBox(QStringLiteral("请输入数量"), QStringLiteral("数量"), QStringLiteral("7")), "7");

    // A plain widget runs modally until it is closed with a result.
    QWidget w;
    QTimer::singleShot(0, [&] { lc::closeModal(&w, lc::ModalOk); });
    EXPECT_EQ(qt.execModal(&w), lc::ModalOk);
    QDialog dlg;
    QTimer::singleShot(0, [&] { dlg.reject(); });
    EXPECT_EQ(qt.execModal(&dlg), lc::ModalCancel);
}

TEST(UiQtDialogs, ShortMessageIsWideEnoughForItsCaption)
{
    lc::QtDialogs qt;
    const QString caption = QStringLiteral("岚川企业管理系统");
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(caption);
        box->button(QMessageBox::Ok)->click();
    });
    qt.message(QStringLiteral("提交成功"), caption, MessageIcon::None);
    EXPECT_GT(width, needed + 100);   // the caption and the title bar's buttons fit

    // An input box with a short prompt under a long caption: the same.
    const QString inputCaption = QStringLiteral("请输入单位[中文]      ");
    QTimer::singleShot(0, [&] {
        auto* in = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(in, nullptr);
        uitest::shot(in, QStringLiteral("input_box_unit"));
        width = in->width();
        needed = in->fontMetrics().horizontalAdvance(inputCaption);
        in->reject();
    });
    qt.inputBox(inputCaption, QStringLiteral("单位[中文]     "), QString());
    EXPECT_GT(width, needed + 100);
}

// The real box: what the user reads as its text, the engine's text in its
// details part, which is closed until asked for.
TEST(UiQtDialogs, EngineTextGoesIntoTheDetails)
{
    lc::QtDialogs qt;
    QString text, details;
    bool detailsShown = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        details = box->detailedText();
        auto* edit = box->findChild<QTextEdit*>();
        detailsShown = edit && edit->isVisible();
        box->button(QMessageBox::Ok)->click();
    });
    qt.message(QStringLiteral("与数据库的连接已断开，请重试。"), QStringLiteral("岚川企业管理系统"), MessageIcon::Error,
               QStringLiteral("FATAL:  terminating connection due to administrator command"));
    EXPECT_EQ(text, "与数据库的连接已断开，请重试。");
    EXPECT_EQ(details, "FATAL:  terminating connection due to administrator command");
    EXPECT_FALSE(detailsShown);
}

// Opened, the details part is wide enough for lines of about 60 characters:
// an engine's text wraps into a few readable lines, not a column of words.
TEST(UiQtDialogs, OpenedDetailsAreWideEnoughToRead)
{
    lc::QtDialogs qt;
    const QString engine = QStringLiteral(
        "ERROR:  duplicate key value violates unique constraint \"goodsdetail_ourserial_key\"\n"
        "DETAIL:  Key (ourserial)=(G-0001) already exists.");
    int editWidth = 0, needed = 0, boxWidth = 0;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click();   // "Show Details..."
        QApplication::processEvents();
        auto* edit = box->findChild<QTextEdit*>();
        ASSERT_NE(edit, nullptr);
        opened = edit->isVisible();
        uitest::shot(box, QStringLiteral("message_box_details"));
        editWidth = edit->viewport()->width();
        needed = edit->fontMetrics().averageCharWidth() * 60;
        boxWidth = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    qt.message(QStringLiteral("记录重复，没有保存。"), QStringLiteral("岚川企业管理系统"), MessageIcon::Error, engine);
    EXPECT_TRUE(opened);
    EXPECT_GE(editWidth, needed) << "box " << boxWidth;

    // Without details the box stays as narrow as its text.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxWidth = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    qt.message(QStringLiteral("保存成功"), QStringLiteral("岚川企业管理系统"), MessageIcon::None);
    EXPECT_LT(boxWidth, needed);
}

// The save dialog starts in the user's documents folder, or in the home
// folder where there is none.
TEST(UiQtDialogs, SaveDialogStartsInTheDocumentsFolder)
{
    const lctest::TemporaryHome home;
    lc::QtDialogs qt;
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments);
        const QString folder = withDocuments ? home.makeDocuments() : home.path();
        QString shownFolder;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            shownFolder = dlg->directory().absolutePath();
            dlg->reject();
        });
        EXPECT_EQ(qt.saveFileName(QStringLiteral("另存为"), QStringLiteral("Excel 文件 (*.xlsx)"), QStringLiteral("a.xlsx")),
                  QString());
        EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    }
}

// After 显示详情… is clicked (and again after 隐藏详情…), Enter closes the
// box with 确定: the details button does not take the default, also with
// the program's Enter-presses-the-focused-button keys installed.
TEST(UiQtDialogs, EnterClosesTheBoxAfterTheDetailsWereOpened)
{
    lc::installButtonKeys();
    auto uninstall = qScopeGuard([] { delete qApp->findChild<QObject*>(QStringLiteral("lcButtonKeys")); });
    lc::QtDialogs qt;
    for (const int toggles : {1, 2}) {
        SCOPED_TRACE(toggles);
        bool detailsShown = false, closedByEnter = false;
        QAbstractButton* ok = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ok = box->button(QMessageBox::Ok);
            QAbstractButton* details = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::ActionRole)
                    details = b;
            ASSERT_NE(details, nullptr);
            box->activateWindow();
            for (int i = 0; i < toggles; ++i)
                QTest::mouseClick(details, Qt::LeftButton);
            QApplication::processEvents();
            auto* edit = box->findChild<QTextEdit*>();
            detailsShown = edit && edit->isVisible();
            EXPECT_EQ(box->defaultButton(), ok);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
            closedByEnter = !box->isVisible();
            if (box->isVisible())
                ok->click();
        });
        qt.message(QStringLiteral("数据库操作没有完成。"), QStringLiteral("岚川企业管理系统"), MessageIcon::Error,
                   QStringLiteral("ERROR:  something the engine said"));
        EXPECT_EQ(detailsShown, toggles == 1);
        EXPECT_TRUE(closedByEnter);
    }
}

// The box a failure makes: the window's own text stays first for a refusal of
// the data (or a cause that is not the database); a failure of the database
// itself or its connection is said alone, since the input was not at fault.
// The engine's text is only ever in the details.
TEST(UiExceptionHandler, FailureTextDependsOnWhetherTheDataWasRefused)
{
    using Kind = lc::DatabaseError::Kind;
    const QString own = QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)");
    const QString engine = QStringLiteral("ERROR:  some engine text");
    const struct {
        const char* name;
        std::function<void()> fail;
        QString text, details;
    } cases[] = {
        {"connection lost", [&] { throw lc::DatabaseError(Kind::ConnectionLost, engine); },
         lc::DatabaseError::wording(Kind::ConnectionLost), engine},
        {"busy", [&] { throw lc::DatabaseError(Kind::Busy, engine); }, lc::DatabaseError::wording(Kind::Busy), engine},
        {"disk full", [&] { throw lc::DatabaseError(Kind::DiskFull, engine); },
         lc::DatabaseError::wording(Kind::DiskFull), engine},
        {"read-only", [&] { throw lc::DatabaseError(Kind::ReadOnly, engine); },
         lc::DatabaseError::wording(Kind::ReadOnly), engine},
        {"duplicate", [&] { throw lc::DatabaseError(Kind::Duplicate, engine); },
         own + "\n" + lc::DatabaseError::wording(Kind::Duplicate), engine},
        {"out of range", [&] { throw lc::DatabaseError(Kind::OutOfRange, engine); },
         own + "\n" + lc::DatabaseError::wording(Kind::OutOfRange), engine},
        {"another rule of the table", [&] { throw lc::DatabaseError(Kind::Other, engine); },
         own + "\n" + lc::DatabaseError::wording(Kind::Other), engine},
        {"changed by another user", [] { throw lc::ConflictError(); },
         own + "\n" + lc::ConflictError().message(), {}},
        {"not a number", [] { throw lc::DataError(QStringLiteral("“x”不是有效的数字")); },
         own + "\n" + "“x”不是有效的数字", {}},
    };
    auto d = uitest::scriptedDialogs();
    for (const auto& c : cases) {
        d->clearShown();
        try {
            c.fail();
        } catch (...) {
            lc::showCurrentFailure(own);
        }
        ASSERT_EQ(d->messages().size(), 1) << c.name;
        EXPECT_EQ(d->lastMessage(), c.text) << c.name;
        EXPECT_EQ(d->lastDetails(), c.details) << c.name;
        EXPECT_EQ(d->shown()[0].icon, MessageIcon::Error) << c.name;
    }
    // An escaped failure shows the same Chinese line, the engine's text in the details.
    d->clearShown();
    EXPECT_FALSE(lc::guard([&] { throw lc::DatabaseError(Kind::Busy, engine); }));
    EXPECT_EQ(d->lastMessage(), lc::DatabaseError::wording(Kind::Busy));
    EXPECT_EQ(d->lastDetails(), engine);
}

// Within one action each cause that is not the user's input is told once:
// a repeat is logged only, another cause is shown, and a save (a
// transaction) that fails is shown even after a box of its cause, so that it
// is never taken for one that went through. Refusals of the data are always
// shown; the next action tells again.
class UiExceptionHandlerPerAction : public lctest::SqliteTest {};

TEST_F(UiExceptionHandlerPerAction, EachCauseOnceASaveAlways)
{
    using Kind = lc::DatabaseError::Kind;
    auto d = uitest::scriptedDialogs();
    auto fail = [](Kind k) { lc::guard([k] { throw lc::DatabaseError(k, QStringLiteral("engine")); }); };
    auto save = [this](Kind k) {
        lc::guard([&] {
            lc::Transaction tx(db());
            throw lc::DatabaseError(k, QStringLiteral("engine"));
        });
    };
    auto w = [](Kind k) { return lc::DatabaseError::wording(k); };
    {
        const lc::UserAction action;
        fail(Kind::Busy);
        fail(Kind::Busy);
        save(Kind::DiskFull);
        fail(Kind::DiskFull);
        fail(Kind::Busy);
        fail(Kind::ConnectionLost);
        save(Kind::ConnectionLost);
        fail(Kind::ConnectionLost);
        fail(Kind::Duplicate);
        fail(Kind::Duplicate);
    }
    EXPECT_EQ(d->messages(), (QStringList{w(Kind::Busy), w(Kind::DiskFull), w(Kind::ConnectionLost),
                                          w(Kind::ConnectionLost), w(Kind::Duplicate), w(Kind::Duplicate)}));
    d->clearShown();
    fail(Kind::Busy);
    fail(Kind::Busy);
    EXPECT_EQ(d->messages(), (QStringList{w(Kind::Busy), w(Kind::Busy)}));
}

TEST(UiExceptionHandler, ShowsErrorsAndGoesOn)
{
    auto d = uitest::scriptedDialogs();
    EXPECT_TRUE(lc::guard([] {}));
    EXPECT_FALSE(lc::guard([] { throw lc::DataError(QStringLiteral("Field 'abc' not found")); }));
    EXPECT_FALSE(lc::guard([] { throw std::runtime_error("删除失败，请和管理员联系"); }));
    EXPECT_FALSE(lc::guard([] { throw lc::Abort(); }));   // silent
    EXPECT_EQ(d->messages(), (QStringList{"Field 'abc' not found", "删除失败，请和管理员联系"}));
    EXPECT_EQ(d->shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(d->shown()[0].caption, lc::Dialogs::applicationTitle());

    // Slots connected through connectGuarded get the signal's arguments and
    // their errors are shown.
    QLineEdit edit;
    QString seen;
    lc::connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&](const QString& t) {
        seen = t;
        throw lc::DataError(QStringLiteral("“x”不是有效的数字"));
    });
    QPushButton button;
    int clicks = 0;
    lc::connectGuarded(&button, &QPushButton::clicked, &button, [&] { ++clicks; });
    edit.setText(QStringLiteral("x"));
    button.click();
    EXPECT_EQ(seen, "x");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(d->lastMessage(), "“x”不是有效的数字");
}

namespace {

// Collects what is written to the log while it lives.
struct LogCapture {
    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };
    static inline QList<Entry>* entries = nullptr;
    QList<Entry> seen;
    QtMessageHandler previous;

    LogCapture()
    {
        entries = &seen;
        previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext& c, const QString& m) {
            entries->append({t, QString::fromUtf8(c.category), m});
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        entries = nullptr;
    }
};

} // namespace

// A handler connected through connectGuarded that calls another handler: the
// inner failure stops the outer one, the database's text is shown once and
// the cause is logged under lc.window with its type.
TEST(UiExceptionHandler, ConnectedHandlerFailureIsShownOnceAndLogged)
{
    auto d = uitest::scriptedDialogs();
    QPushButton button;
    bool outerFinished = false;
    auto inner = [] { throw lc::DataError(QStringLiteral("UNIQUE constraint failed: goods.ourserial")); };
    lc::connectGuarded(&button, &QPushButton::clicked, &button, [&] {
        inner();
        outerFinished = true;
    });

    LogCapture log;
    button.click();

    EXPECT_FALSE(outerFinished);
    EXPECT_EQ(d->messages(), QStringList{"UNIQUE constraint failed: goods.ourserial"});
    ASSERT_EQ(log.seen.size(), 1);
    EXPECT_EQ(log.seen[0].type, QtWarningMsg);
    EXPECT_EQ(log.seen[0].category, "lc.window");
    EXPECT_TRUE(log.seen[0].text.contains("lc::DataError")) << log.seen[0].text.toStdString();
    EXPECT_TRUE(log.seen[0].text.contains("UNIQUE constraint failed: goods.ourserial"));

    // Any other exception is logged with its own type; a silent stop shows
    // nothing and is no warning.
    log.seen.clear();
    d->clearShown();
    EXPECT_FALSE(lc::guard([] { throw std::out_of_range("index 7"); }));
    EXPECT_FALSE(lc::guard([] { throw lc::Abort(); }));
    EXPECT_EQ(d->messages(), QStringList{"index 7"});
    ASSERT_GE(log.seen.size(), 1);
    EXPECT_EQ(log.seen[0].category, "lc.window");
    EXPECT_TRUE(log.seen[0].text.contains("std::out_of_range: index 7")) << log.seen[0].text.toStdString();
    for (const auto& e : log.seen.mid(1))
        EXPECT_NE(e.type, QtWarningMsg);
}

namespace {

// The pointer on show: the override cursor's shape, or none.
std::optional<Qt::CursorShape> pointer()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? std::optional(c->shape()) : std::nullopt;
}

} // namespace

// A handler runs under the wait pointer; a handler it runs keeps it on to
// the end of the outer one; a box shown through the dialogs (a question, a
// modal window, the box of a failure) has the normal pointer while it waits,
// a handler inside a modal window has the wait pointer again, and the
// handler has it back once the box is answered. After the handler, failed or
// not, the pointer is normal. The scripted dialogs themselves report a box
// shown under the wait pointer.
TEST(UiWaitPointer, HandlersWorkUnderItAndBoxesWaitWithoutIt)
{
    auto d = uitest::scriptedDialogs();
    QMap<QString, std::optional<Qt::CursorShape>> seen;
    QPushButton inner, outer, inModal;
    lc::connectGuarded(&inner, &QPushButton::clicked, &inner, [&] { seen["inner"] = pointer(); });
    lc::connectGuarded(&inModal, &QPushButton::clicked, &inModal, [&] { seen["in a modal window"] = pointer(); });
    bool fail = false;
    lc::connectGuarded(&outer, &QPushButton::clicked, &outer, [&] {
        seen["start"] = pointer();
        inner.click();
        seen["after the inner handler"] = pointer();
        lc::Dialogs::instance().question(QStringLiteral("继续吗？"), {});
        seen["after the question"] = pointer();
        QWidget window;
        lc::Dialogs::instance().execModal(&window);
        seen["after the modal window"] = pointer();
        if (fail)
            throw lc::DataError(QStringLiteral("保存失败"));
    });
    d->answerModal([&](QWidget*) {
        seen["modal window"] = pointer();
        inModal.click();
        return int(lc::ModalOk);
    });
    d->answerQuestion(true);
    ASSERT_FALSE(pointer());
    outer.click();
    EXPECT_FALSE(pointer());
    const QMap<QString, std::optional<Qt::CursorShape>> expected = {
        {"start", Qt::WaitCursor},
        {"inner", Qt::WaitCursor},
        {"after the inner handler", Qt::WaitCursor},
        {"after the question", Qt::WaitCursor},
        {"modal window", std::nullopt},
        {"in a modal window", Qt::WaitCursor},
        {"after the modal window", Qt::WaitCursor},
    };
    EXPECT_EQ(seen, expected);

    // Failed: the failure's box has the normal pointer (else the scripted
    // dialogs report it), and so has the program afterwards.
    fail = true;
    d->answerQuestion(true);
    d->answerModal(lc::ModalOk);
    outer.click();
    EXPECT_EQ(d->lastMessage(), "保存失败");
    EXPECT_FALSE(pointer());

    // A box shown under a pointer the dialogs did not set is reported.
    Collecting c;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    c.d.message(QStringLiteral("完成"), {}, MessageIcon::None);
    QGuiApplication::restoreOverrideCursor();
    ASSERT_EQ(c.failures.size(), 1);
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("wait pointer")));
}

// The real boxes take the wait pointer away while they are up, and give it
// back to the handler after.
TEST(UiWaitPointer, RealBoxesShowTheNormalPointer)
{
    lc::QtDialogs qt;
    std::optional<Qt::CursorShape> whileUp = Qt::ArrowCursor, after;
    lc::guard([&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            whileUp = pointer();
            box->button(QMessageBox::Ok)->click();
        });
        qt.message(QStringLiteral("完成"), {}, MessageIcon::None);
        after = pointer();
    });
    EXPECT_EQ(whileUp, std::nullopt);
    EXPECT_EQ(after, Qt::WaitCursor);
    EXPECT_FALSE(pointer());
}

#pragma once
// Dialog services: every message box, question, input box, save-file dialog
// and modal window of the program goes through the one process-wide
// `Dialogs` instance. The default shows real Qt dialogs with Chinese button
// texts; tests install a `ScriptedDialogs` that records every text and answers
// from queues. No window calls QMessageBox or QDialog::exec directly.
// While a box is up, the wait pointer of the handler that shows it gives way
// to the normal pointer (wait_pointer.h).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

class QDialog;
class QWidget;

namespace lc {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Modal results, as windows hand them back: 1 means OK, 2 cancel. A window
// that is closed without setting a result (title-bar close, Esc) gives Cancel.
enum ModalResult : int { ModalNone = 0, ModalOk = 1, ModalCancel = 2 };

// Ends a modal window with `result`. For a QDialog this is done(result);
// for another widget the result is kept on the widget and it is closed.
void closeModal(QWidget* window, int result);
// The result a window was closed with (ModalCancel when none was set).
int modalResultOf(const QWidget* window);

// The folder a file the user writes (an export, a print to a file) is
// proposed in: the user's documents folder, or the home folder where there
// is none.
QString exportFolder();

class Dialogs {
public:
    Dialogs() = default;
    virtual ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // The instance in use: the one installed last, else the default Qt one.
    static Dialogs& instance();
    // Makes `d` the process-wide instance (nullptr: back to the default) and
    // returns the one it replaces. The caller keeps ownership.
    static Dialogs* install(Dialogs* d);

    // The caption used when none is given: the title set for the program,
    // else the application's display name.
    static QString applicationTitle();
    static void setApplicationTitle(const QString& title);

    // One-button message box ("确定"). `details` (the engine's own text of
    // a failure) goes into the box's details part, closed until asked for;
    // `text` is what the user reads.
    virtual void message(const QString& text, const QString& caption = {},
                         MessageIcon icon = MessageIcon::None, const QString& details = {}) = 0;

    // Yes/No question with the question icon ("是"/"否"); true for Yes.
    virtual bool question(const QString& text, const QString& caption = {}) = 0;

    // Input box with "确定"/"取消": returns the typed text, or nullopt on
    // Cancel. `value` is the text the box starts with.
    virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                              const QString& value) = 0;
    // Input box whose Cancel gives the default text back.
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText);

    // Save-file dialog, starting in exportFolder(); "" when cancelled.
    // `filter` like "Excel 文件 (*.xlsx)".
    virtual QString saveFileName(const QString& caption, const QString& filter,
                                 const QString& defaultName = {}) = 0;
    // Open-file dialog for an existing file; "" when cancelled. `filter` like
    // "图片 (*.jpg *.png)".
    virtual QString openFileName(const QString& caption, const QString& filter) = 0;

    // Shows `window` modally and returns its modal result (see ModalResult).
    // What the user does in it are actions of their own (UserAction::Apart).
    // A QDialog runs exec(); its done(0)/reject() counts as ModalCancel.
    // Another widget is shown application-modal until it closes; it sets its
    // result with closeModal().
    virtual int execModal(QWidget* window) = 0;
};

// The default: real Qt dialogs.
class QtDialogs : public Dialogs {
public:
    void message(const QString& text, const QString& caption, MessageIcon icon,
                 const QString& details = {}) override;
    bool question(const QString& text, const QString& caption) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override;
    QString saveFileName(const QString& caption, const QString& filter,
                         const QString& defaultName) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    int execModal(QWidget* window) override;
};

// Thrown by ScriptedDialogs for a call that has no answer queued (or whose
// expected text does not match), so a test never waits on a dialog.
class ScriptError : public std::logic_error {
public:
    explicit ScriptError(const QString& m) : std::logic_error(m.toStdString()) {}
};

// Dialogs for tests. Installs itself on construction and puts the previous
// instance back on destruction. Every message, question and input box is
// recorded (caption + text); questions, input boxes, file names and modal
// windows are answered from queues, in order, one queue per kind.
//
// A call with no answer queued, or whose text differs from the one the
// answer expects, is a failure: it is passed to the failure hook (tests pass
// one that calls ADD_FAILURE) and a ScriptError is thrown, which the
// exception handler of the window then shows as a message and goes on.
// Answers still queued when the object is destroyed are reported as failures
// too. Without a hook, failures end the process (qFatal) when the object is
// destroyed, so that no test passes over them.
//
// A message, question, input box or file dialog shown while the program's
// connection (Database::instance()) has a transaction open is a failure as
// well (another desk would wait on the transaction while the box is up), and
// so is one shown under a wait pointer (the user would think the program
// still at work); it is reported through the hook but not thrown, so the
// window goes on as the user's answer would let it.
//
// Like the real boxes, each call takes the handler's wait pointer away while
// it is up (see wait_pointer.h).
//
//     lc::ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
//     dialogs.answerQuestion(true, "您确定要删除吗？");
//     QTest::mouseClick(window.findChild<QWidget*>("s_shanchu"), Qt::LeftButton);
//     EXPECT_EQ(dialogs.lastMessage(), "删除成功");
class ScriptedDialogs : public Dialogs {
public:
    using FailureHook = std::function<void(const QString& failure)>;
    // A callback that drives a modal window (it is shown, not modal, while
    // the callback runs) and returns the window's modal result. Return
    // UseWindowResult to take the result the window set itself
    // (closeModal / QDialog::done).
    using ModalScript = std::function<int(QWidget* window)>;
    static constexpr int UseWindowResult = -1;

    struct Shown {
        enum Kind { Message, Question, Input, SaveFile, Modal, OpenFile } kind;
        QString caption;
        QString text;          // the message, question or prompt; a modal window's objectName
        MessageIcon icon = MessageIcon::None;
        QString details;       // a message's details part (the engine's text)
        QString proposed;      // the file name a save dialog proposed
    };

    explicit ScriptedDialogs(FailureHook onFailure = {});
    ~ScriptedDialogs() override;

    // ---- answers (an empty `expect` accepts any text) ----
    void answerQuestion(bool yes, const QString& expectText = {});
    void answerInput(const QString& text, const QString& expectPrompt = {});
    void cancelInput(const QString& expectPrompt = {});
    void answerFileName(const QString& fileName);      // "" = the user cancelled (save and open dialogs)
    void answerModal(int result);
    void answerModal(ModalScript script);

    // ---- what was shown ----
    const QList<Shown>& shown() const { return m_shown; }
    // The texts of messages only, in order.
    QStringList messages() const;
    // The texts of every message, question and input box, in order.
    QStringList texts() const;
    // The last message's text ("" when none).
    QString lastMessage() const;
    // The last message's details part ("" when none).
    QString lastDetails() const;
    void clearShown() { m_shown.clear(); }
    // Failures seen so far (unanswered calls, mismatched texts).
    const QStringList& failures() const { return m_failures; }
    // True when every queued answer was used.
    bool allAnswered() const;

    // ---- Dialogs ----
    void message(const QString& text, const QString& caption, MessageIcon icon,
                 const QString& details = {}) override;
    bool question(const QString& text, const QString& caption) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override;
    QString saveFileName(const QString& caption, const QString& filter,
                         const QString& defaultName) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    int execModal(QWidget* window) override;

private:
    struct Expect {
        QVariant answer;           // bool for questions, QString or null for inputs
        QString text;
    };
    [[noreturn]] void fail(const QString& what);
    // Records a failure without throwing it.
    void report(const QString& what);
    // Reports `shown` when a transaction is open on the program's connection
    // or the wait pointer is on show.
    void checkShown(const Shown& shown);

    FailureHook m_onFailure;
    Dialogs* m_previous = nullptr;
    QList<Shown> m_shown;
    QStringList m_failures;
    std::deque<Expect> m_questions;
    std::deque<Expect> m_inputs;
    std::deque<QString> m_files;
    std::deque<ModalScript> m_modals;
};

} // namespace lc

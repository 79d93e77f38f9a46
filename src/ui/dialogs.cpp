/*
 * Puts every dialog the program shows behind one replaceable object: Dialogs::instance() returns
 * the Dialogs installed last with install(), or a static QtDialogs when none is. QtDialogs shows
 * Qt's message, question, input and file boxes with Chinese button texts, and runs any widget as
 * an application-modal window whose result closeModal sets and modalResultOf reads.
 * ScriptedDialogs installs itself for its lifetime, records each box it is asked to show, answers
 * from queues filled beforehand in first-in first-out order, and reports any unexpected,
 * mismatched or unused answer. Each box is shown under a WaitPointer::Pause.
 */
#include "ui/dialogs.h"
#include "data/database.h"
#include "ui/wait_pointer.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>
#include <algorithm>

namespace lc {

namespace {

// The installed Dialogs; null makes instance() fall back to its own QtDialogs. Only install() and
// the Dialogs destructor change it.
Dialogs* g_current = nullptr;

// Dynamic property under which closeModal stores the result of a window that is not a QDialog;
// both execModal versions clear it before a run.
const char* const kResultProperty = "lc_modalResult";

// Prefers the active modal widget, so a box opened from a modal window stacks above it; otherwise
// the active window, which may be null.
QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? Dialogs::applicationTitle() : caption;
}

// Ends the local event loop of a modal non-dialog window when it hides.
class ModalWatcher : public QObject {
public:
    ModalWatcher(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Any hide of the window ends the loop; returning false lets the window still handle the
        // event itself.
        if (e->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

} // namespace

// A QDialog keeps its result itself and done() ends its exec(); any other window gets the result
// as a property and is closed, which hides it and so ends execModal's local loop. A null window is
// ignored.
void closeModal(QWidget* window, int result)
{
    if (!window)
        return;
    if (auto* dlg = qobject_cast<QDialog*>(window)) {
        dlg->done(result);
        return;
    }
    window->setProperty(kResultProperty, result);
    window->close();
}

// A missing window, an unset result or ModalNone all read as ModalCancel, so a non-dialog window
// closed from its title bar counts as cancelled.
int modalResultOf(const QWidget* window)
{
    if (!window)
        return ModalCancel;
    if (auto* dlg = qobject_cast<const QDialog*>(window))
        return dlg->result() == ModalNone ? int(ModalCancel) : dlg->result();
    const QVariant v = window->property(kResultProperty);
    return v.isValid() && v.toInt() != ModalNone ? v.toInt() : int(ModalCancel);
}

// The documents folder is used only when the platform names one that exists; otherwise the home
// folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// ---------------------------------------------------------------- Dialogs

Dialogs::~Dialogs()
{
    // A destroyed Dialogs must not stay installed, or instance() would hand out a dangling
    // reference.
    if (g_current == this)
        g_current = nullptr;
}

Dialogs& Dialogs::instance()
{
    // Built on first use and kept to program end; returned whenever nothing is installed.
    static QtDialogs standard;
    return g_current ? *g_current : standard;
}

// Passing null restores the QtDialogs default; the previous object is returned so the caller can
// put it back, as ScriptedDialogs does.
Dialogs* Dialogs::install(Dialogs* d)
{
    Dialogs* previous = g_current;
    g_current = d;
    return previous;
}

namespace {
QString& programTitle()
{
    static QString title;
    return title;
}
} // namespace

void Dialogs::setApplicationTitle(const QString& title)
{
    programTitle() = title;
}

// Precedence: a title set with setApplicationTitle, then the application's display name, then its
// plain name.
QString Dialogs::applicationTitle()
{
    if (!programTitle().isEmpty())
        return programTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QString Dialogs::inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    // A cancelled box also returns defaultText, so a caller cannot tell cancel from accepting the
    // default; inputQuery tells them apart.
    return inputQuery(caption, prompt, defaultText).value_or(defaultText);
}

// ---------------------------------------------------------------- QtDialogs

namespace {

// The width a dialog needs for its caption and the title bar's buttons.
int captionWidth(const QWidget& dialog)
{
    return dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 140;
}

// The width of the details part that holds lines of 60 characters of its
// font: an engine's text then wraps into a few readable lines instead of a
// column of words. 0 when the box has no details.
int detailsWidth(const QMessageBox& box)
{
    // Without the details view or without details text the box needs no extra width.
    const auto* edit = box.findChild<QTextEdit*>();
    if (!edit || box.detailedText().isEmpty())
        return 0;
    // Example with an average character width of 7, a frame of 1, a scroll bar of 16 and a
    // document margin of 4: 7*60 + 2 + 16 + 8 = 446 pixels.
    return QFontMetrics(edit->font()).averageCharWidth() * 60 + 2 * edit->frameWidth()
        + edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit)
        + 2 * qCeil(edit->document()->documentMargin());
}

// A message box is as wide as its text; a short text ("提交成功") would cut
// the caption in the title bar, and its details part would wrap the
// engine's text word by word. A spacer in the box's grid keeps it wide
// enough for the caption and the title bar's buttons, and for the details.
void fitWidth(QMessageBox& box)
{
    // The spacer needs the grid layout QMessageBox builds; with any other layout the box keeps its
    // own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = std::max(captionWidth(box), detailsWidth(box));
    // A new last row spanning all columns with zero fixed height; the Minimum horizontal policy
    // makes the width a lower bound for the whole grid.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

void QtDialogs::message(const QString& text, const QString& caption, MessageIcon icon, const QString& details)
{
    const WaitPointer::Pause pause;
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Warning: qicon = QMessageBox::Warning; break;
    case MessageIcon::Error: qicon = QMessageBox::Critical; break;
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox box(qicon, captionOr(caption), text, QMessageBox::Ok, dialogParent());
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    box.setDefaultButton(QMessageBox::Ok);
    // The details part stays closed until the user asks for it (its button
    // is named by Qt's Chinese translation, which the program loads).
    // Opening or closing it leaves the focus, and Enter, on 确定: Enter
    // closes the box, it does not open and close the details.
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // QMessageBox gives its details toggle the ActionRole, so only that button is changed
        // here.
        for (QAbstractButton* b : box.buttons()) {
            if (box.buttonRole(b) != QMessageBox::ActionRole)
                continue;
            // Without auto-default the toggle does not become the Enter button when it takes
            // focus.
            if (auto* pb = qobject_cast<QPushButton*>(b))
                pb->setAutoDefault(false);
            QObject::connect(b, &QAbstractButton::clicked, ok, [ok] { ok->setFocus(); });
        }
    }
    // Must follow setDetailedText, since detailsWidth measures the details view that call creates.
    fitWidth(box);
    box.exec();
}

bool QtDialogs::question(const QString& text, const QString& caption)
{
    const WaitPointer::Pause pause;
    QMessageBox box(QMessageBox::Question, captionOr(caption), text,
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Enter answers yes, while Escape or closing the box answers no, so only an explicit yes
    // returns true.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    fitWidth(box);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputQuery(const QString& caption, const QString& prompt,
                                             const QString& value)
{
    const WaitPointer::Pause pause;
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(captionOr(caption));
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    // An input box is as narrow as its prompt; its caption would be cut. The
    // box's layout sets its size from its contents: the prompt is made wide
    // enough.
    if (auto* label = dlg.findChild<QLabel*>())
        label->setMinimumWidth(captionWidth(dlg));
    // nullopt on cancel keeps an accepted empty text distinguishable from a cancel.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString QtDialogs::saveFileName(const QString& caption, const QString& filter,
                                const QString& defaultName)
{
    const WaitPointer::Pause pause;
    // The suggested name is joined to the export folder, so "report.xls" starts in that folder; an
    // absolute defaultName replaces the folder.
    const QDir start(exportFolder());
    QFileDialog dlg(dialogParent(), caption.isEmpty() ? QStringLiteral("另存为") : caption,
                    start.filePath(defaultName), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog is used because the label texts set below apply only to it.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // An empty string tells the caller the user cancelled or chose nothing.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter)
{
    const WaitPointer::Pause pause;
    QFileDialog dlg(dialogParent(), caption.isEmpty() ? QStringLiteral("打开") : caption, QString(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

int QtDialogs::execModal(QWidget* window)
{
    const WaitPointer::Pause pause;
    const UserAction::Apart apart;
    if (!window)
        return ModalCancel;
    if (auto* dlg = qobject_cast<QDialog*>(window)) {
        // Cleared first so an earlier result of the same dialog is not returned; a run that leaves
        // ModalNone reads as cancel.
        dlg->setResult(ModalNone);
        const int r = dlg->exec();
        return r == ModalNone ? int(ModalCancel) : r;
    }
    // Clears a result left by an earlier run, so only a closeModal during this run counts.
    window->setProperty(kResultProperty, QVariant());
    // A child widget is made a top-level window first, so show() opens it as its own modal window.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    window->setWindowModality(Qt::ApplicationModal);
    // The loop also ends if the window is deleted while shown; the guard tells that case apart
    // afterwards.
    QPointer<QWidget> guardPtr(window);
    QEventLoop loop;
    ModalWatcher watcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // Blocks here, processing events, until the window hides or is destroyed.
    loop.exec(QEventLoop::DialogExec);
    if (!guardPtr)
        return ModalCancel;
    // The window outlives the watcher, which goes out of scope at return.
    window->removeEventFilter(&watcher);
    return modalResultOf(window);
}

// ---------------------------------------------------------------- ScriptedDialogs

ScriptedDialogs::ScriptedDialogs(FailureHook onFailure) : m_onFailure(std::move(onFailure))
{
    // The previous Dialogs is kept so the destructor can restore it.
    m_previous = Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Every queued answer that no box consumed counts as a failure of the script.
    QStringList left;
    for (const Expect& q : m_questions)
        left << QStringLiteral("question \"%1\"").arg(q.text);
    for (const Expect& i : m_inputs)
        left << QStringLiteral("input \"%1\"").arg(i.text);
    for (const QString& f : m_files)
        left << QStringLiteral("file name \"%1\"").arg(f);
    if (!m_modals.empty())
        left << QStringLiteral("%1 modal window(s)").arg(m_modals.size());
    if (!left.isEmpty()) {
        const QString what = QStringLiteral("answers never asked for: ") + left.join(QStringLiteral(", "));
        m_failures << what;
        if (m_onFailure)
            m_onFailure(what);
    }
    // Restores the previous Dialogs only if this object is still the installed one.
    if (g_current == this)
        Dialogs::install(m_previous);
    // Without a hook nothing else would report the failures: end loudly
    // rather than let a test pass.
    if (!m_onFailure && !m_failures.isEmpty())
        qFatal("ScriptedDialogs: %s", qPrintable(m_failures.join(QStringLiteral("; "))));
}

void ScriptedDialogs::fail(const QString& what)
{
    report(what);
    // Recorded before throwing, so the failure still counts when the code under test catches the
    // exception.
    throw ScriptError(what);
}

// Records without throwing, for checks that should not stop the code under test.
void ScriptedDialogs::report(const QString& what)
{
    m_failures << what;
    if (m_onFailure)
        m_onFailure(what);
    else
        qCritical("ScriptedDialogs: %s", qPrintable(what));
}

void ScriptedDialogs::checkShown(const Shown& shown)
{
    // Indexed by the shown kind, so this order must match Shown's enumerators.
    static const char* const kinds[] = {"message", "question", "input box", "save dialog", "modal window",
                                        "open dialog"};
    // A box shown inside a transaction or under the override cursor is recorded as a failure, yet
    // still gets its answer.
    if (Database::instance().inTransaction())
        report(QStringLiteral("%1 \"%2\" shown while a transaction is open")
                   .arg(QLatin1String(kinds[shown.kind]), shown.text));
    if (QGuiApplication::overrideCursor())
        report(QStringLiteral("%1 \"%2\" shown under the wait pointer")
                   .arg(QLatin1String(kinds[shown.kind]), shown.text));
}

void ScriptedDialogs::answerQuestion(bool yes, const QString& expectText)
{
    // An empty expectText accepts whatever question comes next.
    m_questions.push_back({yes, expectText});
}

void ScriptedDialogs::answerInput(const QString& text, const QString& expectPrompt)
{
    m_inputs.push_back({text, expectPrompt});
}

void ScriptedDialogs::cancelInput(const QString& expectPrompt)
{
    // An invalid answer, which inputQuery returns as a cancel.
    m_inputs.push_back({QVariant(), expectPrompt});
}

void ScriptedDialogs::answerFileName(const QString& fileName)
{
    m_files.push_back(fileName);
}

void ScriptedDialogs::answerModal(int result)
{
    // Answers the next modal window with a fixed result without touching the window.
    m_modals.push_back([result](QWidget*) { return result; });
}

void ScriptedDialogs::answerModal(ModalScript script)
{
    m_modals.push_back(std::move(script));
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Message)
            out << s.text;
    return out;
}

// Message, question and input texts in the order shown (for input boxes, the prompt); file dialogs
// and modal windows are left out.
QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Message || s.kind == Shown::Question || s.kind == Shown::Input)
            out << s.text;
    return out;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

bool ScriptedDialogs::allAnswered() const
{
    // True once every queued answer was used; messages need none.
    return m_questions.empty() && m_inputs.empty() && m_files.empty() && m_modals.empty();
}

QString ScriptedDialogs::lastDetails() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
        if (it->kind == Shown::Message)
            return it->details;
    }
    return {};
}

void ScriptedDialogs::message(const QString& text, const QString& caption, MessageIcon icon, const QString& details)
{
    const WaitPointer::Pause pause;
    // Messages take no queued answer, so they are only recorded and checked.
    m_shown.push_back({Shown::Message, captionOr(caption), text, icon, details});
    checkShown(m_shown.back());
}

bool ScriptedDialogs::question(const QString& text, const QString& caption)
{
    const WaitPointer::Pause pause;
    m_shown.push_back({Shown::Question, captionOr(caption), text, MessageIcon::Question, {}});
    checkShown(m_shown.back());
    // fail() throws, so an unanswered or mismatched question ends the call; a mismatched answer
    // has already been taken off the queue.
    if (m_questions.empty())
        fail(QStringLiteral("unanswered question \"%1\" (%2)").arg(text, captionOr(caption)));
    Expect e = m_questions.front();
    m_questions.pop_front();
    if (!e.text.isEmpty() && e.text != text)
        fail(QStringLiteral("question \"%1\" asked where \"%2\" was expected").arg(text, e.text));
    // Example: answerQuestion(false, "") makes the next question, whatever its text, return false.
    return e.answer.toBool();
}

std::optional<QString> ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt,
                                                   const QString& value)
{
    const WaitPointer::Pause pause;
    m_shown.push_back({Shown::Input, captionOr(caption), prompt, MessageIcon::None, {}});
    checkShown(m_shown.back());
    if (m_inputs.empty())
        fail(QStringLiteral("unanswered input box \"%1\" (%2), default \"%3\"")
                 .arg(prompt, captionOr(caption), value));
    Expect e = m_inputs.front();
    m_inputs.pop_front();
    if (!e.text.isEmpty() && e.text != prompt)
        fail(QStringLiteral("input box \"%1\" shown where \"%2\" was expected").arg(prompt, e.text));
    if (e.answer.isNull())
        return std::nullopt;
    return e.answer.toString();
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString& filter,
                                      const QString& defaultName)
{
    const WaitPointer::Pause pause;
    // The caption is recorded as given, without the title fallback that messages and questions
    // get.
    m_shown.push_back({Shown::SaveFile, caption, filter, MessageIcon::None, {}, defaultName});
    checkShown(m_shown.back());
    if (m_files.empty())
        fail(QStringLiteral("unanswered save dialog \"%1\" (%2, default \"%3\")")
                 .arg(caption, filter, defaultName));
    // Save and open dialogs share one queue of file names; an empty name reads to the caller as a
    // cancel.
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString& filter)
{
    const WaitPointer::Pause pause;
    m_shown.push_back({Shown::OpenFile, caption, filter, MessageIcon::None, {}});
    checkShown(m_shown.back());
    if (m_files.empty())
        fail(QStringLiteral("unanswered open dialog \"%1\" (%2)").arg(caption, filter));
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

int ScriptedDialogs::execModal(QWidget* window)
{
    const WaitPointer::Pause pause;
    const UserAction::Apart apart;
    // The object name identifies the window in the record and in failure texts.
    const QString name = window ? window->objectName() : QString();
    m_shown.push_back({Shown::Modal, window ? window->windowTitle() : QString(), name, MessageIcon::None, {}});
    checkShown(m_shown.back());
    if (m_modals.empty())
        fail(QStringLiteral("unanswered modal window \"%1\"").arg(name));
    // The answer is consumed even for a null window, which then returns ModalCancel without
    // running the script.
    ModalScript script = std::move(m_modals.front());
    m_modals.pop_front();
    if (!window)
        return ModalCancel;
    // Cleared as in QtDialogs::execModal, so only a result the script sets counts.
    if (auto* dlg = qobject_cast<QDialog*>(window))
        dlg->setResult(ModalNone);
    else
        window->setProperty(kResultProperty, QVariant());
    QPointer<QWidget> alive(window);
    // Shown without modality or a local loop: the script runs synchronously against the visible
    // window.
    window->show();
    int r = script(window);
    // The script may delete the window; its own result then stands, and UseWindowResult falls back
    // to cancel.
    if (!alive)
        return r == UseWindowResult ? int(ModalCancel) : r;
    // A window the script left open is closed with the script's result, or as cancelled when the
    // script asked for the window's own result.
    if (window->isVisible())
        closeModal(window, r == UseWindowResult ? int(ModalCancel) : r);
    // Example: a script that calls closeModal(window, r), r not ModalNone, and returns
    // UseWindowResult yields r; one returning UseWindowResult without closing yields ModalCancel.
    if (r == UseWindowResult)
        r = alive ? modalResultOf(window) : int(ModalCancel);
    return r;
}

} // namespace lc

/*
 * Runs user management for the `staff` table, behind a super-user gate. openManagement builds the
 * window and calls FormShow, which loops on the Tfrmstaff1 password dialog and ends the program on
 * a cancel or too many wrong entries. Only after the gate passes is the window shown modally.
 * Inside it, Button1 (add) and Button3 (change) set m_mode, enable the input boxes and put `adot`
 * into append or edit. Button5 checks the input and writes it in one transaction, while
 * DataSource1StateChange keeps the submit button and the grid in step with `adot`'s editing state.
 */
#include "app/Staff.h"

#include "app/Staff1.h"
#include "app/password.h"
#include "app/program_end.h"
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/db_grid.h"
#include "app/main_parts.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The position of each name in this list is the number stored in user_Pri. ComboBox1 and the
// calculated rights column both read it by index, so reordering the list changes the meaning of
// every stored row.
const QStringList kRights = {QStringLiteral("全部权限"), QStringLiteral("生产厂长"), QStringLiteral("仓库管理"),
                             QStringLiteral("财务管理"), QStringLiteral("购销管理"), QStringLiteral("人事管理")};

} // namespace

Tfrmstaff::Tfrmstaff(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmstaff"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(600, 420);
    lc::app::centreOnScreenWhenFirstShown(this);   // on the desktop, not over the owner

    // The dataset reads the whole staff table; the grid sees it only through DataSource1.
    adot = new lc::QueryDataset(this);
    adot->setObjectName(QStringLiteral("adot"));
    adot->setSql(QStringLiteral("select * from staff"));
    DataSource1 = new lc::DataSource(adot, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    Label1 = new QLabel(QStringLiteral("欢迎您，在此系统中，"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("你具有最高权限。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1, Label2})
        l->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold; color: #1f3d66;"));

    DBGrid1 = new lc::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is for choosing a row only; every change goes through the boxes on the right and
    // Button5.
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DataSource1);
    // The list names each user's rights level; the stored number stays in user_Pri.
    adot->addCalculatedField(QStringLiteral("user_PriName"));
    // Runs for each row: a null user_Pri becomes -1. QList::value gives an empty string for -1 or
    // any out-of-range number, so such rows show a blank rights name. For example, 3 shows "财务管理".
    adot->onCalcFields = [](lc::Dataset& d) {
        const lc::Field* level = d.fieldByName(QStringLiteral("user_Pri"));
        const int i = level->isNull() ? -1 : level->asInteger();
        d.fieldByName(QStringLiteral("user_PriName"))->setValue(kRights.value(i));
    };
    // Only the name and the decoded rights are listed; the stored password is never shown.
    DBGrid1->setColumns({lc::DbGridColumn(QStringLiteral("user_Name"), QStringLiteral("用户名"), 150),
                         lc::DbGridColumn(QStringLiteral("user_PriName"), QStringLiteral("权限"), 90)});

    GroupBox1 = new QGroupBox(QStringLiteral("用 户"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(kRights);
    ComboBox1->setPlaceholderText(QStringLiteral("请选择用户权限"));
    ComboBox1->setCurrentIndex(-1);
    Button5 = new QPushButton(QStringLiteral("提 交"), GroupBox1);
    Button5->setObjectName(QStringLiteral("Button5"));
    auto* form = new QGridLayout(GroupBox1);
    form->addWidget(new QLabel(QStringLiteral("用户名"), GroupBox1), 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密  码"), GroupBox1), 1, 0);
    form->addWidget(Edit2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("权  限"), GroupBox1), 2, 0);
    form->addWidget(ComboBox1, 2, 1);
    form->addWidget(Button5, 3, 1, Qt::AlignRight);

    GroupBox2 = new QGroupBox(QStringLiteral("操 作"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Button1 = new QPushButton(QStringLiteral("添加用户"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("删除用户"), GroupBox2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("修改用户"), GroupBox2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("退出管理"), GroupBox2);
    Button4->setObjectName(QStringLiteral("Button4"));
    auto* ops = new QGridLayout(GroupBox2);
    ops->addWidget(Button1, 0, 0);
    ops->addWidget(Button3, 0, 1);
    ops->addWidget(Button2, 1, 0);
    ops->addWidget(Button4, 1, 1);
    // No button is a default, so Enter in a box presses nothing; in the name box the event filter
    // turns Enter into a move to the password box.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    right->addWidget(GroupBox2);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addLayout(right);
    auto* top = new QVBoxLayout(this);
    auto* greet = new QHBoxLayout;
    greet->addWidget(Label1);
    greet->addWidget(Label2);
    greet->addStretch(1);
    top->addLayout(greet);
    top->addLayout(body, 1);

    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    lc::connectGuarded(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    lc::connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    lc::connectGuarded(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    // Every change of the dataset's state updates the submit button and the grid.
    lc::connectGuarded(adot, &lc::Dataset::stateChanged, this, [this] { DataSource1StateChange(); });
    Edit1->installEventFilter(this);

    // The order matters: the boxes start disabled, the table is opened, then the state handler
    // runs once by hand so Button5 and the grid match the opened, non-editing state before any
    // stateChanged signal arrives.
    setInputsEnabled(false, false);
    adot->open();
    DataSource1StateChange();
}

Tfrmstaff::~Tfrmstaff() = default;

void Tfrmstaff::openManagement(QWidget* owner)
{
    // With QPointer, if the dialog is deleted while it runs, `w` becomes null and the later delete
    // does nothing.
    QPointer<Tfrmstaff> w = new Tfrmstaff(owner);
    try {
        // If the gate refuses, the window is deleted without ever being shown.
        if (w->FormShow())
            lc::Dialogs::instance().execModal(w);
    } catch (...) {
        delete w.data();
        throw;
    }
    delete w.data();
}

bool Tfrmstaff::FormShow()
{
    // The gate dialog is made once, as a child of this window, and reused for every try; it is
    // deleted with this window.
    if (!frmstaff1)
        frmstaff1 = new Tfrmstaff1(this);
    // The counter is a reference to storage kept outside this window, so wrong entries add up
    // across every opening in one run of the program.
    int& attempt = lc::app::superUserAttempt();
    for (;;) {
        const int r = lc::Dialogs::instance().execModal(frmstaff1);
        // Any result but ModalOk (退 出, Esc or closing the dialog) ends the program.
        if (r != lc::ModalOk) {
            lc::app::endProgram();
            return false;
        }
        if (lc::app::isSuperUserPassword(frmstaff1->Edit1->text()))
            return true;
        // Traced from a count of 1: the first wrong entry shows "还有 2 次机会" and sets it to 2, the
        // next shows 1 and sets 3, and the third wrong entry reaches this test and ends the
        // program.
        if (attempt >= 3) {
            lc::app::endProgram();
            return false;
        }
        frmstaff1->Label4->setText(QStringLiteral("密码错误，您还有 %1 次机会").arg(3 - attempt));
        ++attempt;
        // The entry is emptied for the next try; the warning in Label4 stays visible.
        frmstaff1->Edit1->clear();
    }
}

// The name box is switched on its own because a name can be typed only when adding; a change keeps
// the stored name.
void Tfrmstaff::setInputsEnabled(bool name, bool rest)
{
    Edit1->setEnabled(name);
    Edit2->setEnabled(rest);
    ComboBox1->setEnabled(rest);
}

void Tfrmstaff::DataSource1StateChange()
{
    const bool editing = adot->isEditing();
    // Submitting is possible only while a row is being added or changed.
    Button5->setEnabled(editing);
    // While a row is being added or changed the list stays where it is, so
    // a click in it cannot store the unfinished row.
    DBGrid1->setEnabled(!editing);
}

void Tfrmstaff::Button1Click()
{
    // m_mode tells Button5 whether to write the name and how to recover after a failure.
    m_mode = Mode::Add;
    // A new user starts from nothing: no name, no password and no rights
    // ("请选择用户权限", stored as -1), whatever the last user had.
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(-1);
    setInputsEnabled(true, true);
    // The new row is appended only after the boxes are cleared and enabled, so the user types into
    // a blank form for it.
    adot->append();
    Edit1->setFocus();
}

void Tfrmstaff::Button3Click()
{
    // An empty table gives nothing to change, unless a row is already in its edit.
    if (adot->isEmpty() && !adot->isEditing())
        return;   // no user to change
    m_mode = Mode::Modify;
    // Button3 neither fills nor clears Edit2, so the change stores whatever password the box holds
    // when submitted. It must pass the same check as a new one.
    setInputsEnabled(false, true);
    adot->edit();
    Edit2->setFocus();
}

void Tfrmstaff::Button5Click()
{
    // A stray click with no add or change under way does nothing.
    if (!adot->isEditing())
        return;
    auto& dialogs = lc::Dialogs::instance();
    // A name is required only when adding; a change never writes user_name.
    if (m_mode == Mode::Add && Edit1->text().isEmpty()) {
        dialogs.message(QStringLiteral("请输入用户名。"), {}, lc::MessageIcon::Warning);
        Edit1->setFocus();
        return;
    }
    const QString password = Edit2->text();
    // passwordProblem gives a non-empty message when the password is refused. That message is
    // shown as it is, and the text is selected for retyping.
    const QString problem = lc::app::passwordProblem(password);
    if (!problem.isEmpty()) {
        dialogs.message(problem, {}, lc::MessageIcon::Warning);
        Edit2->setFocus();
        Edit2->selectAll();
        return;
    }
    const QString stored = Encrypt(password);
    // Taken before any field is touched, so keepEditing can find the same row after a failure. It
    // is null when adding, since the row has no stored id yet.
    const QVariant editedId = m_mode == Mode::Add ? QVariant() : adot->fieldByName(QStringLiteral("id"))->value();
    bool rewrite = false;
    try {
        lc::Transaction tx(adot->database());
        if (m_mode == Mode::Add)
            adot->fieldByName(QStringLiteral("user_name"))->setValue(Edit1->text());
        adot->fieldByName(QStringLiteral("user_pwd"))->setValue(stored);
        // The combo index is stored as it is, in the same order as kRights, which the rights
        // column decodes.
        adot->fieldByName(QStringLiteral("user_Pri"))->setValue(ComboBox1->currentIndex());
        adot->post();
        // The scrambled bytes are held one character per byte; a field
        // measures text in GBK bytes and could cut it. Store the exact
        // text then (it never has more characters than the column holds).
        if (adot->fieldByName(QStringLiteral("user_pwd"))->asString() != stored) {
            // The row is written again by id with plain SQL, and `rewrite` asks for a refresh once
            // the transaction is committed, so the list shows the stored text.
            const QVariant id = adot->fieldByName(QStringLiteral("id"))->value();
            adot->database().execute(QStringLiteral("update staff set user_Pwd = ? where id = ?"),
                                     {stored, id});
            rewrite = true;
        }
        // The commit comes only after the post and any rewrite have both succeeded, so the two
        // writes land together.
        tx.commit();
    } catch (const lc::Abort&) {
        throw;
    } catch (...) {
        lc::showCurrentFailure(QStringLiteral("操作失败，请与软件开发者或系统管理员联系！"));
        if (lc::notTheInput(std::current_exception())) {
            // The database busy or the connection lost: the user typed stays
            // in the boxes, still unsaved, and saving again stores it.
            keepEditing(editedId);
            return;
        }
        // When the input itself was at fault, reopening the table drops the unsaved row. The boxes
        // are disabled and no mode is left set, so the user starts over.
        adot->close();
        adot->open();
        setInputsEnabled(false, false);
        m_mode = Mode::None;
        return;
    }
    if (rewrite)
        adot->refresh();
    setInputsEnabled(false, false);
    m_mode = Mode::None;
}

// After a save that failed for a reason of the database: the row stays in
// its edit. A post that went through before the transaction rolled back
// ended the edit on a row that is not stored: it is read again and the edit
// begun anew (the boxes still hold what was typed, which the save takes).
void Tfrmstaff::keepEditing(const QVariant& editedId)
{
    // If the failed save left the edit open, the row and the boxes are already as they were and
    // nothing needs redoing.
    if (adot->isEditing())
        return;
    try {
        // After the refresh an add is begun again, and a change is re-entered only if its id is
        // still found. If the row is gone, the dataset stays browsing.
        adot->refresh();
        if (m_mode == Mode::Add)
            adot->append();
        else if (adot->locate(QStringLiteral("id"), editedId))
            adot->edit();
    } catch (const lc::DataError&) {
        // Still out of reach: the next save finds the row as it is now.
        lc::logCurrentException();
    }
}

void Tfrmstaff::Button2Click()
{
    // With no rows the name is empty; the question is still asked, but nothing is removed.
    const QString name = adot->isEmpty() ? QString() : adot->fieldByName(QStringLiteral("user_Name"))->asString();
    if (!lc::Dialogs::instance().question(QStringLiteral("你确认删除用户 ") + name + QStringLiteral(" 吗？"),
                                          QStringLiteral("警告")))
        return;
    if (!adot->isEmpty())
        adot->remove();
}

void Tfrmstaff::Button4Click()
{
    // QDialog's close handling calls reject(), so this ends with ModalCancel like Esc.
    close();
}

void Tfrmstaff::reject()
{
    // Esc, the title-bar close and Button4 all end the dialog with ModalCancel instead of
    // QDialog's own rejected code.
    done(lc::ModalCancel);
}

bool Tfrmstaff::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter in the name box moves on to the password and is consumed, so it goes no further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Edit2->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

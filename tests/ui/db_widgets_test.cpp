// Data-aware widgets bound to a dataset.
#include "ui/db_widgets.h"
#include "ui/exception_handler.h"
#include "ui_test_util.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace lc;

namespace {

class UiWidgets : public uitest::UiTest {
protected:
    // A window with the widgets stacked, shown and active.
    template <typename W>
    W* add(Dataset* ds, const QString& field)
    {
        auto* w = new W(&window);
        w->setDataSource(ds, field);
        layout->addWidget(w);
        return w;
    }
    void show() { uitest::showAndWait(&window); }

    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
};

} // namespace

TEST_F(UiWidgets, TypingIntoAnEmptyDatasetStartsAnInsertAndPostWritesEveryEdit)
{
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    ASSERT_TRUE(ds.isEmpty());
    auto* serial = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    auto* num = add<DbEdit>(&ds, QStringLiteral("goodsnum"));
    auto* memo = add<DbMemo>(&ds, QStringLiteral("memo"));
    show();

    serial->setFocus();
    QTest::keyClicks(serial, QStringLiteral("A001"));
    EXPECT_EQ(ds.state(), DatasetState::Insert);
    EXPECT_EQ(serial->text(), "A001");   // the first key was kept when the insert began

    // Leaving the edit writes its text to the field.
    num->setFocus();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ourserial"))->asString(), "A001");
    QTest::keyClicks(num, QStringLiteral("12.5"));
    memo->setFocus();
    uitest::typeText(memo, QStringLiteral("备注"));

    // Post takes the texts still pending (focus never left the memo).
    ds.post();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(db().scalar(QStringLiteral("select ourserial from ui_goods")).toString(), "A001");
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select goodsnum from ui_goods")).toDouble(), 12.5);
    EXPECT_EQ(db().scalar(QStringLiteral("select memo from ui_goods")).toString(), "备注");
    EXPECT_EQ(num->text(), "12.5");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(UiWidgets, RefusedTextStaysTypedAndThePostRefusesItOnce)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* num = add<DbEdit>(&ds, QStringLiteral("goodsnum"));
    auto* name = add<DbEdit>(&ds, QStringLiteral("goodsnamecn"));
    show();

    num->setFocus();
    num->selectAll();
    QTest::keyClicks(num, QStringLiteral("abc"));
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    name->setFocus();   // leaving the edit tries to write "abc": kept, no message yet
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(num->text(), "abc");
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    QTest::keyClicks(name, QStringLiteral("x"));   // another field's change keeps the typed text
    QTest::qWait(20);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(num->text(), "abc");

    // The post refuses the text in Chinese, once (a move's guard shows it);
    // nothing is stored and the edit stays.
    EXPECT_FALSE(guard([&] { ds.post(); }));
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("“abc”不是有效的数字")});
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(num->text(), "abc");
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select goodsnum from ui_goods")).toDouble(), 1.0);

    num->selectAll();
    QTest::keyClicks(num, QStringLiteral("7"));
    ds.post();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select goodsnum from ui_goods")).toDouble(), 7.0);
}

TEST_F(UiWidgets, WidgetsFollowTheCursorAndLimitTextToTheFieldWidth)
{
    addGoods(3);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* serial = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    auto* name = add<DbEdit>(&ds, QStringLiteral("goodsnamecn"));
    auto* text = add<DbText>(&ds, QStringLiteral("goodsnum"));
    auto* date = add<DbDateEdit>(&ds, QStringLiteral("riqi"));
    show();
    EXPECT_EQ(serial->text(), "G0001");
    EXPECT_EQ(text->text(), "1");
    ds.next();
    EXPECT_EQ(serial->text(), "G0002");
    EXPECT_EQ(text->text(), "2");
    EXPECT_EQ(date->date(), ds.fieldByName(QStringLiteral("riqi"))->asDate());

    // goodsnamecn is 20 GBK bytes wide: ten Chinese characters.
    name->setFocus();
    name->selectAll();
    uitest::typeText(name, QStringLiteral("一二三四五六七八九十十一"));
    EXPECT_EQ(name->text(), "一二三四五六七八九十");
    ds.cancel();
    EXPECT_EQ(name->text(), "商品2");

    ds.close();
    EXPECT_EQ(serial->text(), "");
    EXPECT_TRUE(serial->isReadOnly());
}

// A pasted text longer than the room left is cut to the field's width in
// GBK bytes (never inside a two-byte character) rather than refused; the
// text after the cursor stays. A paste of which nothing fits changes nothing
// and starts no edit.
TEST_F(UiWidgets, PasteIsCutToTheFieldWidth)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* name = add<DbEdit>(&ds, QStringLiteral("goodsnamecn"));   // 20 GBK bytes
    show();
    const QString full = QStringLiteral("一二三四五六七八九十");
    const struct {
        QString before;
        int from, length;   // the selection, or the cursor when length is 0
        QString pasted, after;
    } cases[] = {
        {"", 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"", 0, 0, QStringLiteral("一二三四五六七八九十甲乙"), full},
        {"abc", 3, 0, QStringLiteral("一二三四五六七八九"), QStringLiteral("abc一二三四五六七八")},
        {QStringLiteral("一二三四五六七八九"), 9, 0, QStringLiteral("xy甲"), QStringLiteral("一二三四五六七八九xy")},
        {QStringLiteral("一二三四五六七八九"), 9, 0, QStringLiteral("x甲乙"), QStringLiteral("一二三四五六七八九x")},
        {"AB", 1, 0, QString(25, 'x'), "A" + QString(18, 'x') + "B"},
        {QStringLiteral("甲乙"), 1, 0, QStringLiteral("一二三四五六七八九十"), QStringLiteral("甲一二三四五六七八乙")},
        {full, 0, 10, QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑"), QStringLiteral("甲乙丙丁戊己庚辛壬癸")},
        {full, 2, 2, "abcdefgh", QStringLiteral("一二abcd五六七八九十")},
        {full, 10, 0, "a", full},
        {QStringLiteral("一二三四五六七八九x"), 10, 0, QStringLiteral("甲"), QStringLiteral("一二三四五六七八九x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.before + " + " + c.pasted).toStdString());
        db().execute(QStringLiteral("update ui_goods set goodsnamecn = ?"), {c.before});
        ds.refresh();
        ASSERT_EQ(name->text(), c.before);
        name->setFocus();
        name->setSelection(c.from, c.length);
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name->text(), c.after);
        const bool changed = c.after != c.before;
        EXPECT_EQ(ds.state(), changed ? DatasetState::Edit : DatasetState::Browse);
        if (changed) {
            const int keptEnd = c.after.size() - (c.before.size() - c.from - c.length);
            EXPECT_EQ(name->cursorPosition(), keptEnd);   // right after what was kept
            ds.post();
        }
        EXPECT_EQ(db().scalar(QStringLiteral("select goodsnamecn from ui_goods")).toString(), c.after);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Pasted control characters are not stored: a line edit keeps none (a tab
// or line break shows as a blank in one line), a memo keeps its tabs and
// line breaks, and neither keeps a NUL.
TEST_F(UiWidgets, PastedControlCharactersAreNotStored)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* serial = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    auto* memo = add<DbMemo>(&ds, QStringLiteral("memo"));
    show();
    const QChar nul(u'\0');
    const struct {
        QWidget* widget;
        const char* column;
        QString pasted, stored;
    } cases[] = {
        {serial, "ourserial", QStringLiteral("G") + nul + QStringLiteral("-1\r\n"), QStringLiteral("G-1")},
        {serial, "ourserial", QStringLiteral("\tA\x01 B\x7f"), QStringLiteral("A B")},
        {memo, "memo", QStringLiteral("第一行\n\t第二行") + nul, QStringLiteral("第一行\n\t第二行")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        c.widget->setFocus();
        QTest::keyClick(c.widget, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(c.widget, Qt::Key_V, Qt::ControlModifier);
        ds.post();
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from ui_goods").arg(QLatin1String(c.column))).toString(),
                  c.stored);
    }
    EXPECT_EQ(serial->text(), "A B");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Focus from the keyboard or from the program selects the whole text, so a
// typed value replaces the one on show; a mouse click or the window coming
// back keeps the caret where it is, and typing adds to the text.
TEST_F(UiWidgets, FocusFromKeyboardOrProgramSelectsTheWholeText)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* other = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    auto* num = add<DbEdit>(&ds, QStringLiteral("goodsnum"));
    show();
    struct Case {
        Qt::FocusReason reason;
        const char* typed;
    };
    const Case cases[] = {
        {Qt::OtherFocusReason, "7"},
        {Qt::TabFocusReason, "7"},
        {Qt::BacktabFocusReason, "7"},
        {Qt::MouseFocusReason, "17"},
        {Qt::ActiveWindowFocusReason, "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        other->setFocus();
        num->deselect();
        num->end(false);
        num->setFocus(c.reason);
        ASSERT_TRUE(num->hasFocus());
        QTest::keyClicks(num, QStringLiteral("7"));
        EXPECT_EQ(num->text(), QString::fromLatin1(c.typed));
        ds.cancel();
        EXPECT_EQ(num->text(), "1");
    }
}

// A record shown again with the values the widgets already show leaves their
// text alone (no new layout, the text cursor stays where it is); a value that
// differs is shown.
TEST_F(UiWidgets, ShowingTheSameValuesAgainLeavesTheTextAlone)
{
    addGoods(3);
    db().execute(QStringLiteral("update ui_goods set memo = ? where ourserial in ('G0001', 'G0002')"),
                 {QStringLiteral("第一行\n第二行")});
    db().execute(QStringLiteral("update ui_goods set memo = ? where ourserial = 'G0003'"), {QStringLiteral("另一个")});
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* unit = add<DbEdit>(&ds, QStringLiteral("unit"));
    auto* memo = add<DbMemo>(&ds, QStringLiteral("memo"));
    auto* date = add<DbDateEdit>(&ds, QStringLiteral("riqi"));
    show();
    ASSERT_EQ(memo->text(), "第一行\n第二行");
    QTextCursor c = memo->textCursor();
    c.setPosition(5);
    memo->setTextCursor(c);
    unit->setCursorPosition(0);
    int memoChanges = 0, dateChanges = 0;
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { ++memoChanges; });
    QObject::connect(date, &QDateEdit::dateChanged, [&] { ++dateChanges; });

    ds.refresh();
    EXPECT_EQ(dateChanges, 0);
    ds.next();   // the same memo and unit on the next goods, another date
    EXPECT_EQ(dateChanges, 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ourserial"))->asString(), "G0002");
    EXPECT_EQ(memoChanges, 0);
    EXPECT_EQ(memo->textCursor().position(), 5);
    EXPECT_EQ(unit->cursorPosition(), 0);

    ds.next();
    EXPECT_EQ(memo->text(), "另一个");
    EXPECT_EQ(memoChanges, 1);
    ds.close();
    EXPECT_EQ(memo->text(), "");
    EXPECT_EQ(unit->text(), "");
}

TEST_F(UiWidgets, ReadOnlyFieldsStayReadOnlyWhileCodeMayShowText)
{
    addGoods(1);
    TableDataset cata(QStringLiteral("ui_cata"));
    cata.open();
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.addLookupField(QStringLiteral("catename"), QStringLiteral("catavalue"), &cata, QStringLiteral("id"),
                      QStringLiteral("name"));
    ds.open();
    auto* lookup = add<DbEdit>(&ds, QStringLiteral("catename"));
    auto* serial = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    show();
    EXPECT_TRUE(lookup->isReadOnly());
    EXPECT_EQ(lookup->text(), "半成品");
    lookup->setFocus();
    QTest::keyClicks(lookup, QStringLiteral("x"));
    EXPECT_EQ(ds.state(), DatasetState::Browse);

    // The window's own read-only flag: code writes the text, and it is stored
    // since the field itself may change.
    serial->setReadOnly(true);
    ds.edit();
    lookup->setText(QStringLiteral("只显示"));
    serial->setText(QStringLiteral("B002"));
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select ourserial from ui_goods")).toString(), "B002");
    EXPECT_EQ(lookup->text(), "半成品");
}

// A box whose value cannot be changed (its field, or the window's flag, is
// read-only) does not look editable: it takes the window's colour instead of
// an input's white; given back when the flag is lifted. An editable field
// stays white also while its dataset is closed.
TEST_F(UiWidgets, ReadOnlyBoxesLookReadOnly)
{
    addGoods(2);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    ds.fieldByName(QStringLiteral("catavalue"))->setReadOnly(true);
    auto* fixed = add<DbEdit>(&ds, QStringLiteral("catavalue"));
    auto* serial = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    auto* name = add<DbEdit>(&ds, QStringLiteral("goodsnamecn"));
    auto* memo = add<DbMemo>(&ds, QStringLiteral("memo"));
    show();
    const QColor white = name->palette().color(QPalette::Base);
    const QColor grey = name->palette().color(QPalette::Window);
    ASSERT_NE(white, grey);
    const auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };
    EXPECT_EQ(base(fixed), grey);
    EXPECT_EQ(base(serial), white);
    EXPECT_EQ(base(memo), white);
    serial->setReadOnly(true);
    memo->setReadOnly(true);
    EXPECT_EQ(base(serial), grey);
    EXPECT_EQ(base(memo), grey);
    ds.next();   // showing another row keeps the look
    EXPECT_EQ(base(serial), grey);
    serial->setReadOnly(false);
    memo->setReadOnly(false);
    EXPECT_EQ(base(serial), white);
    EXPECT_EQ(base(memo), white);
    ds.close();
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(base(name), white);
    uitest::shot(&window, QStringLiteral("read_only_boxes"));
}

TEST_F(UiWidgets, LookupComboShowsTheListTextAndChoosingWritesTheKey)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1, 2);
    addGoods(QStringLiteral("B"), QStringLiteral("乙"), 1, 99);   // a key with no list row
    TableDataset cata(QStringLiteral("ui_cata"));
    cata.open();
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* box = add<DbLookupComboBox>(&ds, QStringLiteral("catavalue"));
    box->setListSource(&cata, QStringLiteral("id"), QStringLiteral("name"));
    show();
    EXPECT_EQ(box->text(), "半成品");
    EXPECT_EQ(box->keyValue().toInt(), 2);
    ds.next();
    EXPECT_EQ(box->text(), "");
    ds.first();

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);   // the next entry: 材料 (id 3)
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("catavalue"))->asInteger(), 3);
    EXPECT_EQ(box->text(), "材料");
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select catavalue from ui_goods where ourserial = 'A'")).toInt(), 3);

    // List-only: choosing moves the list dataset.
    auto* picker = new DbLookupComboBox(&window);
    picker->setListSource(&cata, QStringLiteral("id"), QStringLiteral("name"));
    layout->addWidget(picker);
    picker->show();
    EXPECT_EQ(picker->text(), "成品");
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(cata.fieldByName(QStringLiteral("name"))->asString(), "半成品");
    EXPECT_EQ(picker->text(), "半成品");
    EXPECT_EQ(picker->keyValue().toInt(), 2);
}

TEST_F(UiWidgets, ComboStoresTheChosenTextAndDateEditWritesTheDate)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* unit = add<DbComboBox>(&ds, QStringLiteral("unit"));
    unit->addItems({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("公斤")});
    auto* date = add<DbDateEdit>(&ds, QStringLiteral("riqi"));
    show();
    EXPECT_EQ(unit->text(), "个");
    EXPECT_EQ(ds.state(), DatasetState::Browse);   // filling the items changed nothing

    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_Down);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("unit"))->asString(), "箱");
    ds.post();

    const QDate d(2023, 5, 6);
    date->setDate(d);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select unit from ui_goods")).toString(), "箱");
    EXPECT_EQ(ds.fieldByName(QStringLiteral("riqi"))->asDate(), d);

    // A value not among the items is still shown; a NULL date shows empty.
    ds.edit();
    ds.fieldByName(QStringLiteral("unit"))->setAsString(QStringLiteral("桶"));
    ds.fieldByName(QStringLiteral("riqi"))->clear();
    EXPECT_EQ(unit->text(), "桶");
    EXPECT_TRUE(date->isNull());
    ds.cancel();

    // Unbound, a date picker starts at today.
    DbDateEdit free;
    EXPECT_EQ(free.date(), QDate::currentDate());
}

// A memo edits a row like an edit does: typing starts the edit, post writes
// the text (cut to the field's width in GBK bytes, shown as stored), cancel
// shows the stored text again.
TEST_F(UiWidgets, MemoEditIsWrittenOnPostCutToWidthAndRestoredOnCancel)
{
    addGoods(2);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    auto* name = add<DbMemo>(&ds, QStringLiteral("goodsnamecn"));   // 20 GBK bytes
    auto* other = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    show();
    ASSERT_EQ(name->text(), "商品1");

    name->setFocus();
    name->moveCursor(QTextCursor::End);
    uitest::typeText(name, QStringLiteral("改"));
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(name->text(), "商品1改");
    ds.cancel();
    EXPECT_EQ(name->text(), "商品1");
    EXPECT_EQ(db().scalar(QStringLiteral("select goodsnamecn from ui_goods where ourserial = 'G0001'")).toString(),
              "商品1");

    // Twelve characters where ten fit: the stored and shown text is cut.
    name->selectAll();
    uitest::typeText(name, QStringLiteral("一二三四五六七八九十十一"));
    other->setFocus();   // leaving the memo writes it
    EXPECT_EQ(name->text(), "一二三四五六七八九十");
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select goodsnamecn from ui_goods where ourserial = 'G0001'")).toString(),
              "一二三四五六七八九十");

    // A post with focus still in the memo takes the pending text too.
    ds.next();
    name->setFocus();
    name->selectAll();
    uitest::typeText(name, QStringLiteral("第一行\n第二行"));
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select goodsnamecn from ui_goods where ourserial = 'G0002'")).toString(),
              "第一行\n第二行");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// The pick list is the items code gave; choosing writes the item's text,
// cancel shows the stored value again, and an editable box writes typed text
// cut to the width without adding it to the list.
TEST_F(UiWidgets, ComboPickListChoosingTypingAndCancel)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    const QStringList items{QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("公斤")};
    auto* unit = add<DbComboBox>(&ds, QStringLiteral("unit"));   // 10 GBK bytes
    unit->addItems(items);
    auto* other = add<DbEdit>(&ds, QStringLiteral("ourserial"));
    show();
    const auto pickList = [&] {
        QStringList l;
        for (int i = 0; i < unit->count(); ++i)
            l << unit->itemText(i);
        return l;
    };

    // Choosing from the list (the last item) writes it; cancel restores.
    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_End);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("unit"))->asString(), "公斤");
    ds.cancel();
    EXPECT_EQ(unit->text(), "个");
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select unit from ui_goods")).toString(), "个");

    // Editable: typed text goes to the field on post, cut to ten bytes.
    unit->setEditable(true);
    unit->setFocus();
    unit->lineEdit()->selectAll();
    uitest::typeText(unit->lineEdit(), QStringLiteral("塑料周转箱子"));   // 12 bytes
    QTest::keyClick(unit->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pickList(), items);   // the typed text does not join the pick list
    other->setFocus();
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select unit from ui_goods")).toString(), "塑料周转箱");
    EXPECT_EQ(unit->text(), "塑料周转箱");
    EXPECT_EQ(unit->currentIndex(), -1);   // not an item, shown as it is

    // Typing then cancelling shows the stored text again.
    unit->setFocus();
    unit->lineEdit()->selectAll();
    uitest::typeText(unit->lineEdit(), QStringLiteral("桶"));
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    ds.cancel();
    EXPECT_EQ(unit->text(), "塑料周转箱");
    EXPECT_EQ(unit->lineEdit()->text(), "塑料周转箱");
    EXPECT_EQ(pickList(), items);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Fields: names, conversions, GBK widths, lookup and calculated fields.
#include "fixtures.h"

#include "common/gbk.h"
#include "data/errors.h"
#include "data/field.h"

#include <limits>

using namespace lc;
using datatest::DataTest;

namespace {

class FieldTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped())
            return;
        goods = std::make_unique<TableDataset>(QStringLiteral("dt_goods"));
        goods->open();
        goods->append();
        goods->fieldByName(QStringLiteral("ourserial"))->setValue(QStringLiteral("G"));
    }
    Field* f(const char* name) { return goods->fieldByName(QString::fromLatin1(name)); }
    static QString displayOf(const QVariant& v)
    {
        return v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    }
    std::unique_ptr<TableDataset> goods;
};

TEST_P(FieldTest, NamesFollowTheSchemaAndIgnoreCase)
{
    EXPECT_EQ(f("goodsnum")->fieldName(), QStringLiteral("GoodsNum"));
    EXPECT_EQ(f("GOODSNAME")->size(), 10);
    EXPECT_EQ(f("GoodsNum")->dataType(), ColumnType::Float);
    EXPECT_EQ(f("catavalue")->dataType(), ColumnType::Integer);
    EXPECT_EQ(goods->findField(QStringLiteral("nope")), nullptr);
    try {
        goods->fieldByName(QStringLiteral("nope"));
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'nope' not found"));
    }
    EXPECT_EQ(goods->field(0)->fieldName(), QStringLiteral("id"));

    // Driver types for columns the schema does not know.
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n, MAX(GoodsName) AS m FROM dt_goods"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N"))->asInteger(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("m"))->asString(), QString());
}

TEST_P(FieldTest, SetAsStringConvertsOrRefuses)
{
    const struct {
        const char* field;
        QString text;
        QVariant stored;      // invalid = NULL
        const char* error;    // expected message, nullptr = accepted
    } cases[] = {
        {"GoodsNum", QStringLiteral("12.5"), 12.5, nullptr},
        {"GoodsNum", QStringLiteral(" 3 "), 3.0, nullptr},
        {"GoodsNum", QString(), QVariant(), nullptr},
        {"GoodsNum", QStringLiteral("abc"), QVariant(), "“abc”不是有效的数字"},
        // No infinity or NaN typed into a quantity.
        {"GoodsNum", QStringLiteral(" inf "), QVariant(), "“inf”不是有效的数字"},
        {"GoodsNum", QStringLiteral("-inf"), QVariant(), "“-inf”不是有效的数字"},
        {"GoodsNum", QStringLiteral("nan"), QVariant(), "“nan”不是有效的数字"},
        {"GoodsNum", QStringLiteral("1e999"), QVariant(), "“1e999”不是有效的数字"},
        // A long text is quoted by its beginning.
        {"GoodsNum", QStringLiteral("123456789012345678901234567890abc"), QVariant(),
         "“123456789012345678901234567890…”不是有效的数字"},
        // A typed number is below 10^12 and has at most 15 significant
        // digits: a double keeps it, and sums of such numbers, exactly.
        {"GoodsNum", QStringLiteral("999999999999.5"), 999999999999.5, nullptr},
        {"GoodsNum", QStringLiteral("-123456789012.345"), -123456789012.345, nullptr},
        {"GoodsNum", QStringLiteral("0.000123456789012345"), 0.000123456789012345, nullptr},
        {"GoodsNum", QStringLiteral("1.50000000000000000000"), 1.5, nullptr},
        {"GoodsNum", QStringLiteral("1e12"), QVariant(), "数量或金额太大，超出可以保存的范围"},
        {"GoodsNum", QStringLiteral("-1000000000000"), QVariant(), "数量或金额太大，超出可以保存的范围"},
        {"GoodsNum", QStringLiteral("1e308"), QVariant(), "数量或金额太大，超出可以保存的范围"},
        {"GoodsNum", QStringLiteral("110101199003071234"), QVariant(), "数量或金额太大，超出可以保存的范围"},
        {"GoodsNum", QStringLiteral("0.1234567890123456"), QVariant(), "有效数字太多，最多 15 位"},
        {"catavalue", QStringLiteral("7"), qlonglong(7), nullptr},
        {"catavalue", QStringLiteral("7.5"), QVariant(), "“7.5”不是有效的整数"},
        // Whole numbers are 32-bit columns on both databases.
        {"catavalue", QStringLiteral("-2147483648"), qlonglong(-2147483648LL), nullptr},
        {"catavalue", QStringLiteral("2147483648"), QVariant(), "“2147483648”超出了整数的范围"},
        {"catavalue", QStringLiteral("99999999999999999999"), QVariant(), "“99999999999999999999”超出了整数的范围"},
        {"riqi", QStringLiteral("2024-02-29"), QDate(2024, 2, 29), nullptr},
        {"riqi", QStringLiteral("2023-02-29"), QVariant(), "“2023-02-29”不是有效的日期"},
        {"riqi", QString(), QVariant(), nullptr},
        // Text is cut to the width in GBK bytes, never inside a character.
        {"GoodsName", QStringLiteral("abcdefghijkl"), QStringLiteral("abcdefghij"), nullptr},
        {"GoodsName", QStringLiteral("螺丝刀螺丝刀"), QStringLiteral("螺丝刀螺丝"), nullptr},
        {"GoodsName", QStringLiteral("a螺丝刀螺丝"), QStringLiteral("a螺丝刀螺"), nullptr},
        {"memo", QString(300, QLatin1Char('m')), QString(300, QLatin1Char('m')), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Field* field = f(c.field);
        // Something else first: a refused text leaves it, an empty one clears it.
        const QVariant before = field->isNumeric() ? QVariant(1)
            : field->dataType() == ColumnType::Date ? QVariant(QDate(2000, 1, 1))
                                                    : QVariant(QStringLiteral("9"));
        field->setValue(before);
        if (c.error) {
            try {
                field->setAsString(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const ValueError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
            }
            EXPECT_EQ(field->asString(), displayOf(before));
            continue;
        }
        field->setAsString(c.text);
        if (!c.stored.isValid())
            EXPECT_TRUE(field->isNull());
        else
            EXPECT_EQ(field->value(), c.stored);
    }
    // Nor from code: an infinite or NaN number is refused like the text, and
    // a whole number that its column cannot hold.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* field;
        QVariant value;
        const char* error;
    } fromCode[] = {
        {"GoodsNum", inf, "“inf”不是有效的数字"},
        {"GoodsNum", nan, "“nan”不是有效的数字"},
        {"catavalue", nan, "“nan”不是有效的整数"},
        {"catavalue", -inf, "“-inf”不是有效的整数"},
        {"catavalue", 1e30, "“1e+30”超出了整数的范围"},
        {"catavalue", 2147483647.5, "“2147483647.5”超出了整数的范围"},
        {"catavalue", qlonglong(1) << 40, "“1099511627776”超出了整数的范围"},
    };
    for (const auto& c : fromCode) {
        SCOPED_TRACE(c.error);
        f(c.field)->setValue(1);
        try {
            f(c.field)->setValue(c.value);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(f(c.field)->asFloat(), 1.0);
    }
    f("catavalue")->setValue(-2147483648.4);   // rounds into the column
    EXPECT_EQ(f("catavalue")->asInteger(), std::numeric_limits<qint32>::min());
    // What was set is what is stored and read back.
    f("catavalue")->clear();
    f("GoodsName")->setAsString(QStringLiteral("螺丝刀螺丝刀"));
    f("GoodsNum")->setValue(0.1 + 0.2);
    f("riqi")->setValue(QDate(2024, 1, 5));
    goods->post();
    goods->refresh();
    EXPECT_EQ(f("GoodsName")->asString(), QStringLiteral("螺丝刀螺丝"));
    EXPECT_EQ(gbkLength(f("GoodsName")->asString()), 10);
    EXPECT_EQ(f("GoodsNum")->asString(), QStringLiteral("0.3"));
    EXPECT_EQ(f("riqi")->asString(), QStringLiteral("2024-01-05"));
    EXPECT_EQ(f("catavalue")->asString(), QString());
    EXPECT_EQ(f("catavalue")->asInteger(), 0);

    // Writing needs edit state; lookup and calculated fields are read-only.
    EXPECT_THROW(f("GoodsName")->setValue(QStringLiteral("x")), DataError);
}

// Pasted text may carry a NUL (PostgreSQL refuses the save, SQLite keeps it)
// or other control characters nobody sees: the field drops them, before
// the width is measured, so the save goes through and both databases store
// and read back the same text. Tabs and line breaks stay (a memo shows them).
TEST_P(FieldTest, ControlCharactersAreDroppedBeforeTheTextIsStored)
{
    const QChar nul(u'\0');
    const struct {
        const char* field;
        QString text, stored;
    } cases[] = {
        {"ourserial", QStringLiteral("G") + nul + QStringLiteral("-1 \x01\x1b[0m\x7f") + QChar(0x85) + QChar(0x9f),
         QStringLiteral("G-1 [0m")},
        // Dropped before the cut: ten GBK bytes of characters that are seen.
        {"GoodsName", QStringLiteral("螺丝") + nul + nul + QStringLiteral("刀螺丝刀"), QStringLiteral("螺丝刀螺丝")},
        {"memo", QStringLiteral("第一行\r\n\t第二行") + nul + QStringLiteral("\x0b\x0c"), QStringLiteral("第一行\r\n\t第二行")},
    };
    for (const auto& c : cases)
        f(c.field)->setAsString(c.text);
    goods->post();
    const qint64 id = goods->fieldByName(QStringLiteral("id"))->value().toLongLong();
    goods->refresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(f(c.field)->asString(), c.stored);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM dt_goods WHERE id = ?").arg(QLatin1String(c.field)), {id})
                      .toString(),
                  c.stored);
    }
    // The same through setValue, as services convert their values.
    goods->edit();
    f("memo")->setValue(QStringLiteral("x") + nul + QStringLiteral("y\n"));
    goods->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT memo FROM dt_goods WHERE id = ?"), {id}).toString(), "xy\n");

    // Halves of surrogate pairs that stand alone go; whole pairs stay (SQLite
    // made one character of a high half and the x after it).
    const QString face = QString::fromUcs4(U"\U0001F600");
    goods->edit();
    f("memo")->setAsString(QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y") + face
                           + QChar(0xDC00) + QChar(0xDBFF));
    goods->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT memo FROM dt_goods WHERE id = ?"), {id}).toString(), "xy" + face);
}

// A window checking a typed number itself gets no number for any text that
// is not one, and words its own refusal; a number that cannot be kept is
// refused with its cause: its size, or more significant digits than a double
// keeps (a calculator's or a spreadsheet's paste). A float field reads typed
// text by the same rule.
TEST(ParseNumber, GivesNoNumberForAnyTextThatIsNotOneAndRefusesTheRestWithTheirCause)
{
    const struct {
        QString text;
        std::optional<double> number;
    } cases[] = {
        {QStringLiteral(" 12.5 "), 12.5}, {QStringLiteral("-3"), -3.0}, {QStringLiteral("1e3"), 1000.0},
        {QString(), std::nullopt},        {QStringLiteral("  "), std::nullopt},
        {QStringLiteral("abc"), std::nullopt}, {QStringLiteral("1,5"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt}, {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("3.14159265358979"), 3.14159265358979},
        {QStringLiteral("0.300000000000000"), 0.3},
        {QStringLiteral("999999999999.999"), 999999999999.999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::optional<double> n;
        EXPECT_NO_THROW(n = parseNumber(c.text));
        EXPECT_EQ(n, c.number);
        EXPECT_NO_THROW(if (c.number) EXPECT_EQ(readTypedNumber(c.text), c.number));
    }
    const QString tooLarge = QStringLiteral("数量或金额太大，超出可以保存的范围");
    const QString tooManyDigits = QStringLiteral("有效数字太多，最多 15 位");
    const struct {
        const char* text;
        QString refusal;
    } refused[] = {
        {"1e308", tooLarge},
        {" 110101199003071234 ", tooLarge},   // a pasted identity number: too large first
        {"-1e12", tooLarge},
        {"12345678901234567", tooLarge},
        {"3.141592653589793", tooManyDigits},
        {"0.30000000000000004", tooManyDigits},
        {"33.33333333333333", tooManyDigits},
        {"-1.0000000000000001", tooManyDigits},
        {"0.0001234567890123456", tooManyDigits},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        for (const auto& read : {parseNumber, readTypedNumber}) {
            try {
                read(QString::fromLatin1(c.text));
                ADD_FAILURE() << "read";
            } catch (const NumberRefused& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
        }
    }
}

// A number read from text (a text column, or a query's text result) is
// parsed as setAsString parses it, with the same errors.
TEST_P(FieldTest, NumbersReadFromTextParseAsTheyAreWritten)
{
    const struct {
        QString text;
        double asFloat;
        qint64 asLargeInt;
        const char* floatError;   // nullptr = read
        const char* intError;
    } cases[] = {
        {QStringLiteral(" 12 "), 12, 12, nullptr, nullptr},
        {QStringLiteral("-3"), -3, -3, nullptr, nullptr},
        {QStringLiteral("  "), 0, 0, nullptr, nullptr},
        {QStringLiteral("2.5"), 2.5, 0, nullptr, "“2.5”不是有效的整数"},
        {QStringLiteral("inf"), 0, 0, "“inf”不是有效的数字", "“inf”不是有效的整数"},
        {QStringLiteral("NaN"), 0, 0, "“NaN”不是有效的数字", "“NaN”不是有效的整数"},
        {QStringLiteral("abc"), 0, 0, "“abc”不是有效的数字", "“abc”不是有效的整数"},
    };
    Field* text = f("GoodsName");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        text->setAsString(c.text);
        if (c.floatError) {
            try {
                text->asFloat();
                ADD_FAILURE() << "read as a float";
            } catch (const DataError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.floatError));
            }
        } else {
            EXPECT_EQ(text->asFloat(), c.asFloat);
        }
        if (c.intError) {
            try {
                text->asLargeInt();
                ADD_FAILURE() << "read as an integer";
            } catch (const DataError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.intError));
            }
        } else {
            EXPECT_EQ(text->asLargeInt(), c.asLargeInt);
        }
    }
}

TEST_P(FieldTest, LookupFieldsIncludingChainsAndMissingKeys)
{
    goods->fieldByName(QStringLiteral("GoodsName"))->setValue(QStringLiteral("螺丝"));
    goods->fieldByName(QStringLiteral("catavalue"))->setValue(2);
    goods->post();
    addGoods(QStringLiteral("H"), QStringLiteral("螺母"), 0, 9);   // category without a row

    TableDataset cata(QStringLiteral("dt_cata"));
    cata.open();
    QueryDataset lines;
    lines.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    lines.addLookupField(QStringLiteral("goodsname"), QStringLiteral("goin_ourserial"), goods.get(),
                         QStringLiteral("ourserial"), QStringLiteral("GoodsName"));
    lines.addLookupField(QStringLiteral("cata"), QStringLiteral("goin_ourserial"), goods.get(),
                         QStringLiteral("ourserial"), QStringLiteral("catavalue"));
    Field* cataName = lines.addLookupField(QStringLiteral("cataname"), QStringLiteral("cata"), &cata,
                                           QStringLiteral("id"), QStringLiteral("cata_name"));
    for (const char* g : {"G", "H", "X", ""})
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial) VALUES ('N', ?)"),
                     {*g ? QVariant(QString::fromLatin1(g)) : QVariant()});
    lines.open();
    const struct {
        const char* name;
        const char* cata;
    } expected[] = {{"螺丝", "半成品"}, {"螺母", ""}, {"", ""}, {"", ""}};
    for (const auto& e : expected) {
        EXPECT_EQ(lines.fieldByName(QStringLiteral("GoodsName"))->asString(), QString::fromUtf8(e.name));
        EXPECT_EQ(cataName->asString(), QString::fromUtf8(e.cata));
        EXPECT_EQ(lines.textAt(lines.currentRow(), cataName->index()), QString::fromUtf8(e.cata));
        lines.next();
    }
    EXPECT_TRUE(cataName->isReadOnly());
    EXPECT_EQ(lines.fieldByName(QStringLiteral("cata"))->dataType(), ColumnType::Integer);

    // Lookup values follow an edit at once, and a write to the source table shows.
    lines.first();
    lines.edit();
    lines.fieldByName(QStringLiteral("goin_ourserial"))->setValue(QStringLiteral("H"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("goodsname"))->asString(), QStringLiteral("螺母"));
    lines.cancel();
    db().execute(QStringLiteral("UPDATE dt_goods SET GoodsName = '新名' WHERE ourserial = 'G'"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("goodsname"))->asString(), QStringLiteral("新名"));
    db().execute(QStringLiteral("UPDATE dt_cata SET cata_name = '半' WHERE id = 2"));
    EXPECT_EQ(cataName->asString(), QStringLiteral("半"));
    // A key changed and posted shows its own row at once.
    lines.edit();
    lines.fieldByName(QStringLiteral("goin_ourserial"))->setValue(QStringLiteral("H"));
    lines.post();
    EXPECT_EQ(lines.textAt(0, lines.fieldByName(QStringLiteral("goodsname"))->index()), QStringLiteral("螺母"));
    EXPECT_EQ(cataName->asString(), QString());

    // A query as lookup source (its rows, not an indexed query).
    QueryDataset names;
    names.setSql(QStringLiteral("SELECT ourserial AS code, GoodsName AS label FROM dt_goods"));
    names.open();
    EXPECT_EQ(names.lookupValue(QStringLiteral("code"), {QStringLiteral("H")}, QStringLiteral("LABEL")).toString(),
              QStringLiteral("螺母"));
    EXPECT_FALSE(names.lookupValue(QStringLiteral("code"), {QStringLiteral("?")}, QStringLiteral("label")).isValid());
    EXPECT_FALSE(cata.lookupValue(QStringLiteral("id"), {QStringLiteral("abc")}, QStringLiteral("cata_name")).isValid());
    EXPECT_EQ(cata.lookupValue(QStringLiteral("id"), {QStringLiteral("1")}, QStringLiteral("cata_name")).toString(),
              QStringLiteral("成品"));
}

// Many rows, read from the end first and then from the start: each row shows
// its own key's row, also beside keys no row holds (one only by case).
TEST_P(FieldTest, LookupsOverManyRowsShowEachRowsOwnKey)
{
    goods->fieldByName(QStringLiteral("GoodsName"))->setValue(QStringLiteral("甲"));
    goods->post();
    const QStringList cataNames{QStringLiteral("成品"), QStringLiteral("半成品"), QStringLiteral("材料")};
    for (int i = 0; i < 90; ++i)
        addGoods(QStringLiteral("S%1").arg(i), QStringLiteral("名%1").arg(i), 0, 1 + i % 3);
    TableDataset cata(QStringLiteral("dt_cata"));
    cata.open();

    QStringList names;
    QStringList cataOf;
    for (int i = 0; i < 200; ++i) {
        QVariant key;
        QString name;
        QString cataName;
        switch (i % 6) {
        case 0:
            break;   // no key
        case 1:
            key = QStringLiteral("g");
            break;
        case 2:
            key = QStringLiteral("Z%1").arg(i);
            break;
        case 3:
            key = QStringLiteral("G");
            name = QStringLiteral("甲");
            break;
        default: {
            const int n = (i * 13) % 90;
            key = QStringLiteral("S%1").arg(n);
            name = QStringLiteral("名%1").arg(n);
            cataName = cataNames.at(n % 3);
        }
        }
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial) VALUES ('N', ?)"), {key});
        names << name;
        cataOf << cataName;
    }
    QueryDataset lines;
    lines.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    Field* name = lines.addLookupField(QStringLiteral("goodsname"), QStringLiteral("goin_ourserial"), goods.get(),
                                       QStringLiteral("ourserial"), QStringLiteral("GoodsName"));
    lines.addLookupField(QStringLiteral("cata"), QStringLiteral("goin_ourserial"), goods.get(),
                         QStringLiteral("ourserial"), QStringLiteral("catavalue"));
    Field* cataName = lines.addLookupField(QStringLiteral("cataname"), QStringLiteral("cata"), &cata,
                                           QStringLiteral("id"), QStringLiteral("cata_name"));
    lines.open();
    lines.last();
    ASSERT_EQ(lines.rowCount(), 200);
    QList<int> order;
    for (int r = 199; r >= 100; --r)
        order << r;
    for (int r = 0; r < 100; ++r)
        order << r;
    for (int r : order) {
        EXPECT_EQ(lines.textAt(r, cataName->index()), cataOf.at(r)) << r;
        EXPECT_EQ(lines.textAt(r, name->index()), names.at(r)) << r;
    }
}

TEST_P(FieldTest, CalculatedFieldsFollowTheRow)
{
    goods->post();
    goods->close();
    Field* twice = goods->addCalculatedField(QStringLiteral("twice"), ColumnType::Float);
    goods->onCalcFields = [](Dataset& d) {
        d.fieldByName(QStringLiteral("twice"))->setValue(d.fieldByName(QStringLiteral("GoodsNum"))->asFloat() * 2);
    };
    goods->open();
    EXPECT_EQ(twice->asFloat(), 0);
    goods->edit();
    goods->fieldByName(QStringLiteral("GoodsNum"))->setValue(2.5);
    EXPECT_EQ(twice->asString(), QStringLiteral("5"));
    goods->post();
    EXPECT_EQ(goods->textAt(0, twice->index()), QStringLiteral("5"));
    EXPECT_THROW(twice->setValue(1), DataError);
}

LC_BOTH_BACKENDS(FieldTest);

} // namespace

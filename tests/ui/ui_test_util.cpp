/*
 * Fixture support for the UI tests: the schema of two small tables, per-test category rows and
 * scripted dialogs, goods inserts, window showing and optional screenshots. readXlsx rebuilds an
 * exported workbook's first sheet by running unzip for the shared strings, styles and sheet XML,
 * then walking the sheet with a streaming reader. Shared strings must be read before the cells,
 * because string cells refer to them by index. storedColumnWidth and typeText give the tests
 * expected column widths and per-character input-method typing.
 */
#include "ui_test_util.h"
#include "data/schema.h"
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>

namespace uitest {

void UiTest::prepareSchema()
{
    lc::Schema& s = lc::Schema::global();
    s.addTable({QStringLiteral("ui_goods"),
                {lc::textCol("ourserial", 30), lc::textCol("goodsnamecn", 20), lc::floatCol("goodsnum"),
                 lc::intCol("catavalue"), lc::dateCol("riqi"), lc::textCol("unit", 10), lc::memoCol("memo")},
                {},
                {}});
    s.addTable({QStringLiteral("ui_cata"), {lc::textCol("name", 20)}, {}, {}});
}

// The three categories go in in this order, so their ids are 1, 2 and 3, which the goods rows and
// lookup tests rely on.
void UiTest::SetUp()
{
    lctest::SqliteTest::SetUp();
    dialogs = scriptedDialogs();
    for (const char* name : {"成品", "半成品", "材料"})
        db().execute(QStringLiteral("insert into ui_cata (name) values (?)"), {QString::fromUtf8(name)});
}

void UiTest::TearDown()
{
    // The dialogs are released before the base teardown closes the database.
    dialogs.reset();
    lctest::SqliteTest::TearDown();
}

void UiTest::addGoods(int n)
{
    // One transaction around all n inserts, committed at the end.
    lc::Transaction tx(db());
    for (int i = 1; i <= n; ++i)
        db().execute(QStringLiteral("insert into ui_goods (ourserial, goodsnamecn, goodsnum, catavalue, riqi, unit) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                      double(i), 1 + i % 3, QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                      QStringLiteral("个")});
    tx.commit();
}

void UiTest::addGoods(const QString& ourserial, const QString& name, double num, int cata)
{
    // Leaves riqi, unit and memo null.
    db().execute(QStringLiteral("insert into ui_goods (ourserial, goodsnamecn, goodsnum, catavalue) values (?, ?, ?, ?)"),
                 {ourserial, name, num, cata});
}

void showAndWait(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Lets events queued by showing, such as the grid wheel hook install, run before the test goes
    // on.
    QCoreApplication::processEvents();
}

void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("SHOT_DIR");
    // Without SHOT_DIR this does nothing.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

namespace {

QString unzip(const QString& file, const QString& member)
{
    QProcess p;
    // -p writes the member to standard output; if the process does not finish within 60 s the
    // result is empty.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int columnNumber(const QString& ref)
{
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        // Letters are read in base 26 up to the first digit: "B3" gives 2 and "AA10" gives 27.
        // Only uppercase letters give the right value.
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n;
}

} // namespace

Sheet readXlsx(const QString& fileName)
{
    Sheet sheet;
    QStringList shared;
    {
        QXmlStreamReader x(unzip(fileName, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // A shared item may hold several text runs; they are joined into one string.
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    sheet.stylesXml = unzip(fileName, QStringLiteral("xl/styles.xml"));
    sheet.sheetXml = unzip(fileName, QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader x(sheet.sheetXml);
    int row = 0, col = 0;
    Sheet::Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == u"row") {
                row = a.value(QLatin1String("r")).toInt();
                // Creates an empty entry, so a row with no cells still appears in rows.
                sheet.rows[row];
                if (a.hasAttribute(QLatin1String("ht")))
                    sheet.rowHeights[row] = a.value(QLatin1String("ht")).toDouble();
            } else if (x.name() == u"col") {
                // Only the first column of each range is kept, with its width exactly as written.
                sheet.colWidths.append(std::make_pair(a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("width")).toDouble()));
            } else if (x.name() == u"c") {
                col = columnNumber(a.value(QLatin1String("r")).toString());
                cell = {};
                cell.type = a.value(QLatin1String("t")).toString();
                cell.style = a.value(QLatin1String("s")).toInt();
            } else if (x.name() == u"v") {
                const QString v = x.readElementText();
                // A "s" cell holds an index into the shared strings; an index past the end gives
                // an empty string.
                cell.text = cell.type == u"s" ? shared.value(v.toInt()) : v;
            } else if (x.name() == u"t") {
                // Inline-string cells carry their text in t elements, which are appended.
                cell.text += x.readElementText();
            }
        } else if (x.isEndElement() && x.name() == u"c") {
            // The cell is stored only at its end tag, once its value has been read.
            sheet.rows[row][col] = cell;
        }
    }
    return sheet;
}

double storedColumnWidth(double chars)
{
    // Character width 7 px with 5 px padding, kept in 1/256 steps.
    const int px = int(chars * 7 + 0.5) + 5;
    // Example: 10 characters gives int(70.5) + 5 = 75 px, and 75 / 7 × 256 = 2742.86, floored to
    // 2742, gives 10.7109375.
    return std::floor(px / 7.0 * 256.0) / 256.0;
}

} // namespace uitest

#include <QInputMethodEvent>

namespace uitest {

void typeText(QWidget* w, const QString& text)
{
    // Each character is committed in its own input method event, sent synchronously to the widget.
    for (QChar c : text) {
        QInputMethodEvent e;
        e.setCommitString(QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace uitest

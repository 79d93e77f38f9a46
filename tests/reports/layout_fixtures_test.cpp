// Every report layout laid out over its own small rows and compared with the
// page text kept beside them, in tests/reports/layouts/<layout>/:
//   rows.json     the datasets the layout names, each with its columns (name:
//                 text, memo, integer, float, date or datetime) and its rows;
//                 the first row is a dataset's current row
//   expected.txt  the page text: every item of every page with its band,
//                 kind, place and size in mm, final text, alignment other
//                 than left, bold and ruled sides
// Any difference fails. After a deliberate change of a layout or of the
// engine, run the test with LC_UPDATE_LAYOUT_TEXT=1 to write the expected
// texts again, and review the change in the diff.
#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "reports/page_model.h"
#include "reports/report_layout.h"
#include "reports/report_renderer.h"
#include "reports/report_window.h"
#include "reports/text_fit.h"
#include "test_db.h"
#include "pdf_tools.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

using namespace lc;

namespace {

const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(14, 30, 9));

QString fixtureRoot()
{
    return QStringLiteral(LC_LAYOUT_FIXTURE_DIR);
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (!doc.isObject())
        throw std::runtime_error(path.toStdString() + ": " + err.errorString().toStdString());
    return doc.object();
}

ColumnType columnType(const QString& name)
{
    static const QHash<QString, ColumnType> types = {
        {QStringLiteral("text"), ColumnType::Text},       {QStringLiteral("memo"), ColumnType::Memo},
        {QStringLiteral("integer"), ColumnType::Integer}, {QStringLiteral("float"), ColumnType::Float},
        {QStringLiteral("date"), ColumnType::Date},       {QStringLiteral("datetime"), ColumnType::DateTime}};
    if (!types.contains(name))
        throw std::runtime_error("unknown column type " + name.toStdString());
    return types.value(name);
}

QVariant cellValue(const QJsonValue& v, ColumnType type)
{
    if (v.isNull() || v.isUndefined())
        return {};
    switch (type) {
    case ColumnType::Date: return QDate::fromString(v.toString(), Qt::ISODate);
    case ColumnType::DateTime: return QDateTime::fromString(v.toString(), Qt::ISODate);
    case ColumnType::Integer: return v.toInteger();
    case ColumnType::Float: return v.toDouble();
    default: return v.toVariant();
    }
}

// The datasets of one fixture, each over a table of its own in a fresh
// database.
class FixtureData {
public:
    explicit FixtureData(const QJsonObject& datasets)
    {
        for (auto it = datasets.begin(); it != datasets.end(); ++it) {
            const QJsonObject d = it.value().toObject();
            Table t{it.key(), QStringLiteral("fx_%1").arg(m_tables.size() + 1), {}, d.value(u"rows").toArray()};
            const QJsonObject cols = d.value(u"columns").toObject();
            for (auto c = cols.begin(); c != cols.end(); ++c)
                t.columns.append({c.key(), columnType(c.value().toString()), 250, {}});
            Schema::global().addTable({t.table, t.columns, {}, {}});
            m_tables.append(t);
        }
        lctest::openFresh(lctest::Backend::SQLite);
        for (const Table& t : m_tables) {
            QStringList names;
            QStringList marks;
            for (const Column& c : t.columns) {
                names << c.name;
                marks << QStringLiteral("?");
            }
            const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                       .arg(t.table, names.join(u", "), marks.join(u", "));
            for (const QJsonValue& r : t.rows) {
                const QJsonObject row = r.toObject();
                QVariantList values;
                for (const Column& c : t.columns)
                    values << cellValue(row.value(c.name), c.type);
                Database::instance().execute(insert, values);
            }
            auto* q = new QueryDataset(&m_owner);
            q->setSql(QStringLiteral("select * from %1 order by id").arg(t.table));
            q->open();
            m_datasets.insert(t.name, q);
        }
    }
    ~FixtureData() { Database::instance().close(); }

    void bindTo(ReportWindow& report) const
    {
        for (auto it = m_datasets.begin(); it != m_datasets.end(); ++it)
            report.bind(it.key(), it.value());
    }

private:
    struct Table {
        QString name;   // as the layout names it, "frmX.Q_Y"
        QString table;
        QList<Column> columns;
        QJsonArray rows;
    };
    QObject m_owner;
    QList<Table> m_tables;
    QMap<QString, Dataset*> m_datasets;
};

QString mm(double v)
{
    return QString::number(v, 'f', 1);
}

// The page model as reviewable text: one line per item.
QString pageText(const PageModel& m)
{
    QStringList out;
    const QSizeF paper = m.paperSize();
    out << QStringLiteral("%1 %2, paper %3 x %4 mm, %5 page(s)")
               .arg(m.layoutName, m.caption, mm(paper.width()), mm(paper.height()))
               .arg(m.pageCount());
    for (const ReportPage& p : m.pages) {
        out << QStringLiteral("-- page %1 --").arg(p.number);
        for (const PageItem& it : p.items) {
            QString line = QStringLiteral("%1 %2 [%3 %4 %5 %6]")
                               .arg(bandTypeName(it.band), itemTypeName(it.type), mm(it.rect.x()),
                                    mm(it.rect.y()), mm(it.rect.width()), mm(it.rect.height()));
            if (it.isText())
                line += QStringLiteral(" \"%1\"").arg(it.printed().replace(u'\n', QStringLiteral("\\n")));
            if (it.align & Qt::AlignHCenter)
                line += QStringLiteral(" align=center");
            else if (it.align & Qt::AlignRight)
                line += QStringLiteral(" align=right");
            if (it.font.bold)
                line += QStringLiteral(" bold");
            if (it.isText() && it.font.size != it.layoutSize)
                line += QStringLiteral(" size=%1").arg(it.font.size, 0, 'f', 2);
            if (!it.frame.isEmpty())
                line += QStringLiteral(" frame=") + it.frame;
            out << line;
        }
    }
    return out.join(u'\n') + u'\n';
}

QStringList fixtureFolders()
{
    return QDir(fixtureRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The layout `name` laid out over its fixture rows; `prepare` sets what an
// opener would set.
PageModel layFixture(const QString& name, const std::function<void(ReportWindow&)>& prepare = {})
{
    const QDir dir(QDir(fixtureRoot()).filePath(name));
    const QJsonObject rows = readJson(dir.filePath(QStringLiteral("rows.json")));
    FixtureData data(rows.value(u"datasets").toObject());
    ReportWindow report(name, nullptr);
    data.bindTo(report);
    report.setPrintTime(kPrintTime);
    // The rows offer every dataset and field the layout reads.
    EXPECT_EQ(report.contractProblems(), QStringList());
    if (prepare)
        prepare(report);
    return report.pageModel();
}

} // namespace

// Each layout in the resources has its folder, and each folder a layout.
TEST(ReportLayoutFixtures, EveryLayoutHasAFolder)
{
    EXPECT_EQ(fixtureFolders(), ReportLayout::availableLayouts()) << "folders in " << fixtureRoot().toStdString();
}

TEST(ReportLayoutFixtures, PagesMatchTheExpectedText)
{
    const bool update = qEnvironmentVariableIntValue("LC_UPDATE_LAYOUT_TEXT") != 0;
    for (const QString& name : fixtureFolders()) {
        SCOPED_TRACE(name.toStdString());
        const QDir dir(QDir(fixtureRoot()).filePath(name));
        QString actual;
        try {
            const PageModel model = layFixture(name);
            actual = pageText(model);
            // With SHOT_DIR set, the pages are saved as pictures to look at.
            if (const QString shots = qEnvironmentVariable("SHOT_DIR"); !shots.isEmpty())
                saveReportPages(model, shots);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }

        const QString expectedPath = dir.filePath(QStringLiteral("expected.txt"));
        QFile f(expectedPath);
        if (update) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual.toUtf8());
            std::cout << "wrote " << expectedPath.toStdString() << "\n";
            continue;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no " << expectedPath.toStdString() << " (run with LC_UPDATE_LAYOUT_TEXT=1 to write it)";
            continue;
        }
        const QString expected = QString::fromUtf8(f.readAll());
        if (expected == actual)
            continue;
        const QStringList e = expected.split(u'\n');
        const QStringList a = actual.split(u'\n');
        qsizetype i = 0;
        while (i < e.size() && i < a.size() && e[i] == a[i])
            ++i;
        ADD_FAILURE() << expectedPath.toStdString() << " differs from line " << i + 1 << ":\n  expected: "
                      << e.value(i).toStdString() << "\n  actual:   " << a.value(i).toStdString()
                      << "\n(after a deliberate change run with LC_UPDATE_LAYOUT_TEXT=1 and review the diff)";
    }
}

// Over every layout's rows (long names and addresses, six-figure amounts):
// each text lies within its box, on as many lines as the box holds, at no
// less than three quarters of its size; a figure prints whole at whatever
// size it needs.
TEST(ReportLayoutFixtures, EveryTextFitsItsBoxAndEveryFigureIsWhole)
{
    for (const QString& name : fixtureFolders()) {
        SCOPED_TRACE(name.toStdString());
        PageModel m;
        try {
            m = layFixture(name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        for (const ReportPage& p : m.pages)
            for (const PageItem& it : p.items) {
                if (!it.isText() || it.text.isEmpty())
                    continue;
                const QString printed = it.printed();
                SCOPED_TRACE(printed.toStdString());
                const QRectF box = it.textRect();
                EXPECT_LE(reportTextWidth(printed, it.font), box.width() + 0.1);
                const int lines = int(printed.count(u'\n')) + 1;
                if (lines > 1) {
                    EXPECT_LE(lines * reportLineSpacing(it.font), box.height() + 0.1);
                }
                if (it.figure) {
                    EXPECT_FALSE(it.text.contains(kReportEllipsis));
                    EXPECT_EQ(lines, 1);
                } else {
                    EXPECT_GE(it.font.size, it.layoutSize * kReportTextFloor - 0.1);
                }
            }
    }
}

// Switching off the prices of a delivery note or purchase receipt empties
// their cells but keeps every ruling of the table.
TEST(ReportLayoutFixtures, SwitchedOffFieldsKeepTheirCellFrames)
{
    using Rule = QPair<QString, QString>; // place and ruled sides
    auto rulings = [](const PageModel& m) {
        QList<Rule> out;
        for (const ReportPage& p : m.pages)
            for (const PageItem& it : p.items)
                if (!it.frame.isEmpty())
                    out << Rule(QStringLiteral("%1 %2 %3 %4")
                                    .arg(it.rect.x())
                                    .arg(it.rect.y())
                                    .arg(it.rect.width())
                                    .arg(it.rect.height()),
                                it.frame);
        return out;
    };
    auto sums = [](const PageModel& m) {
        QStringList out;
        for (const ReportPage& p : m.pages)
            for (const PageItem& it : p.items)
                if (it.type == ReportItemType::Sum)
                    out << it.text;
        return out;
    };
    const QStringList off = {QStringLiteral("kdgd_price"), QStringLiteral("kdgd_total"), QStringLiteral("kdgd_memo")};
    for (const char* layout : {"TfrmRxsmxd", "TfrmRxsmxd1", "TfrmRCaigou"}) {
        SCOPED_TRACE(layout);
        const QString name = QString::fromLatin1(layout);
        const PageModel all = layFixture(name);
        const PageModel without = layFixture(name, [&](ReportWindow& r) {
            for (const QString& id : off)
                r.setItemEnabled(id, false);
        });
        ASSERT_EQ(without.pageCount(), all.pageCount());
        EXPECT_EQ(rulings(without), rulings(all));
        for (const ReportPage& p : without.pages)
            for (const QString& id : off)
                EXPECT_TRUE(p.itemsById(id).isEmpty()) << id.toStdString();
        // The price column had something to hide.
        EXPECT_FALSE(all.pages[0].itemsById(QStringLiteral("kdgd_price")).isEmpty());
        // The totals still print.
        EXPECT_FALSE(sums(all).isEmpty());
        EXPECT_EQ(sums(without), sums(all));
    }
}

// Every layout printed through a printer to a PDF file is its export: the
// same pages, the same text read back (every character the pages print) and
// the same picture; the printer draws from the paper's corner, not from the
// corner of its printable area.
TEST(ReportLayoutFixtures, PrintedToAFileEveryLayoutIsItsExport)
{
    if (!rtest::havePoppler())
        GTEST_FAIL() << "pdftotext or pdftoppm is missing (poppler-utils, which scripts/install-deps installs)";
    QTemporaryDir dir;
    // The characters of a text, blanks left out, in order.
    auto characters = [](const QStringList& texts) {
        QString all = texts.join(QString());
        all.remove(QRegularExpression(QStringLiteral("\\s")));
        std::sort(all.begin(), all.end());
        return all;
    };
    for (const QString& name : fixtureFolders()) {
        SCOPED_TRACE(name.toStdString());
        const PageModel m = layFixture(name);
        const QString exported = dir.filePath(name + QStringLiteral("_export.pdf"));
        const QString printed = dir.filePath(name + QStringLiteral("_printed.pdf"));
        QString error;
        ASSERT_TRUE(writeReportPdf(m, exported, &error)) << error.toStdString();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        ASSERT_TRUE(printReport(m, &printer, &error)) << error.toStdString();

        const QStringList text = rtest::textOf(exported);
        QStringList modelTexts;
        for (const ReportPage& p : m.pages)
            for (const PageItem& it : p.items)
                if (it.isText())
                    modelTexts << it.printed();
        EXPECT_EQ(characters(text), characters(modelTexts));
        EXPECT_EQ(rtest::textOf(printed), text);

        const QList<QImage> a = rtest::picturesOf(exported, 30);
        const QList<QImage> b = rtest::picturesOf(printed, 30);
        ASSERT_EQ(a.size(), m.pageCount());
        ASSERT_EQ(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_LT(rtest::differingShare(a[i], b[i], 64), 0.0005) << "page " << i + 1;
        if (const QString shots = qEnvironmentVariable("SHOT_DIR"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QFile::copy(printed, QDir(shots).filePath(name + QStringLiteral("_printed.pdf")));
            QFile::copy(exported, QDir(shots).filePath(name + QStringLiteral("_export.pdf")));
        }
    }
}

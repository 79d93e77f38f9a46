// Export of a grid to an .xlsx file.
#include "ui/db_grid.h"
#include "ui/grid_export.h"
#include "ui_test_util.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace lc;

namespace {

class UiExport : public uitest::UiTest {
protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        grid.setDataSource(&ds);
        QFont f(QStringLiteral("宋体"));
        f.setPointSize(11);
        grid.setFont(f);
        grid.setColumns({DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("编号"), 100),
                         DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名称"), 140),
                         DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("数量"), 70)});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    TableDataset ds{QStringLiteral("ui_goods")};
    DbGrid grid;
};

} // namespace

TEST_F(UiExport, EmptyDatasetGivesTheTitleRowAndOneEmptyRow)
{
    ds.open();
    dialogs->answerFileName(path(QStringLiteral("empty")));   // ".xlsx" is added
    DBGrid2Excel(&grid);
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("导出EXCEL结束!")});
    EXPECT_EQ(dialogs->shown().last().caption, "DBGrid2Excel");
    EXPECT_EQ(dialogs->shown().last().icon, MessageIcon::Information);
    EXPECT_EQ(files(), QStringList{QStringLiteral("empty.xlsx")});

    const uitest::Sheet s = uitest::readXlsx(path(QStringLiteral("empty.xlsx")));
    EXPECT_EQ(s.rows.keys(), (QList<int>{1, 2}));
    EXPECT_EQ(s.text(1, 1), "ourserial");   // field names, not the titles
    EXPECT_EQ(s.text(1, 3), "goodsnum");
    EXPECT_TRUE(s.has(2, 1));
    EXPECT_EQ(s.text(2, 1), "");
    EXPECT_EQ(s.rowHeights.value(1), 20);
    EXPECT_EQ(s.rowHeights.value(2), 16);
}

// The file box proposes the window's title as the name (as a PDF export
// proposes the report's caption), and the spreadsheet gets the permissions
// of any new file under the user's umask, as a PDF does.
TEST_F(UiExport, ProposesTheWindowsTitleAndWritesWithTheUsersUsualPermissions)
{
    ds.open();
    grid.setWindowTitle(QStringLiteral("入库单查询"));
    const mode_t before = ::umask(022);
    const auto restore = qScopeGuard([before] { ::umask(before); });
    const struct {
        mode_t umask;
        QFile::Permissions expected;
    } cases[] = {
        {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
        {027, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        ::umask(c.umask);
        const QString file = path(QStringLiteral("export%1.xlsx").arg(c.umask));
        dialogs->clearShown();
        dialogs->answerFileName(file);
        DBGrid2Excel(&grid);
        ASSERT_EQ(dialogs->shown().first().kind, ScriptedDialogs::Shown::SaveFile);
        EXPECT_EQ(dialogs->shown().first().proposed, QStringLiteral("入库单查询.xlsx"));
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("导出EXCEL结束!")});
        EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), c.expected);
    }
    // A window without a title proposes no name.
    grid.setWindowTitle(QString());
    dialogs->clearShown();
    dialogs->answerFileName(QString());
    DBGrid2Excel(&grid);
    EXPECT_EQ(dialogs->shown().first().proposed, QString());
}

TEST_F(UiExport, RowsFollowTheDatasetWithTextAsTextAndNumbersAsNumbers)
{
    addGoods(QStringLiteral("000123"), QStringLiteral("螺丝"), 12.5);
    addGoods(QStringLiteral("000200"), QStringLiteral("垫片"), 0);
    addGoods(QStringLiteral("X9"), QStringLiteral("不导出"), 3);
    addGoods(QStringLiteral("000300"), QStringLiteral("空数量"), 0);
    db().execute(QStringLiteral("update ui_goods set goodsnum = null where ourserial = '000300'"));
    QueryDataset q;
    q.setSql(QStringLiteral("select * from ui_goods where ourserial like ? order by goodsnum desc"),
             {QStringLiteral("000%")});
    q.open();
    q.next();   // the cursor stays where the window left it
    grid.setDataSource(&q);

    dialogs->answerFileName(path(QStringLiteral("goods.xlsx")));
    DBGrid2Excel(&grid);
    EXPECT_EQ(q.recNo(), 2);
    const uitest::Sheet s = uitest::readXlsx(path(QStringLiteral("goods.xlsx")));
    ASSERT_EQ(s.rows.keys(), (QList<int>{1, 2, 3, 4}));   // rows 2 to n+1
    EXPECT_EQ(s.text(2, 1), "000123");
    EXPECT_NE(s.type(2, 1), "n");   // a string cell: the zeros stay
    EXPECT_EQ(s.text(2, 2), "螺丝");
    EXPECT_EQ(s.text(2, 3), "12.5");
    EXPECT_TRUE(s.type(2, 3).isEmpty() || s.type(2, 3) == "n");
    EXPECT_EQ(s.text(3, 1), "000200");
    EXPECT_EQ(s.text(3, 3), "0");
    EXPECT_EQ(s.text(4, 3), "");   // an empty number stays empty

    // Widths are pixels / 7; the grid's font; a grey title fill.
    ASSERT_EQ(s.colWidths.size(), 3);
    EXPECT_DOUBLE_EQ(s.colWidths[0].second, uitest::storedColumnWidth(100 / 7));
    EXPECT_DOUBLE_EQ(s.colWidths[1].second, uitest::storedColumnWidth(140 / 7));
    EXPECT_TRUE(s.stylesXml.contains(QStringLiteral("宋体")));
    EXPECT_TRUE(s.stylesXml.contains(QStringLiteral("<sz val=\"11\"/>")));
    EXPECT_TRUE(s.stylesXml.contains(QStringLiteral("FFC0C0C0")));
}

TEST_F(UiExport, CancelNothingAndUnwritableFilesLeaveNothingBehind)
{
    addGoods(3);
    ds.open();
    dialogs->answerFileName(QString());
    dialogs->answerFileName(QStringLiteral("   "));
    DBGrid2Excel(&grid);
    DBGrid2Excel(&grid);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_TRUE(files().isEmpty());

    // A closed dataset: not even the dialog.
    ds.close();
    DBGrid2Excel(&grid);
    ds.open();

    // A folder that does not exist.
    dialogs->answerFileName(path(QStringLiteral("nowhere/goods.xlsx")));
    DBGrid2Excel(&grid);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("无法写入文件")));
    EXPECT_EQ(dialogs->shown().last().icon, MessageIcon::Error);

    // A place where no file can be made.
    dialogs->answerFileName(QStringLiteral("/proc/goods.xlsx"));
    DBGrid2Excel(&grid);
    ASSERT_EQ(dialogs->messages().size(), 2);
    EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("无法写入文件")));

    // The name of a folder: the workbook is written under a temporary name
    // and cannot replace it; the folder stays and no temporary is left.
    QDir(dir.path()).mkdir(QStringLiteral("old.xlsx"));
    QFile inner(path(QStringLiteral("old.xlsx/keep.txt")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    dialogs->answerFileName(path(QStringLiteral("old.xlsx")));
    DBGrid2Excel(&grid);
    ASSERT_EQ(dialogs->messages().size(), 3);
    EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("同名的文件夹已存在")));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("old.xlsx/keep.txt"))));
}

TEST_F(UiExport, PendingEditIsPostedFirstAndAnExistingFileIsReplaced)
{
    addGoods(2);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnamecn"))->setAsString(QStringLiteral("新名称"));
    const QString file = path(QStringLiteral("g.xlsx"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    writeGridXlsx(&grid, file);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    const uitest::Sheet s = uitest::readXlsx(file);
    EXPECT_EQ(s.text(2, 2), "新名称");
    EXPECT_EQ(s.text(3, 2), "商品2");
    EXPECT_EQ(files(), QStringList{QStringLiteral("g.xlsx")});
}

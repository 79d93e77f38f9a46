// The scrap store's goods master and its pictures: the picture files (names,
// same-second copies, failed copies, stored texts that name other folders),
// pictures of a stored and of a new goods, a refused save, the number fixed
// once saved, and "清除". On both drivers, with a temporary picture folder.
#include "masterdata/Formgoodpic.h"
#include "masterdata/Formgoodsbf.h"
#include "masterdata/goods_pictures.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString kAddFailed = QStringLiteral("添加图片过程中发生错误，请重试！  ");

class ScrapGoodsTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(folder.isValid() && sources.isValid());
        lc::setPictureFolder(folder.path());
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(source("a.png")));
        ASSERT_TRUE(img.save(source("b.png")));
    }
    void TearDown() override
    {
        lc::setPictureFolder({});
        WindowFixture::TearDown();
    }

    QString source(const QString& name) const { return QDir(sources.path()).filePath(name); }
    QStringList imageFiles() const
    {
        return QDir(QDir(folder.path()).filePath("image")).entryList(QDir::Files, QDir::Name);
    }
    void addScrapGoods(const QString& goods)
    {
        db().execute("insert into goodsdetailbf (ourserial, catavalue) values (?, 1)", {goods});
    }
    QStringList picturesOf(const QString& goods)
    {
        QSqlQuery q = db().exec("select pic_path from pic where pic_ourserial = ? order by pic_path", {goods});
        QStringList r;
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    int pictureRows() { return db().scalar("select count(*) from pic").toInt(); }
    static QStringList items(QComboBox* c)
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }
    // "添加..." with `file` chosen in the open dialog.
    void addPicture(TfrmGoodsbf& w, const QString& file)
    {
        dialogs->answerFileName(file);
        QTest::mouseClick(w.btnAddPic, Qt::LeftButton);
    }
    // New goods `number` on the detail page, category chosen.
    void newGoods(TfrmGoodsbf& w, const QString& number)
    {
        dialogs->answerInput(number);
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        w.DBLookupComboBox3->loadEntries();
        w.DBLookupComboBox3->setCurrentIndex(w.DBLookupComboBox3->findText(QStringLiteral("成品")));
        emit w.DBLookupComboBox3->activated(w.DBLookupComboBox3->currentIndex());
    }

    QTemporaryDir folder, sources;
};

LC_BOTH_BACKENDS(ScrapGoodsTest);

TEST_P(ScrapGoodsTest, CopiesInOneSecondKeepEveryFile)
{
    const QDateTime t(QDate(2024, 3, 15), QTime(15, 30, 5));
    const QString first = lc::copyPictureIn(source("a.png"), t);
    const QString second = lc::copyPictureIn(source("b.png"), t);
    EXPECT_EQ(first, "\\image\\20240315153005.png");
    EXPECT_EQ(second, "\\image\\20240315153005_1.png");
    EXPECT_EQ(imageFiles(), (QStringList{"20240315153005.png", "20240315153005_1.png"}));
    EXPECT_TRUE(QFileInfo(lc::pictureFile(first)).isFile());

    // A source that cannot be read leaves nothing behind.
    EXPECT_THROW(lc::copyPictureIn(source("missing.png"), t), lc::DataError);
    EXPECT_EQ(imageFiles().size(), 2);

    // Stored texts name a file of the image folder, nothing else.
    for (const char* bad : {"", "x.png", "\\image\\", "\\image\\..", "\\image\\..\\secret", "\\other\\a.png"})
        EXPECT_TRUE(lc::pictureFile(QString::fromLatin1(bad)).isEmpty()) << bad;
    lc::removePictureFile("\\image\\..\\" + QFileInfo(folder.path()).fileName());
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
}

TEST_P(ScrapGoodsTest, PicturesOfAStoredGoodsAreWrittenAtOnceAndTheNewestShown)
{
    addScrapGoods("S1");
    addScrapGoods("S2");
    TfrmGoodsbf w;
    ASSERT_TRUE(w.Q_List->locate("ourserial", "S1"));
    w.DBGrid1DblClick();
    EXPECT_EQ(w.CB_Pic->count(), 0);
    EXPECT_TRUE(w.picture().isNull());

    addPicture(w, source("a.png"));
    addPicture(w, source("b.png"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    const QStringList rows = picturesOf("S1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(imageFiles().size(), 2);   // two files, even when both came in one second
    EXPECT_EQ(items(w.CB_Pic), rows);
    EXPECT_EQ(w.CB_Pic->currentText(), rows.last());
    EXPECT_FALSE(w.picture().isNull());
    lctest::shot(w, "scrap_goods_detail", true);

    // A failed copy shows the window's text with the cause beneath it (the
    // file and the system's reason in the details) and writes no row.
    addPicture(w, source("missing.png"));
    EXPECT_EQ(dialogs->messages(), QStringList{kAddFailed + QStringLiteral("\n无法读取所选的图片文件。")});
    EXPECT_TRUE(dialogs->lastDetails().startsWith(QDir::toNativeSeparators(source("missing.png")) + ": "))
        << dialogs->lastDetails().toStdString();
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("错误"));
    EXPECT_EQ(picturesOf("S1").size(), 2);
    EXPECT_EQ(imageFiles().size(), 2);

    // A click on the preview enlarges it in the viewer.
    auto viewed = [this](bool withPicture) {
        dialogs->answerModal([withPicture](QWidget* v) {
            auto* f = qobject_cast<TfrmGoodPic*>(v);
            EXPECT_NE(f, nullptr);
            if (f) {
                EXPECT_EQ(f->windowTitle(), "frmGoodPic");
                EXPECT_EQ(f->Image1->pixmap().isNull(), !withPicture);
            }
            return int(lc::ModalOk);
        });
    };
    viewed(true);
    QTest::mouseClick(w.Image1, Qt::LeftButton);

    // Another goods shows its own (none); its empty preview opens an empty viewer.
    ASSERT_TRUE(w.Q_List->locate("ourserial", "S2"));
    EXPECT_EQ(w.CB_Pic->count(), 0);
    EXPECT_TRUE(w.picture().isNull());
    viewed(false);
    QTest::mouseClick(w.Image1, Qt::LeftButton);
    EXPECT_TRUE(dialogs->allAnswered());
}

// A picture whose row the database does not take: a refusal of the row is
// said beneath the window's text, a lost connection alone; the engine's
// text is in the details, and the copied file goes again.
TEST_P(ScrapGoodsTest, APictureRowNotStoredIsSaidByItsCauseAndLeavesNoFile)
{
    using Kind = lc::DatabaseError::Kind;
    addScrapGoods("S1");
    auto other = lctest::openSecond(db());
    const struct {
        const char* name;
        bool onSqlite;
        std::function<void()> provoke;
        QString said, details;
    } cases[] = {
        {"refused by a rule of the table", true,
         [&] { lctest::refuseWrites(db(), "pic", "INSERT", "refused by the table"); },
         kAddFailed + "\n" + lc::DatabaseError::wording(Kind::Other), "refused by the table"},
        {"connection lost midway", false, [&] { lctest::loseConnectionOn(*other, "pic", "INSERT"); },
         lc::DatabaseError::wording(Kind::ConnectionLost), "terminating connection"},
    };
    for (const auto& c : cases) {
        if (db().driver() == lc::Driver::SQLite && !c.onSqlite)
            continue;
        SCOPED_TRACE(c.name);
        TfrmGoodsbf w;
        ASSERT_TRUE(w.Q_List->locate("ourserial", "S1"));
        w.DBGrid1DblClick();
        dialogs->clearShown();
        c.provoke();
        addPicture(w, source("a.png"));
        ASSERT_EQ(dialogs->messages().size(), 1);
        EXPECT_EQ(dialogs->lastMessage(), c.said);
        EXPECT_TRUE(dialogs->lastDetails().contains(c.details)) << dialogs->lastDetails().toStdString();
        EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("错误"));
        EXPECT_EQ(imageFiles(), QStringList{});
        EXPECT_EQ(w.CB_Pic->count(), 0);
    }
    if (db().driver() == lc::Driver::PostgreSQL)
        lctest::loseConnectionOn(*other, "pic", "INSERT", false);
    EXPECT_EQ(pictureRows(), 0);
}

TEST_P(ScrapGoodsTest, PicturesOfANewGoodsGoWithItsSave)
{
    addScrapGoods("S1");
    TfrmGoodsbf w;

    // Saved: one row per listed picture, under the number typed.
    newGoods(w, "N1");
    EXPECT_TRUE(w.DBEdit1->isEnabled());   // the number may be changed while new
    addPicture(w, source("a.png"));
    addPicture(w, source("b.png"));
    EXPECT_EQ(pictureRows(), 0);
    EXPECT_EQ(w.pendingPictures().size(), 2);
    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(picturesOf("N1").size(), 2);
    EXPECT_EQ(items(w.CB_Pic), picturesOf("N1"));
    EXPECT_FALSE(w.DBEdit1->isEnabled());   // once saved the number stays

    // Refused (the number exists): the listed pictures go with their files.
    newGoods(w, "S1");
    addPicture(w, source("a.png"));
    EXPECT_EQ(imageFiles().size(), 3);
    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), QStringLiteral("单位或者商标或者颜色或者类别不正确"));
    EXPECT_TRUE(dialogs->lastDetails().contains("ourserial")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(picturesOf("S1"), QStringList{});
    EXPECT_EQ(imageFiles().size(), 2);
    EXPECT_TRUE(w.pendingPictures().isEmpty());

    // Given up through Delete: the same.
    newGoods(w, "N2");
    addPicture(w, source("b.png"));
    dialogs->answerQuestion(true);
    QTest::mouseClick(w.s_shanchuhang, Qt::LeftButton);
    EXPECT_EQ(imageFiles().size(), 2);
    EXPECT_EQ(pictureRows(), 2);
}

TEST_P(ScrapGoodsTest, ClearRemovesTheGoodsPicturesAndFilesOnly)
{
    addScrapGoods("Q'1");
    addScrapGoods("Q");
    const QString mine = lc::copyPictureIn(source("a.png"));
    const QString other = lc::copyPictureIn(source("b.png"));
    db().execute("insert into pic (pic_ourserial, pic_path) values (?, ?)", {"Q'1", mine});
    db().execute("insert into pic (pic_ourserial, pic_path) values (?, ?)", {"Q'1", "\\image\\gone.png"});
    db().execute("insert into pic (pic_ourserial, pic_path) values (?, ?)", {"Q", other});

    TfrmGoodsbf w;
    ASSERT_TRUE(w.Q_List->locate("ourserial", "Q'1"));
    w.DBGrid1DblClick();
    EXPECT_EQ(w.CB_Pic->count(), 2);

    dialogs->answerQuestion(false, QStringLiteral("您确定要删除所有的图片吗？  "));
    QTest::mouseClick(w.btnDelPic, Qt::LeftButton);
    EXPECT_EQ(pictureRows(), 3);

    dialogs->answerQuestion(true, QStringLiteral("您确定要删除所有的图片吗？  "));
    QTest::mouseClick(w.btnDelPic, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(picturesOf("Q'1"), QStringList{});
    EXPECT_EQ(picturesOf("Q"), QStringList{other});
    EXPECT_EQ(imageFiles(), QStringList{QFileInfo(lc::pictureFile(other)).fileName()});
    EXPECT_EQ(w.CB_Pic->count(), 0);
    EXPECT_TRUE(w.picture().isNull());
}

} // namespace

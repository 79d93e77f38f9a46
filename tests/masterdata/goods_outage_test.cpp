// The goods window while the PostgreSQL server refuses connections.
#include "goods_test_support.h"

#include "data/errors.h"
#include "masterdata/Formgoods.h"
#include "ui/db_widgets.h"

#include <QToolButton>

namespace {

class GoodsOutageTest : public lctest::WindowFixture<lctest::DbTest> {};

// Saving a new goods while the server is down: the save fails, and so
// does reading the list again after it; the user is told once.
TEST_P(GoodsOutageTest, SaveWhileTheServerIsDownIsOneBox)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    auto other = lctest::openSecond(db());
    TfrmGoods w;
    auto newGoods = [&](const QString& number) {
        dialogs->answerInput(number);
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        lc::DbLookupComboBox* category = w.DBLookupComboBox3;
        category->loadEntries();
        const int i = category->findText(QStringLiteral("成品"));
        ASSERT_GE(i, 0);
        category->setCurrentIndex(i);
        emit category->activated(i);
    };
    newGoods(QStringLiteral("N1"));
    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    dialogs->clearShown();
    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages(), QStringList{lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost)});

    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM goodsdetail").toInt(), 0);
}

LC_BOTH_BACKENDS(GoodsOutageTest);

} // namespace

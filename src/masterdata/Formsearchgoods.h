#pragma once
// The goods picker "选择商品": document windows take one or several goods
// from it, query windows take one.
//
// How a caller uses it:
//
//     auto* f = new TfrmSearchGoods(this);     // opens all goods at once
//     f->Q_SearchGoods->close();
//     f->Q_SearchGoods->setSql("select * from goodsdetail where catavalue = ? order by ourserial", {1});
//     f->Q_SearchGoods->open();
//     if (lc::Dialogs::instance().execModal(f) == 1) {
//         for (const lc::Bookmark& b : f->selectedRows()) {   // document windows
//             f->Q_SearchGoods->gotoBookmark(b);
//             QString goods = f->Q_SearchGoods->fieldByName("ourserial")->asString();
//         }
//         // query windows read the current row: f->Q_SearchGoods->fieldByName(...)
//     }
//     delete f;
//
// The statement must be a "select *" over goodsdetail (the grid and the
// lookup fields read its columns). Result 1 = "确 定" (with no row selected,
// selectedRows() is the current row, empty only for an empty list), 2 =
// "取 消" or the close box.
// The picker's own search ("查 找") replaces the caller's statement, its
// restriction and its order included. Nothing is written to the database.
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lc {
class DbGrid;
class SearchTypeGroup;
}

class TfrmSearchGoods : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchGoods(QWidget* parent = nullptr);
    ~TfrmSearchGoods() override;

    // Bookmarks of Q_SearchGoods for the rows selected in DBGrid1, in grid
    // order, or of the current row (the one the grid marks) when none is
    // selected; valid until the picker is deleted.
    QList<lc::Bookmark> selectedRows() const;

    lc::QueryDataset* Q_SearchGoods;
    lc::DataSource* DS_SearchGoods;
    lc::DbGrid* DBGrid1;

    QCheckBox* chkHuoHao;
    QLineEdit* txtHuoHao;
    QCheckBox* chkCnName;
    QLineEdit* txtCnName;
    QCheckBox* chkGuiGe;
    QLineEdit* txtGuiGe;
    lc::SearchTypeGroup* rdSearchType;

    QPushButton* BitBtn1;   // 查 找
    QPushButton* BitBtn2;   // 确 定
    QPushButton* BitBtn3;   // 取 消
    QPushButton* Button1;   // 全部产品 (hidden)

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void Button1Click();
    void DBGrid1CellClick();
    void DBGrid1EnterPressed();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reopen(const QString& sql, const QVariantList& params = {});
};

#pragma once
// 采购订单选择: the picker of open purchase-order lines a receipt books
// against. It opens on every open line (internal ones included); "查 找" and
// the two sort buttons show open lines of real suppliers only (supplier not
// "内部").
//
//     auto* f = new TfrmSearchGoods2(this);
//     if (lc::Dialogs::instance().execModal(f) == 1)
//         for (const lc::Bookmark& b : f->selectedRows()) {
//             f->Q_SearchGoods->gotoBookmark(b);   // id, scod_price of the order line
//         }
//     delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lc {
class DbGrid;
}

class TfrmSearchGoods2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchGoods2(QWidget* parent = nullptr);
    ~TfrmSearchGoods2() override;

    // Bookmarks of the rows selected in DBGrid1, in grid order.
    QList<lc::Bookmark> selectedRows() const;

    // The search statement for the ticked criteria (nullopt = not ticked),
    // with its parameters.
    static QString searchSql(const lc::Dialect& dialect, const std::optional<QString>& goods,
                             const std::optional<QString>& supplier, const std::optional<QString>& order,
                             QVariantList* params);

    lc::QueryDataset* Q_SearchGoods;
    lc::DataSource* DS_SearchGoods;
    lc::DbGrid* DBGrid1;
    QCheckBox* chkHuoHao;
    QLineEdit* txtHuohao;
    QCheckBox* chkkehu;
    QComboBox* DBLookupComboBox1;
    QCheckBox* chkDingdanhao;
    QLineEdit* txtdingdanhao;
    QPushButton* BitBtn1;   // 查 找
    QPushButton* BitBtn2;   // 确 定
    QPushButton* BitBtn3;   // 取 消
    QPushButton* Button1;   // 交货时间降序
    QPushButton* Button2;   // 交货时间升序

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void Button1Click();
    void Button2Click();
    void DBGrid1CellClick();
};

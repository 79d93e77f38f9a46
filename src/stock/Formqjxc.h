#pragma once
// "出入库明细单": the stock detail sheet, opened non-modally from the main
// window and shown maximized. It lays out a month's goods summary beside the
// finished-goods receipts, the deliveries and the other receipts and issues,
// but reads nothing: its grids stay empty.
#include <QWidget>

class QLineEdit;

namespace lc {
class DbGrid;
}

class TfrmQJxc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmQJxc(QWidget* parent = nullptr);

    QLineEdit* Edit1;   // 货号查询
    QLineEdit* Edit2;   // 实际库存
    QLineEdit* Edit3;   // 可用库存
    lc::DbGrid* DBGrid1;   // 产品信息
    lc::DbGrid* DBGrid2;   // 本期成品入库（＋）
    lc::DbGrid* DBGrid3;   // 本期发货（—）
    lc::DbGrid* DBGrid4;   // 其他入库（＋）
    lc::DbGrid* DBGrid5;   // 其他出库（—）
};

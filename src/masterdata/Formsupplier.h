#pragma once
// Suppliers "供应商基本信息": the table `supplier`, numbered from counter
// "GYS". A thin configuration of lc::PartnerWindow (see partner_window.h);
// the supplier search keeps the loaded rows whose number, name, address or
// contact equals the text exactly. The list is re-read after each save.
//
// Opened modally (the data module DM must be open); shows centred on its
// owner:
//     auto* f = new TfrmSupplier(this);
//     lc::Dialogs::instance().execModal(f);
//     delete f;
#include "masterdata/partner_window.h"

class TfrmSupplier : public lc::PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmSupplier(QWidget* parent = nullptr);

    static lc::PartnerConfig supplierConfig();

    lc::QueryDataset* T_Supplier;   // "select * from supplier order by supp_no"
    lc::DataSource* DS_Supplier;
    lc::PageControl* PageControl1;
    QWidget* TabSheet1;             // 供应商列表
    QWidget* TabSheet2;             // 供应商详细资料

public slots:
    void DS_SupplierStateChange() { DataSourceStateChange(); }
    bool PageControl1Changing() { return PageControlChanging(); }
};

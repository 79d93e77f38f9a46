#pragma once
// Customers "客户基本信息": the table `customer`, numbered from counter "KH".
// A thin configuration of lc::PartnerWindow (see partner_window.h); the
// customer search finds a part of the company name or of the contact.
//
// Opened modally (the data module DM must be open); shows centred on the
// screen:
//     auto* f = new TfrmCustomer(this);
//     lc::Dialogs::instance().execModal(f);
//     delete f;
#include "masterdata/partner_window.h"

class TfrmCustomer : public lc::PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget* parent = nullptr);

    static lc::PartnerConfig customerConfig();

    lc::QueryDataset* T_Customer;   // "select * from customer order by id"
    lc::DataSource* DS_Customer;
    lc::PageControl* PageControl;
    QWidget* Tab_List;              // 客户列表
    QWidget* Tab_Detail;            // 客户详细资料

public slots:
    void DS_CustomerStateChange() { DataSourceStateChange(); }
};

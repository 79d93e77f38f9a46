#pragma once
// Company information ("公司基本信息"): edits the first row of `company`, the
// user company's own record whose address, telephone and fax the printed
// documents show. Typing into an input starts the edit (on an empty table it
// starts the first row); "保存修改" stores it and is enabled only while there
// is something to store; "放弃修改" drops the edit.
//
// Shown modally: lc::Dialogs::instance().execModal(new TfrmCompanyInfo(owner))
// and delete the window afterwards. Needs the data module (DM) for the bank
// drop-down.
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QLabel;
class QPushButton;

namespace lc {
class DbEdit;
class DbLookupComboBox;
}

class TfrmCompanyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCompanyInfo(QWidget* parent = nullptr);
    ~TfrmCompanyInfo() override;

    lc::TableDataset* T_Company;
    lc::DataSource* DS_Company;

    QLabel* Label1;                       // fixed text of the header panel
    lc::DbEdit* DBEdit1;                  // comp_company  名称
    lc::DbEdit* DBEdit2;                  // comp_corp     负责人
    lc::DbEdit* DBEdit3;                  // comp_addr     地址
    lc::DbEdit* DBEdit4;                  // comp_phone    电话
    lc::DbEdit* DBEdit5;                  // comp_fax      传真
    lc::DbEdit* DBEdit6;                  // comp_zip      邮编
    lc::DbEdit* DBEdit7;                  // comp_web      网址
    lc::DbEdit* DBEdit8;                  // comp_counts   帐号
    lc::DbEdit* DBEdit9;                  // comp_email    电子信箱
    lc::DbLookupComboBox* DBLookupComboBox1;   // comp_bankvalue 开户银行
    QPushButton* btnSave;
    QPushButton* btnCancel;

    // Closes T_Company (an unsaved edit is dropped) and ends the window.
    void done(int result) override;

public slots:
    void btnSaveClick();
    void btnCancelClick();
};

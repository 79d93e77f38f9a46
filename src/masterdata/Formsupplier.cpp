/*
 * Builds the configuration that turns the shared lc::PartnerWindow into the supplier window.
 * supplierConfig() fills one lc::PartnerConfig with the table, the column prefix, the counter
 * category, the names of the dataset, source and pages, the captions and the list columns. The
 * constructor hands that configuration to the base and then points the public members at the list
 * dataset, its source and the pages the base built from it. C++ runs member initialisers after the
 * base constructor, so those objects already exist when the members are bound.
 */
#include "masterdata/Formsupplier.h"

lc::PartnerConfig TfrmSupplier::supplierConfig()
{
    lc::PartnerConfig c;
    c.objectName = QStringLiteral("frmSupplier");
    c.caption = QStringLiteral("供应商基本信息");
    c.table = QStringLiteral("supplier");
    c.prefix = QStringLiteral("supp_");
    c.orderBy = QStringLiteral("supp_no");
    c.counterCategory = QStringLiteral("GYS");
    c.datasetName = QStringLiteral("T_Supplier");
    c.sourceName = QStringLiteral("DS_Supplier");
    c.pageControlName = QStringLiteral("PageControl1");
    c.listPageName = QStringLiteral("TabSheet1");
    c.detailPageName = QStringLiteral("TabSheet2");
    c.listPageCaption = QStringLiteral("供应商列表");
    c.detailPageCaption = QStringLiteral("供应商详细资料");
    c.zoneColumn = QStringLiteral("supp_zonenvalue");
    c.needColumn = QStringLiteral("supp_supply");
    c.mobileLabel = QStringLiteral("手机号码");
    c.accountsLabel = QStringLiteral("银行帐号");
    c.needLabel = QStringLiteral("主供产品");
    c.needHint = QStringLiteral("主要供应产品");
    c.memoLabel = QStringLiteral("备   注");
    // Each entry is a column, its caption and its width in the list grid.
    c.listColumns = {
        {QStringLiteral("supp_no"), QStringLiteral("编    号"), 70},
        {QStringLiteral("supp_company"), QStringLiteral("公司名"), 180},
        {QStringLiteral("supp_name"), QStringLiteral("联 系 人"), 80},
        {QStringLiteral("supp_phone"), QStringLiteral("电  话"), 90},
        {QStringLiteral("supp_mobile"), QStringLiteral("手机号码"), 90},
        {QStringLiteral("supp_email"), QStringLiteral("电子信箱"), 120},
    };
    c.saveFailedText = QStringLiteral("公司名重复或者地区名和银行名不正确");
    c.search = lc::PartnerConfig::Search::Exact;
    // The captions and the columns below pair by position: "名    称" searches supp_company, "地
    // 址" supp_addr; both lists must keep the same length and order.
    c.searchCaptions = {QStringLiteral("编    号"), QStringLiteral("名    称"), QStringLiteral("地    址"),
                        QStringLiteral("联 系 人")};
    c.searchColumns = {QStringLiteral("supp_no"), QStringLiteral("supp_company"), QStringLiteral("supp_addr"),
                       QStringLiteral("supp_name")};
    c.refreshAfterSave = true;
    c.centreOnOwner = true;
    return c;
}

// supplierConfig() is static, so it can be called in the base initialiser before any part of this
// object exists.
TfrmSupplier::TfrmSupplier(QWidget* parent)
    : lc::PartnerWindow(supplierConfig(), parent),
      T_Supplier(list()),
      DS_Supplier(listSource()),
      PageControl1(pages),
      TabSheet1(listPage),
      TabSheet2(detailPage)
{
}

/*
 * Builds the customer window by filling an lc::PartnerConfig and passing it to lc::PartnerWindow,
 * which creates and runs the list and detail pages. The constructor then points the named member
 * pointers at the dataset, data source, page control and pages that the base class made. The
 * customer search matches part of the company name or the contact name. The list shows six
 * columns, and a save does not reload the list.
 */
#include "masterdata/Formcustomer.h"

lc::PartnerConfig TfrmCustomer::customerConfig()
{
    lc::PartnerConfig c;
    c.objectName = QStringLiteral("frmCustomer");
    c.caption = QStringLiteral("客户基本信息");
    c.table = QStringLiteral("customer");
    c.prefix = QStringLiteral("cust_");
    c.orderBy = QStringLiteral("id");
    c.counterCategory = QStringLiteral("KH");
    c.datasetName = QStringLiteral("T_Customer");
    c.sourceName = QStringLiteral("DS_Customer");
    c.pageControlName = QStringLiteral("PageControl");
    c.listPageName = QStringLiteral("Tab_List");
    c.detailPageName = QStringLiteral("Tab_Detail");
    c.listPageCaption = QStringLiteral("客户列表");
    c.detailPageCaption = QStringLiteral("客户详细资料");
    c.zoneColumn = QStringLiteral("cust_zonevalue");
    c.needColumn = QStringLiteral("cust_need");
    c.mobileLabel = QStringLiteral("手   机");
    c.accountsLabel = QStringLiteral("帐    号");
    c.needLabel = QStringLiteral("主要需求产品");
    c.memoLabel = QStringLiteral("备    注");
    c.listColumns = {
        {QStringLiteral("cust_no"), QStringLiteral("编    号"), 70},
        {QStringLiteral("cust_company"), QStringLiteral("公司名"), 180},
        {QStringLiteral("cust_name"), QStringLiteral("联 系 人"), 80},
        {QStringLiteral("cust_email"), QStringLiteral("电子信箱"), 120},
        {QStringLiteral("cust_phone"), QStringLiteral("电  话"), 90},
        {QStringLiteral("cust_fax"), QStringLiteral("传    真"), 90},
    };
    c.saveFailedText = QStringLiteral("客户公司名重复或者地区和银行不正确");
    c.search = lc::PartnerConfig::Search::Contains;
    c.searchCaptions = {QStringLiteral("客户名称"), QStringLiteral("联 系 人")};
    c.searchColumns = {QStringLiteral("cust_company"), QStringLiteral("cust_name")};
    c.refreshAfterSave = false;
    c.centreOnOwner = false;
    return c;
}

// customerConfig() is evaluated as the base-class argument, so the base is built from it. The
// member pointers are initialised after the base is complete, which is why list(), listSource()
// and the page fields can be read here.
TfrmCustomer::TfrmCustomer(QWidget* parent)
    : lc::PartnerWindow(customerConfig(), parent),
      T_Customer(list()),
      DS_Customer(listSource()),
      PageControl(pages),
      Tab_List(listPage),
      Tab_Detail(detailPage)
{
}

#include "masterdata/Formbasesetting.h"

#include "data/errors.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"
#include "ui/tool_bar.h"

#include <QHBoxLayout>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds one descriptor; the caption of New and Edit is the same unless
// `editCaption` is given.
TfrmBaseSetting::LookupTab tab(const char* tabName, const QString& caption, const char* dataset,
                               const char* table, const QStringList& gridFields, const char* column,
                               const QString& newCaption, const QString& prompt,
                               const QString& editCaption = {})
{
    TfrmBaseSetting::LookupTab t;
    t.tabName = QString::fromLatin1(tabName);
    t.caption = caption;
    t.datasetName = QString::fromLatin1(dataset);
    t.table = QString::fromLatin1(table);
    t.gridFields = gridFields;
    t.column = QString::fromLatin1(column);
    t.newCaption = newCaption;
    t.editCaption = editCaption.isEmpty() ? newCaption : editCaption;
    t.prompt = prompt;
    return t;
}

const QStringList kAllColumns;

// Draws the captions of tabs standing on the left side horizontally.
class HorizontalTabStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab)
            s.transpose();
        return s;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                QStyleOptionTab horizontal(*tab);
                horizontal.shape = QTabBar::RoundedNorth;
                QProxyStyle::drawControl(element, &horizontal, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Puts the answers into `ds`'s row being appended or edited (the second only
// where the tab has a second column) and writes the row. When a field or the
// database refuses it the change is dropped again, so the grid never shows a
// row the database would not store, and the error goes on to the exception
// handler. When the database is busy or the connection lost, the answers
// were not at fault: the row stays in the grid, still unsaved, and 修改 (its
// box shows the answer) or the next 新建 stores it.
void storeAnswers(lc::Dataset* ds, const TfrmBaseSetting::LookupTab& t, const QString& value,
                  const QString& value2)
{
    try {
        ds->fieldByName(t.column)->setAsString(value);
        if (!t.column2.isEmpty())
            ds->fieldByName(t.column2)->setAsString(value2);
        ds->post();
    } catch (...) {
        if (ds->isEditing() && !lc::notTheInput(std::current_exception()))
            ds->cancel();
        throw;
    }
}

} // namespace

const QList<TfrmBaseSetting::LookupTab>& TfrmBaseSetting::lookupTabs()
{
    // The trailing blanks of the captions and prompts belong to the texts.
    static const QList<LookupTab> tabs = [] {
        QList<LookupTab> t;
        t << tab("Tab_Zone", u"地区设置"_s, "T_Zone", "zone", {"zone_name"}, "zone_name",
                 u"请输入地区[中文]      "_s, u"地区[中文]     "_s);
        t << tab("Tab_EmployeeType", u"员工类型"_s, "T_EmployeeType", "employeetype", {"emty_name"},
                 "emty_name", u"请输入员工类型中文]      "_s, u"员工类型[中文]     "_s);
        t << tab("Tab_Zhiwu", u"职    务"_s, "T_zhiwu", "zhiwu", kAllColumns, "zw_name",
                 u"请输入职务名称      "_s, u"职务名称     "_s, u"请输入职务名称     "_s);
        t << tab("Tab_InStorage", u"入库方式"_s, "T_RuKuManner", "rukumanner", kAllColumns,
                 "rkma_typename", u"请输入入库方式[中文]      "_s, u"入库方式[中文]     "_s);
        t << tab("Tab_OutStorage", u"出库方式"_s, "T_ChuKuManner", "chukumanner", kAllColumns,
                 "ckma_typename", u"请输入出库方式[中文]      "_s, u"出库方式[中文]     "_s);
        t << tab("Tab_BankInfo", u"银行信息"_s, "T_Bank", "bank", {"bank_name"}, "bank_name",
                 u"请输入银行[中文]      "_s, u"银行[中文]     "_s);

        LookupTab unit = tab("Tab_Unit", u"产品单位"_s, "T_Unit", "unit", kAllColumns, "unit_cn",
                             u"请输入单位[中文]      "_s, u"单位[中文]     "_s);
        unit.column2 = QStringLiteral("unit_en");
        unit.newCaption2 = unit.editCaption2 = u"请输入单位[英文]      "_s;
        unit.prompt2 = u"单位[英文]     "_s;
        t << unit;

        t << tab("Tab_Type", u"产品类别"_s, "T_GoodsType", "cata", kAllColumns, "cata_name",
                 u"请输入产品类型[中文]      "_s, u"产品类型[中文]     "_s);

        // Only the Chinese name of a colour is kept here; the English one is
        // never written by this window.
        LookupTab color = tab("Tab_Color", u"颜 色"_s, "T_Color", "color", {"Color_Cn"}, "Color_Cn",
                              u"表面      "_s, u"表面     "_s);
        color.gridTitle = u"颜 色"_s;
        t << color;

        t << tab("Tab_mark", u"产品商标"_s, "T_Goodsmark", "goodsmark", kAllColumns, "goodsmark",
                 u"请输入商标名称      "_s, u"商标名称     "_s, u"商标名称      "_s);
        t << tab("TabSheet1", u"地点"_s, "T_Addr", "address", {"addr"}, "addr",
                 u"请输入地点      "_s, u"地点     "_s, u"地点      "_s);
        t << tab("TabSheet2", u"操作员"_s, "T_caozuoyuan", "caozuoyuan", kAllColumns, "name",
                 u"请输入操作员      "_s, u"操作员名称     "_s);
        t << tab("TabSheet3", u"包装"_s, "T_packing", "packing", kAllColumns, "packing",
                 u"请输入包装名称      "_s, u"包装名称     "_s, u"包装名称      "_s);
        t << tab("TabSheet4", u"材质处理"_s, "T_Caizhi", "czchuli", kAllColumns, "czchuli",
                 u"请输入材质处理      "_s, u"材质处理     "_s, u"材质处理      "_s);
        t << tab("TabSheet5", u"定量处理"_s, "T_Dlchuli", "dlchuli", kAllColumns, "dlchuli",
                 u"请输入定量处理      "_s, u"定量处理     "_s, u"定量处理      "_s);
        t << tab("TabSheet6", u"用  途"_s, "T_Yongtu", "yongtu", kAllColumns, "yongtu",
                 u"请输入用途      "_s, u"用途     "_s, u"用途      "_s);
        return t;
    }();
    return tabs;
}

int TfrmBaseSetting::startTab()
{
    return 8;   // Tab_Color
}

TfrmBaseSetting::TfrmBaseSetting(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBaseSetting"));
    setWindowTitle(u"基本设置"_s);
    resize(600, 460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new lc::PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Sixteen tabs do not fit side by side: they stand in a column on the
    // left, their captions written horizontally.
    PageControl1->setTabPosition(QTabWidget::West);
    auto* tabStyle = new HorizontalTabStyle;
    tabStyle->setParent(this);
    PageControl1->tabBar()->setStyle(tabStyle);
    layout->addWidget(PageControl1);

    const QList<LookupTab>& tabs = lookupTabs();
    for (int i = 0; i < tabs.size(); ++i)
        PageControl1->addTab(buildPage(i, tabs.at(i)), tabs.at(i).caption);

    // Every table is opened at once; a table that cannot be opened stops the
    // window with the data layer's error (the caller shows it).
    for (const Page& p : std::as_const(m_pages))
        p.dataset->open();

    PageControl1->setCurrentIndex(startTab());
}

TfrmBaseSetting::~TfrmBaseSetting()
{
    closeDatasets();
}

QWidget* TfrmBaseSetting::buildPage(int index, const LookupTab& t)
{
    Page p;
    p.page = new QWidget;
    p.page->setObjectName(t.tabName);

    p.dataset = new lc::TableDataset(t.table, this);
    p.dataset->setObjectName(t.datasetName);
    p.source = new lc::DataSource(p.dataset, this);
    p.source->setObjectName(QStringLiteral("DS_") + t.datasetName.mid(2));

    auto* layout = new QVBoxLayout(p.page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    layout->addLayout(bar);
    const int first = index * 3 + 1;
    makeButton(bar, first, u"新建"_s, QStyle::SP_FileIcon);
    makeButton(bar, first + 1, u"删除"_s, QStyle::SP_TrashIcon);
    makeButton(bar, first + 2, u"修改"_s, QStyle::SP_FileDialogDetailedView);
    bar->addStretch();

    p.grid = new lc::DbGrid(p.page);
    p.grid->setObjectName(QStringLiteral("DBGrid%1").arg(index + 1));
    // Values are changed only through the input boxes of the three buttons.
    p.grid->setReadOnly(true);
    p.grid->setRowSelect(true);
    p.grid->setDataSource(p.source);
    if (!t.gridFields.isEmpty()) {
        QList<lc::DbGridColumn> columns;
        for (const QString& f : t.gridFields)
            columns << lc::DbGridColumn(f, t.gridTitle, 200);
        p.grid->setColumns(columns);
    }
    layout->addWidget(p.grid, 1);

    m_pages << p;
    return p.page;
}

QToolButton* TfrmBaseSetting::makeButton(QBoxLayout* bar, int number, const QString& text, int icon)
{
    QToolButton* b = lc::addToolButton(bar, QStringLiteral("ToolButton%1").arg(number), text,
                                       QStyle::StandardPixmap(icon), Qt::ToolButtonTextBesideIcon);
    const int index = (number - 1) / 3;
    const Action action = Action((number - 1) % 3);
    lc::connectGuarded(b, &QToolButton::clicked, this, [this, index, action] { run(index, action); });
    return b;
}

void TfrmBaseSetting::run(int index, Action action)
{
    const LookupTab& t = lookupTabs().at(index);
    lc::TableDataset* ds = m_pages.at(index).dataset;
    switch (action) {
    case Action::New: newRow(t, ds); break;
    case Action::Delete: deleteRow(ds); break;
    case Action::Edit: editRow(t, ds); break;
    }
}

void TfrmBaseSetting::newRow(const LookupTab& t, lc::TableDataset* ds)
{
    lc::Dialogs& dlg = lc::Dialogs::instance();
    const QString value = dlg.inputBox(t.newCaption, t.prompt, QString());
    if (value.isEmpty())
        return;
    // The second box (English unit name) only follows a non-empty first answer
    // and may be left empty.
    QString value2;
    if (!t.column2.isEmpty())
        value2 = dlg.inputBox(t.newCaption2, t.prompt2, QString());

    ds->append();
    storeAnswers(ds, t, value, value2);
    ds->refresh();
}

void TfrmBaseSetting::deleteRow(lc::TableDataset* ds)
{
    if (ds->isEmpty())
        return;
    if (!lc::Dialogs::instance().question(u"您确定要删除吗？"_s, u"警告"_s))
        return;
    ds->remove();
}

void TfrmBaseSetting::editRow(const LookupTab& t, lc::TableDataset* ds)
{
    lc::Dialogs& dlg = lc::Dialogs::instance();
    const QString value = dlg.inputBox(t.editCaption, t.prompt, ds->fieldByName(t.column)->asString());
    QString value2;
    if (!t.column2.isEmpty()) {
        // Units: both boxes are asked; the row is written when either answer
        // is non-empty, both columns taking the answers.
        value2 = dlg.inputBox(t.editCaption2, t.prompt2, ds->fieldByName(t.column2)->asString());
        if (value.isEmpty() && value2.isEmpty())
            return;
    } else if (value.isEmpty()) {
        return;
    }

    ds->edit();
    storeAnswers(ds, t, value, value2);
}

void TfrmBaseSetting::done(int result)
{
    closeDatasets();
    QDialog::done(result);
}

void TfrmBaseSetting::closeDatasets()
{
    for (const Page& p : std::as_const(m_pages))
        if (p.dataset)
            p.dataset->close();
}

// Three handlers per tab, in page order: new, delete, edit.
#define LC_TAB_HANDLERS(n1, n2, n3, index)                                     \
    void TfrmBaseSetting::ToolButton##n1##Click() { run(index, Action::New); }    \
    void TfrmBaseSetting::ToolButton##n2##Click() { run(index, Action::Delete); } \
    void TfrmBaseSetting::ToolButton##n3##Click() { run(index, Action::Edit); }

LC_TAB_HANDLERS(1, 2, 3, 0)
LC_TAB_HANDLERS(4, 5, 6, 1)
LC_TAB_HANDLERS(7, 8, 9, 2)
LC_TAB_HANDLERS(10, 11, 12, 3)
LC_TAB_HANDLERS(13, 14, 15, 4)
LC_TAB_HANDLERS(16, 17, 18, 5)
LC_TAB_HANDLERS(19, 20, 21, 6)
LC_TAB_HANDLERS(22, 23, 24, 7)
LC_TAB_HANDLERS(25, 26, 27, 8)
LC_TAB_HANDLERS(28, 29, 30, 9)
LC_TAB_HANDLERS(31, 32, 33, 10)
LC_TAB_HANDLERS(34, 35, 36, 11)
LC_TAB_HANDLERS(37, 38, 39, 12)
LC_TAB_HANDLERS(40, 41, 42, 13)
LC_TAB_HANDLERS(43, 44, 45, 14)
LC_TAB_HANDLERS(46, 47, 48, 15)

#undef LC_TAB_HANDLERS

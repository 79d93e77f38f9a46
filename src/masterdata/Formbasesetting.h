#pragma once
// Base settings ("基本设置"): one tab per small lookup table (regions, employee
// types, job titles, stock-in and stock-out manners, banks, units, goods
// categories, colours, trademarks, addresses, operators, packing kinds,
// material and quantity treatments, voucher usages). Every tab is the same
// design: a grid over the window's own table dataset and three buttons,
// new / delete / edit, whose values are typed into input boxes. What differs
// between the tabs is held in one table of descriptors (lookupTabs()).
//
// Shown modally: lc::Dialogs::instance().execModal(new TfrmBaseSetting(owner))
// and delete the window afterwards.
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QToolButton;

namespace lc {
class DbGrid;
class PageControl;
}

class TfrmBaseSetting : public QDialog {
    Q_OBJECT
public:
    // What one tab edits and the texts of its input boxes.
    struct LookupTab {
        QString tabName;          // object name of the page (Tab_Zone, TabSheet1, ...)
        QString caption;          // tab caption
        QString datasetName;      // T_Zone, ...; the data source is "DS_" + the rest
        QString table;
        QStringList gridFields;   // empty: every column of the table
        QString gridTitle;        // title of a single grid column ("" = its label)
        QString column;           // the column written
        QString newCaption;       // input-box caption of New
        QString editCaption;      // input-box caption of Edit
        QString prompt;           // prompt of both
        // A second column asked for right after the first (units only).
        QString column2;
        QString newCaption2;
        QString editCaption2;
        QString prompt2;
    };
    // The sixteen tabs in page order.
    static const QList<LookupTab>& lookupTabs();
    // Index of the tab the window opens on (the colour tab).
    static int startTab();

    explicit TfrmBaseSetting(QWidget* parent = nullptr);
    ~TfrmBaseSetting() override;

    lc::PageControl* PageControl1;

    // The dataset, data source, grid and page of tab `index` (page order).
    lc::TableDataset* tabDataset(int index) const { return m_pages.at(index).dataset; }
    lc::DataSource* tabDataSource(int index) const { return m_pages.at(index).source; }
    lc::DbGrid* tabGrid(int index) const { return m_pages.at(index).grid; }
    QWidget* tabPage(int index) const { return m_pages.at(index).page; }

    // Closes the datasets (any pending edit is dropped) and ends the window.
    void done(int result) override;

public slots:
    // Three per tab in page order: new, delete, edit.
    void ToolButton1Click();  void ToolButton2Click();  void ToolButton3Click();    // 地区
    void ToolButton4Click();  void ToolButton5Click();  void ToolButton6Click();    // 员工类型
    void ToolButton7Click();  void ToolButton8Click();  void ToolButton9Click();    // 职务
    void ToolButton10Click(); void ToolButton11Click(); void ToolButton12Click();   // 入库方式
    void ToolButton13Click(); void ToolButton14Click(); void ToolButton15Click();   // 出库方式
    void ToolButton16Click(); void ToolButton17Click(); void ToolButton18Click();   // 银行
    void ToolButton19Click(); void ToolButton20Click(); void ToolButton21Click();   // 单位
    void ToolButton22Click(); void ToolButton23Click(); void ToolButton24Click();   // 产品类别
    void ToolButton25Click(); void ToolButton26Click(); void ToolButton27Click();   // 颜色
    void ToolButton28Click(); void ToolButton29Click(); void ToolButton30Click();   // 商标
    void ToolButton31Click(); void ToolButton32Click(); void ToolButton33Click();   // 地点
    void ToolButton34Click(); void ToolButton35Click(); void ToolButton36Click();   // 操作员
    void ToolButton37Click(); void ToolButton38Click(); void ToolButton39Click();   // 包装
    void ToolButton40Click(); void ToolButton41Click(); void ToolButton42Click();   // 材质处理
    void ToolButton43Click(); void ToolButton44Click(); void ToolButton45Click();   // 定量处理
    void ToolButton46Click(); void ToolButton47Click(); void ToolButton48Click();   // 用途

private:
    enum class Action { New, Delete, Edit };
    struct Page {
        QWidget* page = nullptr;
        lc::TableDataset* dataset = nullptr;
        lc::DataSource* source = nullptr;
        lc::DbGrid* grid = nullptr;
    };

    QWidget* buildPage(int index, const LookupTab& tab);
    QToolButton* makeButton(QBoxLayout* bar, int number, const QString& text, int icon);
    // Runs one of the three handlers of tab `index`.
    void run(int index, Action action);
    void newRow(const LookupTab& tab, lc::TableDataset* ds);
    void deleteRow(lc::TableDataset* ds);
    void editRow(const LookupTab& tab, lc::TableDataset* ds);
    void closeDatasets();

    QList<Page> m_pages;
};

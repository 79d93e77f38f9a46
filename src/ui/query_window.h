#pragma once
// QueryWindow: the window of every query (stock lines, orders, deliveries,
// purchases, plans, vouchers). A box of criteria, each a check box with its
// input; "查 询" turns the ticked ones into one statement with bound
// parameters (lc::Criteria) and opens it into a read-only result grid that
// fetches its rows as it scrolls; "预 览" prints the result.
//
// A named query window is a thin class that hands a QueryWindowDescriptor
// to this base:
//
//     QueryWindowDescriptor d;
//     d.instanceName = "frmQcruku";  d.caption = "材料入库查询";
//     d.resultName = "Q_cruku";  d.sourceName = "DS_cruku";
//     d.select = "select * from crukugoodsinfo join goodsdetail on goin_ourserial = ourserial";
//     d.fixedCondition = "catavalue <> -1";
//     d.orderBy = "goin_no desc";
//     d.criteria = {QueryCriterion::text("chuohao", "货 号", "ehuohao", "ourserial"), ...};
//     d.columns = {{"goin_riqi", "入库日期", 90}, ...};
//
// Unticked criteria are ignored whatever their inputs hold; a ticked one
// with an empty input compares with the empty text. The typed text is always
// a parameter: quotes, '%' and '_' match themselves. A date range includes
// both end days; a start after the end finds nothing.
//
// A window may offer a choice of order as radio buttons (orders): the
// checked one orders the result. Buttons of its own go below the base's two
// (addButton).
//
// Hooks for what a descriptor cannot say: addCriteria() (conditions of
// inputs a window adds itself), orderBy() (an order the user chooses),
// afterQuery() (statistics, colours), preview() (the window's report).
// The base writes nothing and hands nothing back: a window that serves as a
// picker adds its hidden Edit1 and the button or double click that returns.
#include "data/criteria.h"
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/db_grid.h"
#include <QDialog>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace lc {

class DbLookupComboBox;

enum class QueryInput {
    Text,        // a line edit: exact or substring match of its text
    Choice,      // a drop-down of a list's texts, or of fixed items: exact match of the text shown
    Key,         // a drop-down of a list: the key of the entry shown (a lookup id)
    DateRange,   // two date pickers, from and to, both days included
};

struct QueryCriterion {
    QString checkName;      // object name of the check box ("chuohao")
    QString caption;        // its text ("货 号")
    QString inputName;      // object name of the input ("ehuohao"; the from-date of a range)
    QString column;         // the column compared ("ourserial")
    QueryInput input = QueryInput::Text;
    bool exact = true;      // Text: exact match, else the text anywhere in the column
    // Choice and Key: the list the drop-down offers (list-only: choosing
    // moves the list's cursor) and its key and shown fields.
    DataSource* list = nullptr;
    QString listKey;
    QString listField;
    // Choice without a list: the fixed items offered (the first shown), and
    // whether another text may be typed in their place.
    QStringList items;
    bool editable = false;
    // Choice: the table that holds `column`, when its texts were cut to the
    // column's width as they were stored (a long name picked from a list):
    // the text chosen is compared cut the same way. "" = as chosen.
    QString storedIn;
    // DateRange: the to-date picker and the label before it.
    QString toName;
    QString toCaption;
    // DateRange: when set, a second check box (captioned toCaption) stands
    // before the to-date instead of the label, and the range applies only
    // while both boxes are ticked.
    QString toCheckName;
    bool checked = false;   // ticked when the window opens

    static QueryCriterion text(const QString& check, const QString& caption, const QString& input,
                               const QString& column);
    static QueryCriterion contains(const QString& check, const QString& caption, const QString& input,
                                   const QString& column);
    static QueryCriterion choice(const QString& check, const QString& caption, const QString& input,
                                 const QString& column, DataSource* list, const QString& listField);
    static QueryCriterion fixedChoice(const QString& check, const QString& caption, const QString& input,
                                const QString& column, const QStringList& items);
    static QueryCriterion key(const QString& check, const QString& caption, const QString& input,
                              const QString& column, DataSource* list, const QString& listKey,
                              const QString& listField);
    static QueryCriterion dateRange(const QString& check, const QString& caption, const QString& from,
                                    const QString& to, const QString& toCaption, const QString& column);
};

// A display-only lookup field of the result (a colour id shown as its name).
struct QueryLookup {
    QString name;           // the field's name ("colorcn")
    QString keyField;       // the result's key field ("goodscolor")
    Dataset* source = nullptr;
    QString sourceKey;      // "ID"
    QString resultField;    // "Color_Cn"
    QString label;          // display label ("" = the name)
};

// One choice of order: a radio button and the order it gives.
struct QueryOrder {
    QString name;       // object name of the radio button ("riqi")
    QString caption;    // "开单日期降序"
    QString orderBy;    // "scod_kaidanriqi desc"
};

struct QueryWindowDescriptor {
    QString instanceName;   // the window's object name; reports bind by it
    QString caption;
    QString resultName;     // object name of the result query ("Q_cruku")
    QString sourceName;     // its data source ("DS_cruku")
    QString boxCaption = QStringLiteral("查询条件");
    // The statement: select + " where " + the fixed condition and the ticked
    // criteria joined with "and" + " order by " + orderBy.
    QString select;
    QString fixedCondition; // always applied (joins, hidden rows); "" = none
    QVariantList fixedParams;
    QString orderBy;        // "" = none; used while no order choice is checked
    QList<QueryOrder> orders;       // radio buttons under the criteria; none = no choice
    int checkedOrder = 0;           // the one checked when the window opens
    QList<QueryLookup> lookups;
    QList<DbGridColumn> columns;    // of the result grid DBGrid1
    QList<QueryCriterion> criteria; // in the box, top to bottom
    int criteriaColumns = 2;        // criteria side by side per row
    QSize size{860, 600};
    bool centreOnDesktop = true;
};

class QueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit QueryWindow(QueryWindowDescriptor descriptor, QWidget* parent = nullptr);
    ~QueryWindow() override;

    const QueryWindowDescriptor& descriptor() const { return m_desc; }

    QueryDataset* resultQuery() const { return m_result; }
    DataSource* resultSource() const { return m_source; }
    QGroupBox* GroupBox1;
    QPushButton* SpeedButton1;   // 查 询
    QPushButton* SpeedButton2;   // 预 览
    DbGrid* DBGrid1;

    // A criterion's check box and input by their object names (nullptr when
    // there is none); a date range's pickers are both inputs.
    QCheckBox* checkBox(const QString& name) const { return m_checks.value(name); }
    QWidget* input(const QString& name) const { return m_inputs.value(name); }
    QLineEdit* lineEdit(const QString& name) const;
    QDateEdit* dateEdit(const QString& name) const;
    DbLookupComboBox* comboBox(const QString& name) const;   // a list's drop-down
    QComboBox* itemsBox(const QString& name) const;          // a drop-down of fixed items
    // An order choice's radio button by its object name.
    QRadioButton* orderButton(const QString& name) const;

    // The condition of the ticked criteria and the fixed one, as the next
    // query would use it.
    Criteria criteria() const { return criteria({}); }
    // The same with some criteria comparing another column (check box
    // name -> column), for a statistic that filters its own way.
    Criteria criteria(const QHash<QString, QString>& otherColumns) const;

    // Handlers.
    void SpeedButton1Click();   // run the query
    void SpeedButton2Click();   // preview the result
    void FormClose();

protected:
    // Conditions of inputs a window adds itself, after the ticked criteria.
    virtual void addCriteria(Criteria& criteria) const { Q_UNUSED(criteria); }
    // The order of the result (" order by " is added); the descriptor's by
    // default, or the checked order choice's.
    virtual QString orderBy() const;
    // A faster reading of the result's first page for these criteria and
    // this order (see QueryDataset::setFirstPage); none by default.
    virtual QueryDataset::FirstPage firstPage(const Criteria& criteria, const QString& orderBy) const
    {
        Q_UNUSED(criteria);
        Q_UNUSED(orderBy);
        return {};
    }
    // Runs after each query that opened.
    virtual void afterQuery() {}
    // Shows the window's report over the result (modal preview).
    virtual void preview() {}

    // The grid the criteria are laid in (row, column pairs), for a window
    // that adds inputs of its own; the next free row.
    QGridLayout* criteriaLayout() const { return m_criteriaGrid; }
    int nextCriteriaRow() const;
    // A button of the window's own, below the base's buttons.
    QPushButton* addButton(const QString& objectName, const QString& text);

    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void buildCriteria();
    QWidget* buildOrders();
    QueryWindowDescriptor m_desc;
    QueryDataset* m_result;
    DataSource* m_source;
    QGridLayout* m_criteriaGrid = nullptr;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QWidget*> m_inputs;
    QList<QRadioButton*> m_orders;
    QVBoxLayout* m_buttons = nullptr;
    bool m_placed = false;
};

} // namespace lc

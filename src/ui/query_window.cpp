/*
 * Builds a query dialog from a descriptor and runs its query into a read-only result dataset. The
 * constructor adds the descriptor's lookup fields to the result. It builds a criteria box, where
 * buildCriteria() makes one check box and input per criterion and buildOrders() adds the order
 * radio buttons. A read-only grid is bound to the result. On the query button, criteria() turns
 * each checked criterion's input into a Criteria condition. SpeedButton1Click() then joins it and
 * the chosen order to the descriptor's select and reopens the result. addCriteria(), firstPage(),
 * afterQuery() and preview() are the calls through which more is added.
 */
#include "ui/query_window.h"

#include "data/schema.h"
#include "ui/db_widgets.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lc {

QueryCriterion QueryCriterion::text(const QString& check, const QString& caption, const QString& input,
                                    const QString& column)
{
    // The other factories start from this one and change only the input kind and their own
    // members.
    QueryCriterion c;
    c.checkName = check;
    c.caption = caption;
    c.inputName = input;
    c.column = column;
    return c;
}

QueryCriterion QueryCriterion::contains(const QString& check, const QString& caption, const QString& input,
                                        const QString& column)
{
    QueryCriterion c = text(check, caption, input, column);
    c.exact = false;
    return c;
}

QueryCriterion QueryCriterion::choice(const QString& check, const QString& caption, const QString& input,
                                      const QString& column, DataSource* list, const QString& listField)
{
    QueryCriterion c = text(check, caption, input, column);
    c.input = QueryInput::Choice;
    c.list = list;
    // A choice uses listField both as key and as shown field. key() replaces listKey afterwards.
    c.listKey = listField;
    c.listField = listField;
    return c;
}

QueryCriterion QueryCriterion::fixedChoice(const QString& check, const QString& caption, const QString& input,
                                     const QString& column, const QStringList& items)
{
    QueryCriterion c = text(check, caption, input, column);
    c.input = QueryInput::Choice;
    c.items = items;
    return c;
}

QueryCriterion QueryCriterion::key(const QString& check, const QString& caption, const QString& input,
                                   const QString& column, DataSource* list, const QString& listKey,
                                   const QString& listField)
{
    QueryCriterion c = choice(check, caption, input, column, list, listField);
    c.input = QueryInput::Key;
    c.listKey = listKey;
    return c;
}

QueryCriterion QueryCriterion::dateRange(const QString& check, const QString& caption, const QString& from,
                                         const QString& to, const QString& toCaption, const QString& column)
{
    // For a range, inputName names the start picker and toName the end picker.
    QueryCriterion c = text(check, caption, from, column);
    c.input = QueryInput::DateRange;
    c.toName = to;
    c.toCaption = toCaption;
    return c;
}

QueryWindow::QueryWindow(QueryWindowDescriptor descriptor, QWidget* parent)
    : QDialog(parent), m_desc(std::move(descriptor))
{
    setObjectName(m_desc.instanceName);
    setWindowTitle(m_desc.caption);
    resize(m_desc.size);

    m_result = new QueryDataset(this);
    m_result->setObjectName(m_desc.resultName);
    m_result->setReadOnly(true);
    for (const QueryLookup& l : m_desc.lookups) {
        // A lookup without a source adds no field. The label replaces the display label only when
        // one is given.
        if (!l.source)
            continue;
        Field* f = m_result->addLookupField(l.name, l.keyField, l.source, l.sourceKey, l.resultField);
        if (!l.label.isEmpty())
            f->setDisplayLabel(l.label);
    }
    m_source = new DataSource(m_result, this);
    m_source->setObjectName(m_desc.sourceName);

    GroupBox1 = new QGroupBox(m_desc.boxCaption, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    buildCriteria();

    SpeedButton1 = new QPushButton(QStringLiteral("查 询"), GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Not auto-default, so neither button becomes the dialog's default button when it gets focus.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QStringLiteral("预 览"), GroupBox1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    m_buttons = new QVBoxLayout;
    m_buttons->addWidget(SpeedButton1);
    m_buttons->addWidget(SpeedButton2);
    // The stretch stays last, because addButton() inserts above it and keeps extra buttons under
    // these two.
    m_buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(m_criteriaGrid);
    if (QWidget* orders = buildOrders())
        left->addWidget(orders);
    left->addStretch();
    auto* boxLayout = new QHBoxLayout(GroupBox1);
    boxLayout->addLayout(left, 1);
    boxLayout->addLayout(m_buttons);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(m_source);
    DBGrid1->setColumns(m_desc.columns);

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(DBGrid1, 1);

    connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    installGridWheel(this);
}

QueryWindow::~QueryWindow() = default;

void QueryWindow::buildCriteria()
{
    m_criteriaGrid = new QGridLayout;
    // At least 1, so slot / perRow never divides by zero when criteriaColumns is 0 or negative.
    const int perRow = std::max(1, m_desc.criteriaColumns);
    int slot = 0;
    for (const QueryCriterion& c : m_desc.criteria) {
        const int row = slot / perRow;
        // Each criterion takes two grid columns, check box then input. For example, with perRow 2,
        // slot 3 lands in row 1, columns 2 and 3.
        const int col = (slot % perRow) * 2;
        ++slot;
        auto* check = new QCheckBox(c.caption, GroupBox1);
        check->setObjectName(c.checkName);
        check->setChecked(c.checked);
        m_checks.insert(c.checkName, check);
        m_criteriaGrid->addWidget(check, row, col);
        QWidget* in = nullptr;
        switch (c.input) {
        case QueryInput::Text: {
            auto* e = new QLineEdit(GroupBox1);
            in = e;
            break;
        }
        case QueryInput::Choice:
        case QueryInput::Key: {
            // A Choice without a list gets a plain combo box filled from items. A Choice with a
            // list, and every Key, gets the lookup combo box.
            if (c.input == QueryInput::Choice && !c.list) {
                auto* box = new QComboBox(GroupBox1);
                box->addItems(c.items);
                box->setEditable(c.editable);
                in = box;
                break;
            }
            auto* box = new DbLookupComboBox(GroupBox1);
            if (c.list)
                box->setListSource(c.list, c.listKey, c.listField);
            in = box;
            break;
        }
        case QueryInput::DateRange: {
            auto picker = [this](const QString& name) {
                auto* d = new QDateEdit(QDate::currentDate(), GroupBox1);
                d->setObjectName(name);
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                // Both pickers register themselves by name, because the pair widget holding them
                // is not an input.
                m_inputs.insert(name, d);
                return d;
            };
            auto* pair = new QWidget(GroupBox1);
            auto* h = new QHBoxLayout(pair);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(picker(c.inputName), 1);
            QLabel* label = nullptr;
            // Without toCheckName the end date is always used and a label names it. Otherwise a
            // second check box decides, starting from the criterion's checked state.
            if (c.toCheckName.isEmpty()) {
                label = new QLabel(c.toCaption, pair);
                h->addWidget(label);
            } else {
                auto* toCheck = new QCheckBox(c.toCaption, pair);
                toCheck->setObjectName(c.toCheckName);
                toCheck->setChecked(c.checked);
                m_checks.insert(c.toCheckName, toCheck);
                h->addWidget(toCheck);
            }
            QDateEdit* to = picker(c.toName);
            if (label)
                label->setBuddy(to);
            h->addWidget(to, 1);
            m_criteriaGrid->addWidget(pair, row, col + 1);
            // Skips the shared tail below, which would name the pair widget and register it under
            // inputName in place of the start picker.
            continue;
        }
        }
        in->setObjectName(c.inputName);
        m_inputs.insert(c.inputName, in);
        m_criteriaGrid->addWidget(in, row, col + 1);
    }
    // Only the input columns stretch, so check boxes keep their natural width.
    for (int i = 0; i < perRow; ++i)
        m_criteriaGrid->setColumnStretch(i * 2 + 1, 1);
}

QWidget* QueryWindow::buildOrders()
{
    if (m_desc.orders.isEmpty())
        return nullptr;
    auto* row = new QWidget(GroupBox1);
    row->setObjectName(QStringLiteral("RadioGroup1"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_desc.orders.size(); ++i) {
        auto* b = new QRadioButton(m_desc.orders[i].caption, row);
        b->setObjectName(m_desc.orders[i].name);
        // A checkedOrder outside the range leaves every button unchecked, and orderBy() then falls
        // back to the descriptor's orderBy.
        b->setChecked(i == m_desc.checkedOrder);
        m_orders << b;
        h->addWidget(b);
    }
    h->addStretch();
    return row;
}

QString QueryWindow::orderBy() const
{
    for (int i = 0; i < m_orders.size(); ++i) {
        if (m_orders[i]->isChecked())
            return m_desc.orders[i].orderBy;
    }
    return m_desc.orderBy;
}

QRadioButton* QueryWindow::orderButton(const QString& name) const
{
    for (QRadioButton* b : m_orders) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

QPushButton* QueryWindow::addButton(const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text, GroupBox1);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // count() - 1 is the place of the stretch, so a new button goes below the earlier ones but
    // above the stretch.
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    return b;
}

int QueryWindow::nextCriteriaRow() const
{
    return m_criteriaGrid->rowCount();
}

QLineEdit* QueryWindow::lineEdit(const QString& name) const
{
    return qobject_cast<QLineEdit*>(input(name));
}

QDateEdit* QueryWindow::dateEdit(const QString& name) const
{
    return qobject_cast<QDateEdit*>(input(name));
}

DbLookupComboBox* QueryWindow::comboBox(const QString& name) const
{
    return qobject_cast<DbLookupComboBox*>(input(name));
}

QComboBox* QueryWindow::itemsBox(const QString& name) const
{
    QComboBox* box = qobject_cast<QComboBox*>(input(name));
    // A lookup combo box is also a QComboBox, so it is excluded here. Only plain item boxes come
    // back.
    return qobject_cast<DbLookupComboBox*>(box) ? nullptr : box;
}

Criteria QueryWindow::criteria(const QHash<QString, QString>& otherColumns) const
{
    Criteria c(m_result->database().dialect());
    // The fixed condition comes first and is applied whatever the check boxes say.
    if (!m_desc.fixedCondition.isEmpty())
        c.condition(m_desc.fixedCondition, m_desc.fixedParams);
    // k is a copy, so replacing its column from otherColumns (keyed by check box name) leaves the
    // descriptor alone. ownColumn keeps the descriptor's column for the stored-text lookup.
    for (QueryCriterion k : m_desc.criteria) {
        const QString ownColumn = k.column;
        k.column = otherColumns.value(k.checkName, k.column);
        const QCheckBox* check = checkBox(k.checkName);
        if (!check || !check->isChecked())
            continue;
        switch (k.input) {
        case QueryInput::Text:
            c.text(k.column, lineEdit(k.inputName)->text(), k.exact);
            break;
        case QueryInput::Choice: {
            QString text = k.list ? comboBox(k.inputName)->text() : itemsBox(k.inputName)->currentText();
            if (!k.storedIn.isEmpty())
                text = Schema::global().storedText(k.storedIn, ownColumn.section(QLatin1Char('.'), -1), text);
            c.exact(k.column, text);
            break;
        }
        case QueryInput::Key:
            c.equals(k.column, comboBox(k.inputName)->keyValue());
            break;
        case QueryInput::DateRange:
            // A range whose end check box is cleared adds no condition at all, not even the start
            // date.
            if (!k.toCheckName.isEmpty() && !checkBox(k.toCheckName)->isChecked())
                break;
            c.dateRange(k.column, dateEdit(k.inputName)->date(), dateEdit(k.toName)->date());
            break;
        }
    }
    // addCriteria() runs after every descriptor criterion, so its conditions come last.
    addCriteria(c);
    return c;
}

void QueryWindow::SpeedButton1Click()
{
    const Criteria c = criteria();
    QString sql = m_desc.select + c.where();
    const QString order = orderBy();
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    // A refused statement leaves the result closed, the previous rows gone.
    m_result->close();
    m_result->setSql(sql, c.params());
    // firstPage() gets the same criteria and order as the statement.
    m_result->setFirstPage(firstPage(c, order));
    m_result->open();
    // afterQuery() runs only when open() did not throw.
    afterQuery();
}

void QueryWindow::SpeedButton2Click()
{
    preview();
}

void QueryWindow::FormClose()
{
    m_result->close();
}

void QueryWindow::showEvent(QShowEvent* e)
{
    // m_placed limits the centring to the first show, so a window the user moved stays where it is
    // when shown again.
    if (!m_placed && m_desc.centreOnDesktop) {
        m_placed = true;
        if (QScreen* s = screen()) {
            QRect r = frameGeometry();
            // The frame rectangle is centred, so the title bar counts in the placement.
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(e);
}

void QueryWindow::done(int result)
{
    // Guarded, so a close that fails is shown and the dialog still ends.
    guard([this] { FormClose(); });
    QDialog::done(result);
}

} // namespace lc

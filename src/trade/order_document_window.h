#pragma once
// The order documents: customer orders and purchase orders. One
// design for both twins: the same header and line layout (`seco_` header,
// `scod_` lines), the shortfall and available-quantity rules of the order
// lines (OrderLines, AvailableQuantity), the partner popup, the header save
// that copies the header's values into every line in one statement, the
// delete rules, the whole-machine insert (one level of the bill of
// materials through BomExpansion becomes order lines), and the life cycle of
// an empty order header.
//
// The number is taken when New stores the header (with the counter raise,
// one transaction); a header that the window's New made, or whose last line
// the window deleted while it was the newest number, is owned by the window:
// while it has no lines it is removed, and its number given back, at close,
// at a page change (after the question), before the next New and when
// another order is opened.
//
// The window opens on no order: the tools that act on the order on show
// (强制完成, 强制未完成, 成品添加, the whole-machine panel) are hidden and
// do nothing until an order is opened or made by New. A kind may offer its
// panel from the start (panelOfferedWithoutOrder); its confirm then refuses
// while no order is open.
//
// Each window is a thin configuration: an OrderParts with its descriptor.
#include "masterdata/document_window.h"
#include "services/order_lines.h"
#include "services/stock_movement.h"

#include <QMap>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lc {

// What one order kind names.
struct OrderParts {
    QString partnerTable;          // "customer"
    QString partnerDataset = QStringLiteral("Q_Customer");   // the popup's dataset
    QString partnerColumn;         // "cust_company"
    QString partnerCaption;        // "客户名称"
    QString headerPartnerColumn = QStringLiteral("seco_custcompany");
    QString headerPlanColumn;      // "seco_jihuadan" / "seco_shengchandan"
    QString planCaption;           // "计划单号"
    QString partnerOrderCaption = QStringLiteral("客户订单");   // the label of DBEdit1
    QString panelCaption = QStringLiteral("整机插入");         // bt_zhengji, which shows Panel2
    // Line column := header column, written into every line at the header
    // save and into each new line.
    QMap<QString, QString> headerCopies;
    // Rows that point to an order line; a referenced line is never deleted.
    QList<OrderLineReference> references;
};

class OrderDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    OrderDocumentWindow(const DocumentDescriptor& descriptor, const OrderParts& parts, QWidget* parent = nullptr);
    ~OrderDocumentWindow() override;

    const OrderParts& parts() const { return m_parts; }

    // ---- header ----
    DbEdit* numberEdit() const { return DBEdit1; }      // shown as "DBEdit2"
    DbEdit* partnerOrderEdit = nullptr;                  // "DBEdit1": the partner's own order number
    DbEdit* partnerEdit = nullptr;                       // "DBEdit11"
    DbEdit* planEdit = nullptr;                          // "DBEdit12"
    QPushButton* SpeedButton6 = nullptr;                 // header save
    QWidget* partnerPanel = nullptr;                     // "Panel1": the partner popup
    DbGrid* DBGrid3 = nullptr;
    QueryDataset* Q_Partner = nullptr;
    DataSource* DS_Partner = nullptr;

    // ---- line editors ----
    DbEdit* quantityEdit = nullptr;                      // "DBEdit4": scod_dingdannum
    DbEdit* priceEdit = nullptr;                         // "DBEdit9"
    DbEdit* deadlineEdit = nullptr;                      // "DBEdit5"
    DbEdit* memoEdit = nullptr;                          // "DBEdit6"
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;                      // line save

    // ---- tool bar of the family ----
    QToolButton* SpeedButton1 = nullptr;                 // "修正编号": skips one number
    QToolButton* s_wancheng = nullptr;                   // 强制完成
    QToolButton* s_weiwancheng = nullptr;                // 强制未完成
    QToolButton* bt_zhengji = nullptr;                   // "整机插入": shows the whole-machine panel
    QToolButton* s_chengpintianjia = nullptr;            // 成品添加: the goods master

    // ---- whole-machine insert ----
    QWidget* Panel2 = nullptr;
    QLineEdit* t_zjbianhao = nullptr;                    // the machine's goods number
    QLineEdit* t_zjnum = nullptr;                        // how many machines
    QLineEdit* t_jhriqi = nullptr;                       // delivery date (from DateTimePicker2)
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* SpeedButton2 = nullptr;                 // "确 认": expands the machine into lines

    // A header that the window owns (made by its New, or emptied by it).
    bool ownsShownHeader() const override;

public slots:
    void SpeedButton6Click();   // header save
    void SpeedButton1Click();
    void s_wanchengClick();
    void s_weiwanchengClick();
    void DBEdit11Change();      // partner search
    void DBEdit11Click();       // partner popup
    void DBGrid3CellClick();
    void DBEdit4Change();       // live shortfall
    void DBEdit4Exit();         // delivery date copy-down
    void bt_zhengjiClick();
    void s_chengpintianjiaClick();
    void DateTimePicker2Change();
    // One line per bill row of the machine (one level, BomExpansion), with
    // quantity = ratio x machines, under the same refusals as Insert lines.
    // A kind whose Panel2 inserts lines from elsewhere overrides it.
    virtual void SpeedButton2Click();
    // Loads the order `number` onto the detail page (the list's double
    // click, the order query's answer).
    void openOrder(const QString& number);

protected:
    void saveLine() override;
    void deleteLine() override;
    void fillNewLine(Dataset& line, const QString& number, const QString& goods) override;
    void checkLinePost(Dataset& line) override;
    bool refuseNew() override;
    QString insertRefusal() const override;
    void runQuery() override;
    void afterCreate() override;
    void beforeNew() override;
    void afterNew() override;
    void beforeInsertLines() override;
    void documentOpened() override;
    void linesInserted() override;
    void lineScrolled() override;
    void closeMore() override;
    bool pageMayChange() override;
    void giveBack() override;
    bool dropsEmptyOnLeave() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setDetailVisible(bool visible);
    // The tools that act on the order on show (强制完成, 强制未完成,
    // 成品添加, bt_zhengji): shown only while an order is open; bt_zhengji
    // always when the kind offers its panel without an order.
    void setOrderToolsVisible(bool visible);
    // Whether bt_zhengji and its panel are offered while no order is open.
    virtual bool panelOfferedWithoutOrder() const { return false; }
    int lineCount() const;
    // The refusals Insert lines and the Panel2 inserts share; the text to
    // show, or "".
    QString lineInsertRefusal() const;

private:
    void buildHeader();
    void buildLineEditors();
    void buildMachinePanel();
    void setLineState(const QString& state);

    OrderParts m_parts;
    QString m_adopted;              // a header emptied by this window, number given back at removal
    bool m_newPending = false;      // from New until the next line save
    bool m_typingQuantity = false;  // the quantity edit has the focus
    double m_readOrdered = 0.0;     // the line's ordered quantity and shortfall as read
    double m_readShortfall = 0.0;
    QVariant m_prevDeadline;        // delivery date of the line current before the last move
    QVariant m_curDeadline;
    qint64 m_curLineId = -1;
    QString m_curOrder;
};

} // namespace lc

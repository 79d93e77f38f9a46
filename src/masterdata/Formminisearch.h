#pragma once
// The find dialog "查 找": one field choice and one text. The caller fills
// the field choice, shows it modally and builds its own search from what the
// user chose. Nothing is written to the database.
//
//     auto* f = new TfrmMiniSearch(this);
//     f->setFieldCaptions({"编    号", "名    称", "地    址"});   // item 0 is selected
//     if (lc::Dialogs::instance().execModal(f) == 1) {
//         int which = f->fieldIndex();            // same as f->cbBox->currentIndex()
//         QString text = f->searchText();         // f->Edit1->text().trimmed()
//         ... bind `text` in the caller's own statement ...
//     }
//     delete f;
//
// Result 1: "确 定", or Enter in the text box. Result 2: "取 消", Esc or the
// close box. The text box gets the focus when the dialog shows; choosing
// another field empties it. The hidden date-format note (Label3) is shown by
// callers whose fields include dates: f->Label3->show().
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMiniSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMiniSearch(QWidget* parent = nullptr);

    // Replaces the field choice's items by `captions` and selects the first.
    void setFieldCaptions(const QStringList& captions);
    // The chosen field's index (-1 when there are no items).
    int fieldIndex() const;
    // The typed text with surrounding blanks removed.
    QString searchText() const;

    QComboBox* cbBox;
    QLineEdit* Edit1;
    QLabel* Label3;       // "日期格式：yyyy-mm-dd (如：2004-05-08)", hidden
    QPushButton* Button1; // 确 定
    QPushButton* Button2; // 取 消

public slots:
    void FormShow();
    void cbBoxChange();
    void Button1Click();
    void Button2Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

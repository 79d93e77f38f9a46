#pragma once
// The enlarged goods picture "frmGoodPic": sized to its picture, centred on
// the screen, closed by a double-click on the picture.
//     auto f = std::make_unique<TfrmGoodPic>(this);
//     f->Image1->setPixmap(picture);
//     lc::Dialogs::instance().execModal(f.get());
#include <QDialog>

class QLabel;

class TfrmGoodPic : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoodPic(QWidget* parent = nullptr);

    QLabel* Image1;

public slots:
    void Image1DblClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

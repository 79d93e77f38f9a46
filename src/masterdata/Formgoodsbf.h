#pragma once
// The scrap store's goods master "商品库管理" (goodsdetailbf): the goods
// master window on the scrap store's table, with the goods' pictures on the
// detail page. Its goods share their numbers with the main goods table; the
// pictures (table `pic`, files in the picture folder's `image` folder, see
// goods_pictures.h) are kept by this window alone.
//
// A goods' number is typed at New and can be changed while the row is new
// only: its pictures and the scrap store's document lines refer to it. The
// pictures of a new goods are held in the list until its save, and written
// with it; when the save is refused or the new row given up, they are
// removed with their files.
//
// Opened modally (the data module DM must be open):
//     auto* f = new TfrmGoodsbf(this);
//     lc::Dialogs::instance().execModal(f);
//     delete f;
#include "masterdata/Formgoods.h"

#include <QPixmap>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace lc {
class TableDataset;
}

class TfrmGoodsbf : public TfrmGoods {
    Q_OBJECT
public:
    explicit TfrmGoodsbf(QWidget* parent = nullptr);
    ~TfrmGoodsbf() override;

    // ---- datasets ----
    lc::TableDataset* T_Pic;     // the pictures of the goods on show

    // ---- picture controls ----
    QComboBox* CB_Pic;           // the goods' picture paths, sorted
    QLabel* Image1;              // preview
    QPushButton* btnAddPic;      // "添加..."
    QPushButton* btnDelPic;      // "清除"

    // The pictures listed for a new goods, not yet written.
    QStringList pendingPictures() const { return m_pending; }
    // The picture on show in the preview (null when none).
    QPixmap picture() const { return m_picture; }

public slots:
    void DBGrid1DblClick() override;
    void DBLookupComboBox1Click() override {}   // the unit combo does nothing here
    void btnAddPicClick();
    void btnDelPicClick();
    void CB_PicChange();
    void Image1Click();
    // Fills the list and the preview with the current goods' pictures.
    void loadPictures();

protected:
    void postGoods() override;
    void removeGoods() override;
    void closeMore() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPicturePanel();
    // Shows a listed picture in the preview; with `report`, a file that
    // cannot be read is a failure shown to the user.
    void showPicture(const QString& storedPath, bool report);
    // Removes the pictures listed for a new goods, files included.
    void discardPending();
    QString currentGoods() const;

    QStringList m_pending;
    QPixmap m_picture;
    bool m_postingNew = false;
};

/*
 * The scrap store's goods master: a TfrmGoods on "goodsdetailbf" with no ordering. Its detail page
 * shows operator, English name and mark instead of the price fields, and gains a picture panel.
 * Pictures are rows of table pic (pic_ourserial, pic_path) naming copied files; for a goods still
 * being inserted they wait in m_pending, are written by Q_List's afterPost when it saves, and have
 * their files removed when it is cancelled, refused or the window goes. Dataset callbacks make the
 * number editable only on insert, refuse a changed number on edit, and reload the pictures when
 * the detail page shows. Saving a new goods and deleting a goods each run inside one transaction.
 */
#include "masterdata/Formgoodsbf.h"

#include "data/database.h"
#include "masterdata/Formgoodpic.h"
#include "masterdata/goods_pictures.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Heading for any DataError raised while copying a picture in or writing its row.
const QString kAddFailed = QStringLiteral("添加图片过程中发生错误，请重试！  ");
// Thrown by beforePost when a stored row's ourserial differs from its old value.
const QString kNumberFixed = QStringLiteral("料号保存后不能修改");
const QString kPictureFilter =
    QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif *.ico *.emf *.wmf);;所有文件 (*)");

} // namespace

TfrmGoodsbf::TfrmGoodsbf(QWidget* parent)
    : TfrmGoods({QStringLiteral("frmGoodsbf"), QStringLiteral("goodsdetailbf"), QString()}, parent)
{
    // T_Pic only reads pic, filtered per goods in loadPictures(); all writes go through
    // Q_Pic->execSql.
    T_Pic = new lc::TableDataset(QStringLiteral("pic"), this);
    T_Pic->setObjectName(QStringLiteral("T_Pic"));
    T_Pic->setReadOnly(true);

    // ---- list ----
    DBGrid1->setColumns({
        {QStringLiteral("ourserial"), QStringLiteral("料号"), 130},
        {QStringLiteral("goodsnamecn"), QStringLiteral("中 文 名"), 200},
        {QStringLiteral("goodsspec"), QStringLiteral("规    格"), 150},
        {QStringLiteral("colorcn"), QStringLiteral("颜色"), 80},
        {QStringLiteral("unitcn"), QStringLiteral("单位"), 60},
        {QStringLiteral("goodsnum"), QStringLiteral("库存数量"), 90},
    });
    // There is no total column here, so the amount buttons, the sum display and Excel export all
    // stay hidden.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5})
        b->hide();

    // ---- detail page: the fields of the scrap store's goods ----
    numberLabel->setText(QStringLiteral("料    号"));
    markLabel->setText(QStringLiteral("商  标"));
    costLabel->setText(QStringLiteral("操 作 员"));
    // Rebinds the hidden price editors to other fields; the labels are renamed to match.
    DBEdit6->setDataSource(dsList, QStringLiteral("operator"));
    priceLabel->setText(QStringLiteral("英 文 名"));
    DBEdit8->setDataSource(dsList, QStringLiteral("goodsnameen"));
    for (QWidget* w : {static_cast<QWidget*>(markLabel), static_cast<QWidget*>(DBLookupComboBox4),
                       static_cast<QWidget*>(costLabel), static_cast<QWidget*>(DBEdit6),
                       static_cast<QWidget*>(priceLabel), static_cast<QWidget*>(DBEdit8)})
        w->show();
    // Unbinds the packing memo by giving it a null dataset and no field.
    DBMemo1->setDataSource(static_cast<lc::Dataset*>(nullptr), QString());   // packing is not kept here
    buildPicturePanel();

    // The number is typed for a new goods only.
    auto numberEditable = [this] { DBEdit1->setEnabled(Q_List->state() == lc::DatasetState::Insert); };
    lc::connectGuarded(Q_List, &lc::Dataset::stateChanged, this, numberEditable);
    Q_List->beforePost = [this](lc::Dataset& d) {
        // Recorded before posting because afterPost needs to know whether this post was an insert.
        // For example, a stored "A1" changed to "A2" throws here and the post is refused.
        m_postingNew = d.state() == lc::DatasetState::Insert;
        lc::Field* number = d.fieldByName(QStringLiteral("ourserial"));
        if (!m_postingNew && number->asString() != number->oldValue().toString())
            throw lc::DataError(kNumberFixed);
    };
    // The pictures listed for a new goods are written with it.
    Q_List->afterPost = [this](lc::Dataset& d) {
        // Nothing to write for an edit, or for a new goods without pictures.
        if (!m_postingNew || m_pending.isEmpty())
            return;
        const QString goods = d.fieldByName(QStringLiteral("ourserial"))->asString();
        for (const QString& path : std::as_const(m_pending))
            Q_Pic->execSql(QStringLiteral("insert into pic (pic_ourserial, pic_path) values (?, ?)"), {goods, path});
        // Cleared only after all rows are written; if an insert throws, postGoods() clears the
        // list and removes the files.
        m_pending.clear();
    };
    // A new goods given up takes its listed pictures with it.
    Q_List->afterCancel = [this](lc::Dataset&) { discardPending(); };
    Q_List->onNewRecord = [this](lc::Dataset&) {
        // A new row starts with an empty picture list, and loadPictures() clears the panel.
        discardPending();
        loadPictures();
    };
    // Moving through the list while the detail page shows: that goods' pictures.
    Q_List->afterScroll = [this](lc::Dataset&) {
        // Only while the detail page shows, so browsing the list does not load pictures.
        if (tsShangPing->currentWidget() == ShangPingDetail)
            loadPictures();
    };

    lc::guard([&] {
        FormCreate();
        // Run once directly so DBEdit1 matches Q_List's state after opening, without waiting for a
        // state change.
        numberEditable();
    });
}

TfrmGoodsbf::~TfrmGoodsbf()
{
    // Closing by other means than the window's own close: nothing listed stays behind.
    lc::guard([this] { discardPending(); });
}

void TfrmGoodsbf::buildPicturePanel()
{
    // The QGridLayout from TfrmGoods::buildDetailPage(); the panel takes column 4 across rows 0 to
    // 7.
    auto* grid = static_cast<QGridLayout*>(ShangPingDetail->layout());
    auto* box = new QWidget(ShangPingDetail);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("产品图片"), box);
    CB_Pic = new QComboBox(box);
    CB_Pic->setObjectName(QStringLiteral("CB_Pic"));
    CB_Pic->setMinimumWidth(180);
    auto* frame = new QFrame(box);
    frame->setObjectName(QStringLiteral("Panel3"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The thumbnail is stretched to the label, and the full picture is shown through TfrmGoodPic
    // from m_picture.
    Image1->setScaledContents(true);
    Image1->setMinimumSize(180, 160);
    Image1->installEventFilter(this);
    auto* frameLay = new QVBoxLayout(frame);
    frameLay->setContentsMargins(2, 2, 2, 2);
    frameLay->addWidget(Image1);
    btnAddPic = new QPushButton(QStringLiteral("添加..."), box);
    btnAddPic->setObjectName(QStringLiteral("btnAddPic"));
    // Keeps these buttons from becoming the dialog's default button that Enter presses.
    btnAddPic->setAutoDefault(false);
    btnDelPic = new QPushButton(QStringLiteral("清除"), box);
    btnDelPic->setObjectName(QStringLiteral("btnDelPic"));
    btnDelPic->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddPic);
    buttons->addWidget(btnDelPic);
    col->addWidget(caption);
    col->addWidget(CB_Pic);
    col->addWidget(frame, 1);
    col->addLayout(buttons);
    grid->addWidget(box, 0, 4, 8, 1);

    lc::connectGuarded(btnAddPic, &QPushButton::clicked, this, [this] { btnAddPicClick(); });
    lc::connectGuarded(btnDelPic, &QPushButton::clicked, this, [this] { btnDelPicClick(); });
    lc::connectGuarded(CB_Pic, &QComboBox::activated, this, [this] { CB_PicChange(); });
    // The detail page shows the pictures of the goods it shows.
    lc::connectGuarded(tsShangPing, &QTabWidget::currentChanged, this, [this] {
        // Pictures load whenever the detail page becomes the current page.
        if (tsShangPing->currentWidget() == ShangPingDetail)
            loadPictures();
    });
}

QString TfrmGoodsbf::currentGoods() const
{
    // Empty for a closed list, or for an empty list that is not editing; a row being inserted
    // counts, so a new goods can take pictures.
    if (!Q_List->isActive() || (Q_List->isEmpty() && !Q_List->isEditing()))
        return {};
    // The number as currently typed; code that stores rows reads oldValue() instead.
    return Q_List->fieldByName(QStringLiteral("ourserial"))->asString();
}

void TfrmGoodsbf::DBGrid1DblClick()
{
    TfrmGoods::DBGrid1DblClick();
    // Loads again after the base switches page; the page-change handler may already have loaded.
    loadPictures();
}

void TfrmGoodsbf::loadPictures()
{
    CB_Pic->clear();
    Image1->clear();
    m_picture = QPixmap();
    QStringList paths;
    if (Q_List->state() == lc::DatasetState::Insert) {
        // A row being inserted has no pic rows yet, so its pictures are the pending paths.
        paths = m_pending;
    } else {
        const QString goods = currentGoods();
        // Closed before the check, so when no goods is current T_Pic stays closed and the combo
        // stays empty.
        T_Pic->close();
        if (goods.isEmpty())
            return;
        T_Pic->setFiltered(false);
        T_Pic->setFilter({{QStringLiteral("pic_ourserial"), goods}});
        T_Pic->setFiltered(true);
        T_Pic->open();
        const int idx = T_Pic->fieldByName(QStringLiteral("pic_path"))->index();
        T_Pic->fetchAll();
        for (int r = 0; r < T_Pic->rowCount(); ++r)
            paths << T_Pic->textAt(r, idx);
    }
    // Sorted by name, so the last entry is the newest copy and becomes the one shown.
    paths.sort();
    CB_Pic->addItems(paths);
    if (paths.isEmpty())
        return;
    // The newest picture: names are copy times.
    CB_Pic->setCurrentIndex(CB_Pic->count() - 1);
    // report false: an unreadable file while loading only logs a warning.
    showPicture(CB_Pic->currentText(), false);
}

void TfrmGoodsbf::showPicture(const QString& storedPath, bool report)
{
    const QString file = lc::pictureFile(storedPath);
    QPixmap p;
    // An empty mapped name or a failed load clears the picture shown.
    if (file.isEmpty() || !p.load(file)) {
        Image1->clear();
        m_picture = QPixmap();
        const QString why = QStringLiteral("无法读取图片文件：%1").arg(storedPath.trimmed());
        // report true, from a combo choice, turns the failure into a DataError for the caller.
        if (report)
            throw lc::DataError(why);
        qCWarning(lcWindow) << why;
        return;
    }
    // Kept so a click on the thumbnail can show the full picture.
    m_picture = p;
    Image1->setPixmap(p);
}

void TfrmGoodsbf::CB_PicChange()
{
    const QString path = CB_Pic->currentText().trimmed();
    if (!path.isEmpty())
        showPicture(path, true);
}

void TfrmGoodsbf::Image1Click()
{
    auto f = std::make_unique<TfrmGoodPic>(this);
    // If no picture loaded, the viewer gets an empty pixmap.
    f->Image1->setPixmap(m_picture);
    lc::Dialogs::instance().execModal(f.get());
}

void TfrmGoodsbf::btnAddPicClick()
{
    if (currentGoods().isEmpty())
        return;   // no goods on show
    const QString source = lc::Dialogs::instance().openFileName(QStringLiteral("打开"), kPictureFilter);
    if (source.isEmpty())
        return;
    // Read before the copy, which decides whether the picture waits in m_pending or is written
    // now.
    const bool isNew = Q_List->state() == lc::DatasetState::Insert;
    try {
        const QString stored = lc::copyPictureIn(source);
        if (isNew) {
            // Written when the new goods is saved.
            m_pending << stored;
        } else {
            // The stored number: a row in edit keeps it.
            const QString number = Q_List->fieldByName(QStringLiteral("ourserial"))->oldValue().toString();
            try {
                Q_Pic->execSql(QStringLiteral("insert into pic (pic_ourserial, pic_path) values (?, ?)"),
                               {number, stored});
            } catch (...) {
                // A refused row removes the file just copied, then rethrows to the DataError
                // handler; other exceptions pass on.
                lc::removePictureFile(stored);
                throw;
            }
        }
    } catch (const lc::DataError&) {
        // A refused row or a failed copy beneath the window's text; a failure
        // of the database itself (a lost connection) said alone.
        lc::showFailure(kAddFailed, std::current_exception(), QStringLiteral("错误"), lc::MessageIcon::None);
        return;
    }
    // The new picture sorts last, so it becomes the one shown.
    loadPictures();
}

void TfrmGoodsbf::btnDelPicClick()
{
    if (!lc::Dialogs::instance().question(QStringLiteral("您确定要删除所有的图片吗？  "), QStringLiteral("警告")))
        return;
    if (Q_List->state() == lc::DatasetState::Insert) {
        // For a goods being inserted, only the pending files are removed; nothing is in pic yet.
        discardPending();
    } else if (!currentGoods().isEmpty()) {
        const QString number = Q_List->fieldByName(QStringLiteral("ourserial"))->oldValue().toString();
        QStringList paths;
        // Q_Pic is reused for this query and closed again before the delete.
        Q_Pic->close();
        Q_Pic->setSql(QStringLiteral("select pic_path from pic where pic_ourserial = ?"), {number});
        Q_Pic->open();
        Q_Pic->fetchAll();
        const int idx = Q_Pic->fieldByName(QStringLiteral("pic_path"))->index();
        for (int r = 0; r < Q_Pic->rowCount(); ++r)
            paths << Q_Pic->textAt(r, idx);
        Q_Pic->close();
        // The rows first: should that fail, the files are all still there.
        Q_Pic->execSql(QStringLiteral("delete from pic where pic_ourserial = ?"), {number});
        // A file goes only when no other row names it.
        for (const QString& path : std::as_const(paths))
            if (Q_List->database().scalar(QStringLiteral("select count(*) from pic where pic_path = ?"), {path}).toInt()
                == 0)
                lc::removePictureFile(path);
    }
    // The panel is cleared, and loadPictures() now finds nothing for this goods.
    CB_Pic->setCurrentText(QString());
    loadPictures();
    Image1->clear();
    m_picture = QPixmap();
}

void TfrmGoodsbf::discardPending()
{
    // m_pending is emptied before any file is removed, so a throw from removePictureFile leaves no
    // stale paths listed.
    const QStringList pending = m_pending;
    m_pending.clear();
    for (const QString& path : pending)
        lc::removePictureFile(path);
}

// A new goods and its listed pictures are stored together or not at all;
// when the save is refused the listed pictures go with their files.
void TfrmGoodsbf::postGoods()
{
    if (Q_List->state() != lc::DatasetState::Insert) {
        Q_List->post();
        return;
    }
    // A copy is kept because afterPost clears m_pending when its inserts succeed, yet the commit
    // can still fail.
    const QStringList listed = m_pending;
    try {
        lc::Transaction tx(Q_List->database());
        // Commit is reached only when the goods row and its picture rows are all written.
        Q_List->post();   // its after-post step writes the listed pictures
        tx.commit();
    } catch (...) {
        // Even when s_baocunClick then keeps the unsaved row, that row no longer has these
        // pictures.
        m_pending.clear();
        for (const QString& path : listed)
            lc::removePictureFile(path);
        throw;
    }
}

// The goods' picture rows go with it (its files stay); one transaction.
void TfrmGoodsbf::removeGoods()
{
    // The stored number, so picture rows are found even if the typed number was changed.
    const QString number = Q_List->fieldByName(QStringLiteral("ourserial"))->oldValue().toString();
    lc::Transaction tx(Q_List->database());
    // Picture rows first, then the goods row, both inside tx.
    Q_Pic->execSql(QStringLiteral("delete from pic where pic_ourserial = ?"), {number});
    Q_List->remove();
    tx.commit();
}

void TfrmGoodsbf::closeMore()
{
    // Called from FormClose(): an unsaved new goods' pending files are removed and T_Pic is
    // closed.
    discardPending();
    T_Pic->close();
}

bool TfrmGoodsbf::eventFilter(QObject* watched, QEvent* event)
{
    // A release on the thumbnail opens the full-size viewer, and the event is consumed.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        lc::guard([this] { Image1Click(); });
        return true;
    }
    return TfrmGoods::eventFilter(watched, event);
}

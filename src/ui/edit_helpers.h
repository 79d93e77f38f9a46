#pragma once
// Small helpers every document window uses.
#include "data/dataset.h"
#include <QLineEdit>
#include <initializer_list>

namespace lc {

// A pop-up list of an edit: hides `popup` when it shows; otherwise places it
// inside `page` right below `edit` (or, with `above`, right above it), kept
// within the page's width, and shows it on top.
void togglePopupAt(QWidget* popup, QWidget* edit, QWidget* page, bool above = false);

// Enables `widget` only while `dataset` is in edit or insert state (save
// buttons). Follows the dataset until either is destroyed.
void bindEnabledWhileEditing(QWidget* widget, Dataset* dataset);

// The unsaved-changes question. When `dataset` is editing, asks
// "您做的修改或添加还未保存，要放弃吗？  " under "警告": Yes cancels the edit
// and returns true, No returns false. Not editing (or no dataset): true
// without asking.
bool askDiscardChanges(Dataset* dataset);
// The same for several datasets: one question when any is editing; Yes
// cancels every one that is.
bool askDiscardChanges(std::initializer_list<Dataset*> datasets);

// The text of the unsaved-changes question and its caption.
QString discardChangesText();
QString discardChangesCaption();

// A mode flag: a hidden text box whose text is compared exactly
// ("xinjian", "kelmo", "vimbrac", "jinru"). Being a QLineEdit found by its
// object name, tests and other code can read and set it like the window.
class ModeFlagEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ModeFlagEdit(QWidget* parent = nullptr, const QString& objectName = {});
    bool is(const QString& flag) const { return text() == flag; }
    void set(const QString& flag) { setText(flag); }
    void clearFlag() { clear(); }
};

} // namespace lc

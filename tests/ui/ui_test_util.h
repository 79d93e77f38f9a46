#pragma once
// Shared pieces of the UI tests: a small goods table with a category lookup,
// scripted dialogs that fail the test on an unexpected call, and a reader for
// the .xlsx files the export writes.
#include "data/dataset.h"
#include "test_db.h"
#include "ui/dialogs.h"
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace uitest {

// Scripted dialogs whose failures are test failures.
inline std::unique_ptr<lc::ScriptedDialogs> scriptedDialogs()
{
    return std::make_unique<lc::ScriptedDialogs>(
        [](const QString& failure) { ADD_FAILURE() << "dialogs: " << failure.toStdString(); });
}

// Tables:
//   ui_goods: ourserial text 30, goodsnamecn text 20, goodsnum float,
//             catavalue integer, riqi date, unit text 10, memo memo
//   ui_cata:  name text 20 (ids 1..3: 成品, 半成品, 材料)
class UiTest : public lctest::SqliteTest {
protected:
    void prepareSchema() override;
    void SetUp() override;
    void TearDown() override;

    // Inserts goods rows ("G0001", name "商品1", goodsnum = i, ...).
    void addGoods(int n);
    void addGoods(const QString& ourserial, const QString& name, double num, int cata = 1);

    std::unique_ptr<lc::ScriptedDialogs> dialogs;
};

// Shows `w` and waits until it is exposed (offscreen too).
void showAndWait(QWidget* w);

// Saves a picture of `w` as $SHOT_DIR/<name>.png when SHOT_DIR is set.
void shot(QWidget* w, const QString& name);

// A worksheet as the export wrote it.
struct Sheet {
    struct Cell {
        QString type;    // "s" shared string, "inlineStr", "n" number, "" blank / number
        QString text;    // string text or number text
        int style = 0;
    };
    QMap<int, QMap<int, Cell>> rows;        // row number (1-based) -> column (1-based) -> cell
    QMap<int, double> rowHeights;           // row number -> ht
    QList<std::pair<int, double>> colWidths; // first column (1-based) -> width, as written
    QString stylesXml;
    QString sheetXml;

    QString text(int row, int col) const { return rows.value(row).value(col).text; }
    QString type(int row, int col) const { return rows.value(row).value(col).type; }
    bool has(int row, int col) const { return rows.value(row).contains(col); }
};

// Reads the first worksheet of an .xlsx file (via `unzip -p`).
Sheet readXlsx(const QString& fileName);

// The width libxlsxwriter writes for a column width given in characters.
double storedColumnWidth(double chars);

} // namespace uitest

namespace uitest {
// Types `text` into `w` one character at a time, the way an input method
// commits it (any script).
void typeText(QWidget* w, const QString& text);
}

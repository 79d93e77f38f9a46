/*
 * Adds lookup fields to a dataset so that rows holding a goods number can show the goods' name and
 * spec, plus the names of its unit, colour and trademark. addGoodsDisplayFields first adds fields
 * looked up in the goods-detail dataset by ourserial, including the unit, colour and trademark
 * ids. It then calls addGoodsNameFields, whose lookups key on those id fields by name, so the ids
 * must exist first. Both functions do nothing while DM is null.
 */
#include "datamodule/goods_display_fields.h"

#include "datamodule/Datamodal.h"

namespace lc {

void addGoodsDisplayFields(Dataset& rows, const QString& goodsKeyField)
{
    if (!DM)
        return;
    // Each field uses its own name both as the new field and as the goods-detail column to read.
    // The row's goodsKeyField is matched against ourserial. An empty label leaves the field's
    // default label.
    auto goods = [&](const QString& name, const QString& label, ColumnType type, int size) {
        Field* f = rows.addLookupField(name, goodsKeyField, DM->T_GoodsDetail, QStringLiteral("ourserial"), name,
                                       type, size);
        if (!label.isEmpty())
            f->setDisplayLabel(label);
    };
    goods(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), ColumnType::Text, 50);
    goods(QStringLiteral("goodsspec"), QStringLiteral("规 格"), ColumnType::Text, 40);
    goods(QStringLiteral("uniten"), {}, ColumnType::Integer, 0);
    goods(QStringLiteral("goodscolor"), {}, ColumnType::Integer, 0);
    goods(QStringLiteral("goodsmark"), {}, ColumnType::Integer, 0);
    // Keys on the uniten, goodscolor and goodsmark fields added just above. The trademark name
    // lands in goodsmarkcn.
    addGoodsNameFields(rows);
}

void addGoodsNameFields(Dataset& rows, const QString& markField)
{
    if (!DM)
        return;
    rows.addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                        QStringLiteral("unit_cn"), ColumnType::Text, 20)
        ->setDisplayLabel(QStringLiteral("单 位"));
    rows.addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                        QStringLiteral("Color_Cn"), ColumnType::Text, 20)
        ->setDisplayLabel(QStringLiteral("颜 色"));
    rows.addLookupField(markField, QStringLiteral("goodsmark"), DM->T_Goodsmark,
                        QStringLiteral("id"), QStringLiteral("goodsmark"), ColumnType::Text, 30)
        ->setDisplayLabel(QStringLiteral("商 标"));
}

} // namespace lc

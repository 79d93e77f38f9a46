/*
 * Registers every subsystem's business tables with the global schema once per process; the static
 * flag makes later calls return at once.
 */
#include "datamodule/business_schema.h"

namespace lc {

void registerBusinessSchema()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    schema_detail::registerMasterTables();
    schema_detail::registerStockTables();
    schema_detail::registerTradeTables();
    schema_detail::registerProductionTables();
    schema_detail::registerFinanceTables();
}

} // namespace lc

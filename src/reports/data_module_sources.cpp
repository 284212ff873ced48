/*
 * Hands three data sets of the main data module to DataSetSourceTables.
 */
#include "reports/data_module_sources.h"

#include "data/dm/dm_f.h"

ReportSourceTables DataModuleSourceTables(TDM &DM)
{
    return DataSetSourceTables(DM.IntReports, DM.userparams, DM.Reports);
}

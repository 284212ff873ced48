#pragma once

#include "reports/report_sources.h"

class TDM;

// The tables of the main data module: IntReports, userparams and Reports.
ReportSourceTables DataModuleSourceTables(TDM &DM);

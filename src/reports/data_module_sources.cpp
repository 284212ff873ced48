#include "reports/data_module_sources.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

ReportSourceTables DataModuleSourceTables(TDM &DM)
{
    ReportSourceTables tables;
    tables.Standard = [&DM](const QString &Code) -> std::optional<StandardTemplate> {
        DataSet &set = *DM.IntReports;
        if (!set.Active() || !set.Locate(QStringLiteral("NO"), Code, LocateOption::CaseInsensitive))
            return std::nullopt;
        return StandardTemplate{set.FieldByName(QStringLiteral("REPORT"))->AsBytes(),
                                set.FieldByName(QStringLiteral("NAME"))->AsString()};
    };
    if (DM.userparams->FindField(QStringLiteral("ZRES"))) {
        tables.PackedRow = [&DM](int ID) -> std::optional<QByteArray> {
            if (!DM.userparams->Active())
                return std::nullopt;
            const QVariant value = DM.userparams->Lookup(QStringLiteral("ID"), ID, QStringLiteral("ZRES"));
            if (value.isNull())
                return std::nullopt;
            return value.toByteArray();
        };
    }
    tables.Listed = [&DM](int ReportID) {
        return DM.Reports->Active() && !DM.Reports->Lookup(QStringLiteral("ID"), ReportID, QStringLiteral("ID")).isNull();
    };
    return tables;
}

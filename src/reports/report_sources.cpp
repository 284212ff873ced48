/*
 * Gathers report templates and scripts from the places that can hold them, each later hit
 * overwriting the earlier one. LoadRep3 goes from the standard table through the packed rows to
 * the folders; LoadScript starts from the text already in List and goes through the packed row to
 * the script folders. Database access comes in as callbacks, which DataSetSourceTables builds over
 * data sets, so the lookup order here does not depend on them. An exception from one source ends
 * the whole load; nothing falls back to the source before it.
 */
#include "reports/report_sources.h"

#include "data/settings/client_folders.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "platform/script/script_text.h"
#include "reports/file_lookup.h"

#include <QFile>

namespace {

// Templates of the report list reach the standard ones by their number.
bool StandardRange(int ID)
{
    // 10001 passes and becomes code "1" in LoadRep3, 10099 becomes "99"; 10000 and 10100 fail.
    return ID > 10000 && ID <= 10099;
}

QByteArray ReadWhole(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл} %s"), {FileName});
    return file.readAll();
}

// Loads the file into the report when it is there; true when it was.
bool LoadTemplateFile(Report &Target, const QString &Path)
{
    // The file on disk may differ in case from Path, so the name found is the one to read. Empty
    // means absent, which is no error.
    const QString found = FindFileFoldingCase(Path);
    if (found.isEmpty())
        return false;
    Target.LoadTemplate(ReadWhole(found));
    return true;
}

bool LoadScriptFile(QStringList &List, const QString &Path)
{
    const QString found = FindFileFoldingCase(Path);
    if (found.isEmpty())
        return false;
    List = ScriptTextFromBytes(ReadWhole(found));
    return true;
}

// The name a ".txt" script is also packed under: its last three characters become "pas".
QString PasName(const QString &FileName)
{
    // "cut.txt" gives "cut.pas". The cut goes by length and does not look for the dot, so the name
    // needs a three-letter extension.
    return FileName.left(FileName.size() - 3) + QStringLiteral("pas");
}

} // namespace

QByteArray InflatePackedTemplate(const QByteArray &Packed)
{
    try {
        return DecompressBytes(Packed, PackedTemplateLimit);
    } catch (const EDecompressionError &error) {
        // Turns the decompressor's exception into the template one and keeps its summary as the
        // detail, so callers of LoadRep3 need not know how rows are packed.
        throw EReportTemplateError(QString::fromUtf8(ReportTemplateMessage), 0, 0, error.Summary());
    }
}

ReportSources::ReportSources(ReportSourceTables Tables, ReportSourceFolders Folders)
    : FTables(std::move(Tables))
    , FFolders(std::move(Folders))
{
}

bool ReportSources::LoadRep3(int ID, Report &Target, int RepID, const QString &FileName) const
{
    bool found = false;
    std::optional<StandardTemplate> standard;
    if (StandardRange(ID) && FTables.Standard) {
        standard = FTables.Standard(QString::number(ID - 10000));
        if (standard) {
            Target.LoadTemplate(standard->Bytes);
            // The standard template is loaded either way, but counts as found only under the
            // requested name. The result can therefore be false with the report already filled.
            found = standard->FileName.compare(FileName, Qt::CaseInsensitive) == 0;
        }
    }
    // RepID 0 skips the list check. Any other RepID must be in the report list, and an unset
    // Listed counts as not being there.
    if (FTables.PackedRow && (RepID == 0 || (FTables.Listed && FTables.Listed(RepID)))) {
        if (const std::optional<QByteArray> packed = FTables.PackedRow(ID)) {
            Target.LoadTemplate(InflatePackedTemplate(*packed));
            found = true;
        }
    }
    // Searched under the standard template's own name, not FileName, and the result is dropped: a
    // developer file changes the content but not the answer.
    if (standard && !FFolders.Developer.isEmpty())
        LoadTemplateFile(Target, FFolders.Developer + standard->FileName);
    // The order is the priority: a client's file replaces the one from BaseReportPath, which
    // replaces the one from Reports.
    const QString folders[] = {FFolders.Reports, FFolders.BaseReportPath, FFolders.ClientReports};
    for (const QString &folder : folders)
        if (!folder.isEmpty() && LoadTemplateFile(Target, folder + FileName))
            found = true;
    return found;
}

void ReportSources::LoadScript(int ID, QStringList &List, const QString &FileName) const
{
    if (FTables.PackedRow) {
        // An empty row counts: it overrides the built-in text with nothing.
        if (const std::optional<QByteArray> packed = FTables.PackedRow(ID))
            List = ScriptTextFromBytes(*packed);
    }
    // The "pas" twin is read after the given name and the client folder after the general one, so
    // the client's "pas" file wins. When nothing is found, List keeps its text.
    for (const QString &folder : {FFolders.Scripts, FFolders.ClientScripts}) {
        if (folder.isEmpty())
            continue;
        LoadScriptFile(List, folder + FileName);
        LoadScriptFile(List, folder + PasName(FileName));
    }
}

ReportSourceFolders InstallationSourceFolders(const QString &StartFolder, const QString &BaseReportPath,
                                              int ClientID)
{
    QString start = StartFolder;
    // An empty start folder gets no slash: the result is the relative "REPORTS/", not "/REPORTS/"
    // at the root.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    ReportSourceFolders folders;
    folders.Reports = start + QStringLiteral("REPORTS/");
    folders.Scripts = start + QStringLiteral("SCRIPTS/");
    folders.Developer = DeveloperFolder();
    folders.BaseReportPath = BaseReportPath;
    const QString client = ClientFolder(ClientID);
    folders.ClientReports = client + QStringLiteral("reports/");
    folders.ClientScripts = client + QStringLiteral("scripts/");
    return folders;
}

// The callbacks keep the bare pointers, so the data sets must outlive the returned tables. Whether
// a set is active is tested at each call, so it may be opened or closed in between.
ReportSourceTables DataSetSourceTables(DataSet *IntReports, DataSet *userparams, DataSet *Reports)
{
    ReportSourceTables tables;
    tables.Standard = [IntReports](const QString &Code) -> std::optional<StandardTemplate> {
        if (!IntReports->Active() || !IntReports->Locate(QStringLiteral("NO"), Code, LocateOption::CaseInsensitive))
            return std::nullopt;
        return StandardTemplate{IntReports->FieldByName(QStringLiteral("REPORT"))->AsBytes(),
                                IntReports->FieldByName(QStringLiteral("NAME"))->AsString()};
    };
    // Tested once, here: a ZRES field that appears later does not bring PackedRow into use.
    if (userparams->FindField(QStringLiteral("ZRES"))) {
        tables.PackedRow = [userparams](int ID) -> std::optional<QByteArray> {
            if (!userparams->Active())
                return std::nullopt;
            const QVariant value = userparams->Lookup(QStringLiteral("ID"), ID, QStringLiteral("ZRES"));
            if (value.isNull())
                return std::nullopt;
            return value.toByteArray();
        };
    }
    tables.Listed = [Reports](int ReportID) {
        return Reports->Active() && !Reports->Lookup(QStringLiteral("ID"), ReportID, QStringLiteral("ID")).isNull();
    };
    return tables;
}

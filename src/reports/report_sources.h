#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataSet;
class Report;

// A standard template compiled into the program: its bytes and file name.
struct StandardTemplate {
    QByteArray Bytes;
    QString FileName;
};

// What the sources read from the data modules.
struct ReportSourceTables {
    // The standard template of a code, matched regardless of case.
    std::function<std::optional<StandardTemplate>(const QString &Code)> Standard;
    // The userparams row of an ID; nullopt for a missing row or a null blob.
    // Unset when the table has no ZRES column.
    std::function<std::optional<QByteArray>(int ID)> PackedRow;
    // Whether the report list holds a report of that ID.
    std::function<bool(int ReportID)> Listed;
};

// Folders searched, each with a trailing "/" or empty when not used.
struct ReportSourceFolders {
    QString Reports;        // the start folder + "REPORTS/"
    QString Scripts;        // the start folder + "SCRIPTS/"
    QString Developer;      // templates under development
    QString BaseReportPath; // joined to the file name as it stands
    QString ClientReports;  // the client's "reports/" folder
    QString ClientScripts;
};

// Largest template a packed row may inflate to.
constexpr qint64 PackedTemplateLimit = 64 * 1024 * 1024;

// Templates and scripts from every place they may be kept: compiled in,
// packed into the database, and in folders. Each source that exists
// replaces what the earlier ones gave, so the last one found wins; a missing
// source is never an error, a source that does not read is.
class ReportSources {
public:
    ReportSources(ReportSourceTables Tables, ReportSourceFolders Folders);

    const ReportSourceFolders &Folders() const { return FFolders; }

    // LoadRep3: the template of ID into the report (ID = report ID + 10000
    // for the report list, RepID 0 for the other templates). True when the
    // template of FileName was found: packed, as a file, or standard under
    // that name.
    bool LoadRep3(int ID, Report &Target, int RepID, const QString &FileName) const;
    // LoadScript: List holds the built-in text and receives each later source.
    void LoadScript(int ID, QStringList &List, const QString &FileName) const;

private:
    ReportSourceTables FTables;
    ReportSourceFolders FFolders;
};

// A packed template row inflated; a damaged or oversized row raises
// EReportTemplateError.
QByteArray InflatePackedTemplate(const QByteArray &Packed);

// The folders of an installation: the start folder, the configured
// BaseReportPath and the client number.
ReportSourceFolders InstallationSourceFolders(const QString &StartFolder, const QString &BaseReportPath,
                                              int ClientID);

// The tables as data sets: the standard templates (NO, NAME, REPORT), the
// packed rows (ID, ZRES; without ZRES none are read) and the report list (ID).
ReportSourceTables DataSetSourceTables(DataSet *IntReports, DataSet *userparams, DataSet *Reports);

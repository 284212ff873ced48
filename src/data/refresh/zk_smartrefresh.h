#pragma once

#include <QString>

class DataSet;
class DataSetProvider;
class TECXMLParser;
enum class UpdateKind;

// Brings client data sets up to date with records that another data set on
// the same table applied, without reopening them. Each applied record goes
// into a named log (a table name such as goods or links); a data set on that
// table is then refreshed from the log record by record.
//
// SmartRefreshLog: element Settings (which provider writes to which log) and
// element Log with one child per log name, each holding one child per applied
// record in the order applied, with the children ID and UpdateKind (0
// modified, 1 inserted, 2 deleted). Main thread only.
TECXMLParser &SmartRefreshLog();

// Hooks the provider: every record it applies from now on is logged under
// LogName, and it finds rows by their key. A provider that is null or already
// has a before-update-record handler is left as it is.
void RegisterSmartRefreshProvider(DataSetProvider *Provider, const QString &LogName);

// Appends a record that was applied to the log; what a hooked provider does
// before it applies each record.
void LogSmartRefreshRecord(const QString &LogName, int ID, UpdateKind Kind);

// Brings the data set up to date from the log: its own pending changes are
// applied first; a deleted record goes from the data set, any other is read
// again from the database (appended first when the data set lacks it), and
// none of this is sent back as a change. A record that a later entry deletes
// is not read again. The data set's filter, current record and display are
// restored, also when a record cannot be read (the error then propagates).
// With ClearLog the log is emptied afterwards: when several data sets show the
// same table, the last one refreshed clears it.
//
// The data set needs an ID field and a provider that finds rows by their key.
void SmartRefreshDataSet(DataSet &DataSet, const QString &LogName, bool ClearLog);

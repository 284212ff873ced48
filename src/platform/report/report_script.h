#pragma once

class Report;
class ReportDataSource;
class ScriptEngine;

// Classes through which a report's script and expressions reach the report
// (TfrxReport: Variables[Name], GetDataSet(Name)) and its data sources
// (TfrxDBDataset and TfrxUserDataset under TfrxDataSet: First, Next, Prior,
// Eof, RecNo, RecordCount, UserName and the current record's Value[Field],
// the default property).
void AddReportClasses(ScriptEngine &engine);
// The report's script sees the report as Report and each source under its user name.
void AddReportObject(ScriptEngine &engine, Report &report);
void AddDataSourceObject(ScriptEngine &engine, ReportDataSource &source);

#pragma once

#include "platform/report/report_data_source.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DataSet;
class OfferTextTable;
class PaneList;
class QImage;
class Report;
struct MaterialList;

// The profile requirement of the production batch window: rows of profile
// kinds (0 … 99), each with its columns (1 … 101) that the user checks, a
// table of values and a description. The batch window answers from its
// controls: column c of row r is "ProfName" + (r + 1) + (c − 1), two digits
// each, and the row's caption that of "CheckBoxN" + (r + 1).
class ProfReqSource {
public:
    static constexpr int Rows = 100;
    static constexpr int Columns = 101;
    static constexpr int Values = 10;

    virtual ~ProfReqSource() = default;
    virtual int ColumnCount(int Row) const = 0;
    virtual bool ColumnChecked(int Row, int Column) const = 0;
    virtual QString ColumnText(int Row, int Column) const = 0;
    virtual QString RowCaption(int Row) const = 0;
    // Value Number (1 … 10) of the row's column: the report's c2 … c9 read
    // values 1 … 8.
    virtual double Value(int Row, int Column, int Number) const = 0;
    virtual QString Description() const = 0;
};

// What the callers of the built-in reports hand over before they prepare
// one; what is not handed over reads as empty.
struct LegacyReportData {
    const MaterialList *Calculation = nullptr; // lines of calculation
    const PaneList *Panes = nullptr;           // entries 1 … of Panes
    const OfferTextTable *OfferText = nullptr; // the offer's text table
    const ProfReqSource *ProfReq = nullptr;
};

// Where a built-in report's template comes from: its ID and file name, as
// the template sources know them.
struct LegacyTemplate {
    int ID = 0;
    QString FileName;
};

// The report components whose templates were once kept inside the report
// form, each with its Tag (the ID its template is overridden under), its
// value handler, its end-of-document handler and its computed data sets.
// The value handlers look the report globals up first.
class LegacyReports {
public:
    // LogoTable: the main form's logo table, which the drawing report's data
    // sets put their pictures into (null while there is none).
    explicit LegacyReports(std::function<DataSet *()> LogoTable);
    ~LegacyReports();

    // A component by its name; an unknown name raises EListError.
    Report &Component(const QString &Name) const;
    Report *FindComponent(const QString &Name) const;
    QStringList ComponentNames() const;
    int Tag(const QString &Name) const;
    // A component's computed data set by its user name; null when none.
    UserDataSource *DataSource(const QString &UserName) const;

    LegacyReportData Data;
    // The variants of the drawing, the labels and the additional documents;
    // 0: the base templates.
    int DrawingVariant = 0;
    int LabelsVariant = 0;
    int DocumentsVariant = 0;

    // The templates the label reports' start loads, in their order.
    std::vector<LegacyTemplate> BeginDocTemplates(const QString &Name) const;
    // Loads the template that component Name carries within the program
    // (":/reports/builtin/" and its lower-case name, ".fr3"), which those of
    // BeginDocTemplates then override; false when it carries none.
    static bool LoadBuiltInTemplate(const QString &Name, Report &Target);

    // The value handlers; false leaves the value untouched.
    bool calculationGetValue(const QString &Name, QVariant &Value) const;
    bool PanesGetValue(const QString &Name, QVariant &Value) const;
    bool totnaklGetValue(const QString &Name, QVariant &Value) const;
    bool offerGetValue(const QString &Name, QVariant &Value) const;
    bool ProfReqGetValue(const QString &Name, QVariant &Value) const;

    // Saves the prepared pages to SaveReportFileName when the report's
    // script set SaveReport; a failure is ignored.
    static void totnaklEndDoc(Report &Target);
    static void constrlabelsEndDoc(Report &Target);

private:
    struct Entry;
    void AddComponent(const QString &Name, int Tag, const QStringList &DataSets);
    UserDataSource &AddDataSource(const QString &UserName);
    void SetValueHandler(const QString &Name, bool (LegacyReports::*Handler)(const QString &, QVariant &) const);
    void SetEndDoc(const QStringList &Names, void (*Handler)(Report &));
    void ProfReqRowMoved(int Row);
    void ProfReqColumnMoved(int Record);
    void StoreDrawing(const char *Field, const QImage &Picture) const;
    int RecNo(const QString &UserName) const;

    std::function<DataSet *()> FLogoTable;
    std::map<QString, std::unique_ptr<Entry>> FComponents;
    std::map<QString, std::unique_ptr<UserDataSource>> FDataSources;
    QStringList FOrder;
    int FProfReqColumn = 0;
};

#pragma once

#include "platform/script/script_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

class DataSet;
class QBuffer;
class ReportDataSource;
class ReportHost;
class ScriptEngine;
class TECXMLParser;
class TZkImage;

// The report figures of the current position: rows 1..10, columns 1..20.
using ReportFigures = std::array<std::array<double, 20>, 10>;

// The profile requirement tables of the production batch window: rows
// 1..100, each with its columns, each column a table of text lines.
class ProfileRequirementTables {
public:
    virtual ~ProfileRequirementTables() = default;
    virtual int ColumnCount(int Row) const = 0;
    virtual int LineCount(int Row, int Column) const = 0;
    // Cell 1.. of a line 0..LineCount - 1.
    virtual QString Cell(int Row, int Column, int Line, int Cell) const = 0;
};

// What the host's script functions need of the windows above the report
// layer, of the calculation buffer and of the automation object. The report
// form and the working session fill the slots; a function whose slot is
// empty raises "{Функция недоступна}: <name>", the lists of data sets and
// documents stand empty.
struct CustomFunctionHooks {
    // The report data sets and computed data sets of the report form.
    std::function<QList<ReportDataSource *>()> ReportDataSets;
    // The current position's documents by name ("CurrOffer", "CurrInfo",
    // "CurrModel"); null when there is none.
    std::function<TECXMLParser *(const QString &Name)> CurrentDocument;
    // The model the report host restored the current position into.
    std::function<TZkImage *()> ScratchModel;
    // The automation object's price information of a material.
    std::function<QVariant(const QString &Articul)> PriceInfoByArticul;
    std::function<QVariant(int ID)> PriceInfoByID;
    // The orders window: the current position's panes added to the glass
    // demand list; its stored report figures (summed into zeroed buffers);
    // its delete command on the current order; every row of its order grid
    // selected; the map address picker on an address (empty: cancelled).
    std::function<void()> AddPanesToDemand;
    std::function<ReportFigures()> StoredReportFigures;
    std::function<void()> DeleteCurOffer;
    std::function<void()> SelectAllOffers;
    std::function<QString(const QString &Address)> ChooseMapAddress;
    // Element i of the calculation's element array.
    std::function<ScriptValue(int Index)> CalcElement;
    std::function<const ProfileRequirementTables *()> ProfileRequirements;
    // The production batch's material-group names, which IndexOfProfile
    // searches in place of the calculation's profile articles.
    std::function<const QStringList *()> MaterialGroupNames;
};

CustomFunctionHooks &CustomFunctionSlots();

// The profile lists of the current calculation that the calculation buffer
// fills: the profile articles, and the profile IDs with the position number
// of each (parallel lists).
struct ReportProfileLists {
    QStringList Articles;
    QStringList IDs;
    QList<int> Positions;
};

ReportProfileLists &ReportCalcProfiles();

// Registers the host's objects and functions into an engine, once: an engine
// that knows the class "TReportsF" already is left as it is. In order: the
// class TReportsF; the main data sets under their script names; the current
// position's documents; the report data-set classes; the report data sets;
// the host's functions (categories "Brelmox" and "Deprecated"); the script
// library and its database functions. Host serves the report queue's
// functions; without it they are not offered.
void AddCustomFunctions(ScriptEngine &Engine, ReportHost *Host);

// 1-based position of the article in the calculation's profile articles, or
// in the batch's material-group names while a batch fills them; 0 when it is
// not there.
int IndexOfProfile(const QString &Articul);
// The profile ID of the calculation that begins with Prefix and stands at
// position Position; empty when there is none.
QString GetProfIDByNumConstr(const QString &Prefix, int Position);
// Positions the profile pictures (the main data module's GMGS) on the row
// of an article, found without regard to case, then on its parents (a row
// takes the pictures of its parent): the chain stops at a missing parent or
// a row seen before and keeps the last row found. False when the article
// has no row.
bool LocateProfileImage(DataSet &Images, const QString &Articul);
// The pictures of profile article S as PCX files beside S1: its img to
// "<name>_1.pcx", its img1 to "<name>_2.pcx" and, without an img, to both.
// Nothing happens for an article outside the calculation's profile list.
void SaveIDImageToPCX(DataSet &Images, const QString &S, const QString &S1);
// The picture of a bitmap in the buffer replaced by its PCX file. A picture
// that cannot be read, or that PCX cannot hold, raises EConvertError and
// leaves the buffer as it was.
void ConvertBmpToPCX(QBuffer &Stream);
// Finds, for row SNR of the profile requirement tables, the first line of a
// column other than I whose cell 8 contains S: S2 and S3 take its cells 4
// and 5. Not found leaves them as they are.
void GetSecondProfByID(const ProfileRequirementTables &Tables, int SNR, int I, const QString &S, QString &S2,
                       QString &S3);

// The material-list engine's skip flag: DisableCalcEngine sets it for the
// run under way, and the end of that script or report run puts it back as it
// was, so later calculations of the session expand again.
void DisableCalcEngineForRun();
void RestoreCalcEngineAfterRun();

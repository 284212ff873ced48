#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QString>

// The calculation form: never shown, so a plain class holding the named
// counters and the three services that are its methods. Its one instance is
// Form4(); the product's global variables are the calculation state's.
class TForm4 {
public:
    // One child per counted name with Name and Value.
    TECXMLParser NamedCounters;

    // The discount group (requisite redid) of a Demont code; codes outside
    // the table go by Default: 1 gives 1, 2 or 3 give 0, anything else 3.
    static int GetRedIDByDemont(int Demont, int Default);
    // The name of calculation object ID from the catalogue cache of DMr;
    // an unknown positive ID is a calculation warning naming N1. An empty
    // name falls back to N1, then to N2.
    void GetORName(int ID, const QString &N1, QString &Result, const QString &N2);
    // DevName and DevPriority of the calculation document: the catalogue's
    // default, or the first row of CalcSpisok with a higher priority.
    void UpdateDevPriority();

    // Formula variables (form4_params.cpp). A global variable by name,
    // without regard to case, made when missing.
    void SetGlobalParam(const QString &Name, double Value);
    // The sash variable lines of SashTable entry i appended to slot j.
    void AddLocalStvParams(int j, int i);
    // Slot i2 takes slot i1's variables, quantity and requisites.
    void CopyReq(int i1, int i2);
    // Rows ni.. of FittingRowList walk their companion objects (item name +
    // "_f", when the catalogue cache holds one) into the same list
    // (companion_objects.cpp).
    void GetAdsToFurn(int ni);
    // Warns about each pair of parallel glazing bars of the line model lying
    // more than 1 and at most 50 mm apart (glazing_bar_split.cpp).
    void CheckShpros();
    // The calculation entry (calc_entry.cpp): a model of the graphic editor
    // is calculated (CalcProduct); another model type passes while its
    // results are up to date (CalcValid), or once a caller's stored results
    // are restored (ClassicStoredResults), and is refused otherwise. An entry
    // while a calculation runs is refused.
    void FormActivate();
};

TForm4 &Form4();

// The kind of pane i of CalcPanes by its name: 4 "p40", 3 "p32", 2 "p",
// 1 glass, 0 none. A pane that does not exist raises ERangeError.
int GetPaneKind(int i);
// Resets the calculation state before a product and empties the result
// data sets the environment is bound to.
void ResetCalcState();
// Designation codes of construction k (1..100) of the line model; kind 1 is
// a balcony door, anything else a window.
void GetConstrCode(int k, int kind, QString &Result);
void GetConstrCodeEx(int k, int kind, QString &Result);
// Short and group names of a material group text ("" for "RO" and for
// names beginning with "p" or "Z_").
void GetItemShortName(const QString &s, QString &Result);
void GetItemGroupName(const QString &s, QString &Result);
void ClearNamedCounters();
// Adds Amount to the counter of Name (made with 0); an empty name is ignored.
void CountNamedItem(const QString &Name, int Amount = 1);
// The counters sorted by name, leading "_" removed, "name" for a count of 1
// and "name=count" otherwise, joined by Separator.
void NamedCountersToText(const QString &Separator, QString &Result);
// Summary of the material groups of CalcSpisok for a sash (nos) or, with
// kind "RO" and nos 0, for a frame (nor).
void GetMatListSummary(const QString &kind, int nor, int nos, QString &Result);
// Base-36 numbers: digits 0-9 and A-Z (either case when read). A bad digit
// or a value beyond 64 bits raises EConvertError "Ошибка конвертации числа: ".
qint64 Base36ToInt(const QString &s);
void IntToBase36(int width, QString &Result, qint64 value);

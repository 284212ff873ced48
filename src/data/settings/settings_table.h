#pragma once

#include <QString>

#include <variant>
#include <vector>

// The settings catalogue: every numbered setting row of the three settings
// tables, with the program variable's kind and default, the captions a
// reader of the table sees, and who binds the row.

// USERCONFIG (catalogue database), USERCONFIGU (personal), USERCONFIGO (orders).
enum class SettingTable { Catalogue, Personal, Orders };

// The columns of a row that the setting uses.
enum class SettingKind {
    Flag,            // i1, its low byte
    Integer,         // i1
    TwoIntegers,     // i1, i2
    Float,           // f1
    Text,            // s1
    TwoTexts,        // s1, s2
    LongText,        // b1 as text; an existing row is never overwritten
    Mounting,        // i1 flag, f1, f2; a write stores the captions too
    ReportPosition,  // s1 .. s4, f1; a write stores the captions too
    SpecialPosition, // s1, s2; a write stores the captions too
};

// The group loader that binds a row (None: only a registration binds it).
enum class SettingLoader {
    None,
    OfferParams,
    DGlobalParams,
    PaneParams,
    DrawingParams,
    MontParams,
    ReqParams,
    ReportParams,
    LamParams,
    DilerParams,
    OCParams,
    Prices,
};

// When the main data module registers a row at its start, around the loading
// of the configuration documents and the currency rates.
enum class SettingRegistration { None, BeforeDocuments, AfterDocuments, AfterPrices };

struct IntPair {
    int I1 = 0;
    int I2 = 0;
    bool operator==(const IntPair &) const = default;
};

struct TextPair {
    QString S1;
    QString S2;
    bool operator==(const TextPair &) const = default;
};

// Mounting by square or running metres: on/off and two rates.
struct MountingRate {
    bool On = false;
    double F1 = 0;
    double F2 = 0;
    bool operator==(const MountingRate &) const = default;
};

// One report position: name, identifier, two cost items and the labour coefficient.
struct ReportPosition {
    QString Name;   // s1
    QString Ident;  // s2
    QString Cost1;  // s3
    QString Cost2;  // s4
    double Work = 0; // f1
    bool operator==(const ReportPosition &) const = default;
};

// A program variable of one setting; the alternative follows the kind (Flag
// bool, Integer int, Float double, Text and LongText QString, TwoIntegers
// IntPair, TwoTexts and SpecialPosition TextPair, Mounting MountingRate,
// ReportPosition ReportPosition).
using SettingValue = std::variant<bool, int, double, QString, IntPair, TextPair, MountingRate, ReportPosition>;

struct SettingDef {
    int ID = 0;
    SettingTable Table = SettingTable::Catalogue;
    SettingKind Kind = SettingKind::Flag;
    SettingLoader Loader = SettingLoader::None;
    SettingRegistration Registration = SettingRegistration::None;
    QString Name;
    QString Rem;
    QString Group;
    SettingValue Default;
};

// Every setting in the order its loader or registration binds it. A row ID
// may appear in two tables (the personal numbering options), and row 59 of
// the catalogue carries two settings (a flag in i1, a float in f1).
const std::vector<SettingDef> &SettingsTable();

// The position in SettingsTable() of the setting of that table, ID and value
// alternative; raises ERangeError when there is none.
int SettingIndex(SettingTable Table, int ID, std::size_t Alternative);
// The same in the table whose registration names the setting. Where the
// personal table repeats a catalogue setting (the numbering options, between
// which the main data module chooses itself) it is the catalogue's.
int SettingIndex(int ID, std::size_t Alternative);

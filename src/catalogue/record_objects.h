#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DataSet;
class Field;

// The kinds of catalogue records whose editors tie them to calculation objects.
enum class RecordKind { ProfSys, Kompl, Articul, Pane, Furn, Pricl, Rassh, Inner };

// A generated object name: a positive slot is one of the record's current
// objects, a negative one an older naming form (the slot is the absolute value).
struct GeneratedObjectName {
    int Slot;
    QString Name;
};

// The record's generated object names in slot order. Name is the record's
// name field; Mat the addition's MAT field.
QList<GeneratedObjectName> RecordObjectSlots(RecordKind Kind, const QString &Name, const QString &Mat = QString());

// What "create" gives a new calculation object of a record.
struct ObjectPreset {
    QString Name;
    QString Params;
    QString MatExpr;    // empty: none
    QVariant MatType;   // null: none
};

// The object "create" makes from a reference box with that Tag (the boxes of
// single-reference editors have Tag 0); none for a Tag the kind has no box for.
std::optional<ObjectPreset> CreatedObjectPreset(RecordKind Kind, int BoxTag, const QString &Name);

// --- discount groups ---------------------------------------------------------

// "всегда 0" first, then the groups in order (an unnamed one as "-");
// additions and glazing bars leave out group 2. Names are groups 1 to 9.
QStringList DiscountGroupItems(RecordKind Kind, const QStringList &Names);
// The item a stored code selects; -1 when its group has no name.
int DiscountGroupIndex(RecordKind Kind, const QStringList &Names, int Code);
// The code stored for the chosen item; an unnamed group keeps the default.
int DiscountGroupCode(RecordKind Kind, const QStringList &Names, int Index);
int DefaultDiscountCode(RecordKind Kind);

// --- universal parameters ----------------------------------------------------

// A choice of a parameter column: the stored value and its caption.
struct ParamChoice {
    int Value;
    const char *Caption;
};
QList<ParamChoice> ParamScopeChoices(RecordKind Kind);
QList<ParamChoice> ParamTypeChoices(RecordKind Kind);
QList<ParamChoice> ParamResultChoices();

// Defines the fields of the in-memory parameter table (ID, DSC, NAME, SCOPE,
// ZTYPE, ZRESULT, VALUES, SKIPZERRO) and opens it empty.
void CreateKuParams(DataSet &Params);
// Appends one row per element of the record's blob; a null blob adds nothing.
void LoadKuParams(const Field &Blob, DataSet &Params);
// The table into the blob: compressed XML, one element a row, not scrambled.
void StoreKuParams(DataSet &Params, Field &Blob);
// The one-line summary of the table for the record's KuParamsSTR.
QString KuParamsSTR(RecordKind Kind, DataSet &Params);

// --- glass-unit formulas -----------------------------------------------------

// The sum of the formula's pieces between "-" that read as numbers (4-16-4: 24).
int PaneThickness(const QString &Formula);
// The first, third, fifth ... piece joined with "-" (4-16-4: 4-4).
QString PaneSubstitutionID(const QString &Formula);
struct PaneWarning {
    QString Text;
    QString Hint;
};
// The warning a formula gives ("н": no glass unit, before Latin "p": a sandwich).
PaneWarning PaneFormulaWarning(const QString &Formula);

// --- lamination variants ------------------------------------------------------

// An option of the lamination dialog, in the order the variants are made.
struct LamOption {
    const char *Box;
    const char *Caption;
    int Suffix;          // the settings edit LP + number
    const char *Condition;
};
const QList<LamOption> &LamOptions();
// The variant's article: the suffix appended; without K every ".." becomes ".".
QString LamVariantArticle(const QString &Article, const QString &Suffix, bool K);

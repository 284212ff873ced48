/*
 * Serves the calculation with small lookups and texts: pane kinds, construction codes, item names,
 * device priority, named counts and base-36 numbers, plus the reset before a product. Most
 * functions read the shared state behind Calc(), and the catalogue lookups go through DMr when it
 * exists. The material summary filters rows of CalcSpisok, turns their group texts into names,
 * adds these to the counters held by the single form object, and finally formats them. Since those
 * counters are shared, each summary clears them first and discards earlier counts.
 */
#include "calc/matlist/form4.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/state/pane_fill.h"
#include "calc/datamodule/dmr.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>
#include <limits>

namespace {

const QString Base36Digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Letters of a sash by opening code and shtulp flag: short and extended.
std::pair<const char *, const char *> SashLetters(int Code, bool Shtulp)
{
    switch (Code) {
    case 8:
        return {"Фр", "Фр"};
    case 1:
        return Shtulp ? std::pair{"ЛШ", "ПЛШ"} : std::pair{"Л", "ПЛ"};
    case 2:
        return Shtulp ? std::pair{"ПШ", "ППШ"} : std::pair{"П", "ПП"};
    case 9:
        return {"ПОЛ", "ПВЛ"};
    case 10:
        return {"ПОП", "ПВП"};
    default:
        return {"", ""};
    }
}

// Construction k is contour 1 - k of the line model; its openings with a
// sash (opening code other than 16) are its sashes, in opening order.
QString ConstrCode(int k, int kind, bool Extended)
{
    CalcState &state = Calc();
    const ConstrRecord &constr = state.ConstrTable[k];
    const TLineModel &model = state.LineModel;
    const int region = 1 - k;
    int openings = 0;
    QStringList letters;
    for (int o = 1; o <= model.CContur(); ++o) {
        // Each opening in the region counts towards the "С" or "О" choice below, even one that
        // adds no sash letters.
        if (!model.RegionInRegion(region, o, true))
            continue;
        ++openings;
        const int code = model.SashCodeByNOS(o);
        if (code == 16 || code == 0)
            continue;
        // The opening number doubles as the index into SashTable, so it is checked against
        // SashCount before the flag is read.
        const bool shtulp = o <= state.SashCount && state.SashTable[o].Shtulp == 1;
        const auto [plain, extended] = SashLetters(code, shtulp);
        letters << QString::fromUtf8(Extended ? extended : plain);
    }
    const bool qs = state.Environment().panetypes().FieldByName(QStringLiteral("QS"))->AsInteger() != 0;
    QString code = kind == 1 ? QStringLiteral("БП ") : (Extended ? QStringLiteral("ВП ") : QStringLiteral("ОП "));
    code += openings > 1 ? QStringLiteral("С") : QStringLiteral("О");
    // The two code forms use QS in opposite ways: the short one adds "СП" when it is set, the
    // extended one adds "С" when it is not.
    if (Extended ? !qs : qs)
        code += Extended ? QStringLiteral("С") : QStringLiteral("СП");
    // Height comes before width, both divided by 100. A short window code for H 1500 and W 1300,
    // with QS zero and two openings of codes 16 and 2, reads "ОП С15-13П".
    code += XMLFloatToText(constr.H / 100) + QLatin1Char('-') + XMLFloatToText(constr.W / 100);
    // Only windows list their sash letters. An extended balcony door code tells two or more sashes
    // from fewer, and a short one ends with the size.
    if (kind != 1)
        code += letters.join(QLatin1Char('-'));
    else if (Extended)
        code += letters.size() > 1 ? QStringLiteral("Дв") : QStringLiteral("Од");
    return code;
}

bool StartsHidden(const QString &Name)
{
    return Name.startsWith(QLatin1Char('p'), Qt::CaseInsensitive) ||
           Name.startsWith(QLatin1String("Z_"), Qt::CaseInsensitive);
}

// The last construction's drawings go with it, so that no report shows them
// for the next one; i1 holds the main form's logo and stays.
void ClearConstructionDrawings(DataSet &Pictures)
{
    // Without an open data set and a current row there is nothing to edit.
    if (!Pictures.Active() || Pictures.IsEmpty())
        return;
    Pictures.Edit();
    try {
        for (const char *name : {"i2", "i3", "i4", "constructions_img_big", "constructions_addrawing1",
                                 "constructions_addrawing2", "constructions_addrawing3"})
            Pictures.FieldByName(QString::fromLatin1(name))->Clear();
        Pictures.Post();
    } catch (...) {
        // Leaves edit mode before the error goes on, so the data set is not left with a half-made
        // change.
        Pictures.Cancel();
        throw;
    }
}

} // namespace

TForm4 &Form4()
{
    // Built on the first call and kept until the program ends, so the counters last between calls.
    static TForm4 form;
    return form;
}

int TForm4::GetRedIDByDemont(int Demont, int Default)
{
    switch (Demont) {
    case -1:
        return 0;
    case -2:
        return 1;
    case -3:
        return 3;
    case -5:
        return 7;
    case -6:
        return 4;
    case -7:
        return 5;
    case -8:
        return 8;
    case -9:
        return 9;
    case -10:
        return 10;
    default:
        // For example, an unlisted Demont with Default 2 gives 0, and with Default 7 gives 3.
        return Default == 1 ? 1 : (Default == 2 || Default == 3) ? 0 : 3;
    }
}

void TForm4::GetORName(int ID, const QString &N1, QString &Result, const QString &N2)
{
    // Result is emptied before N1 and N2 are read, so it must not be the same string as either of
    // them.
    Result.clear();
    if (ID > 0 && DMr) {
        TXMLItem *byID = DMr->CatalogueCache.Root()->NamedItem(QStringLiteral("2"));
        int at = -1;
        const int found = byID->IndexOfSortedRecord(QStringLiteral("ID"), QString::number(ID), at);
        if (found >= 0)
            Result = byID->SubItems(found)->NamedItem(QStringLiteral("Name"))->Text();
        else
            AddCalcWarning(FillPlaceholders(
                TranslateText(QStringLiteral("{Не найден объект расчета ID=%d для объекта \"%s\"}!\r\r"
                                             "{Позиция не будет рассчитана или будет рассчитана неправильно}!")),
                {QString::number(ID), N1}));
    }
    // Reached also when the ID is not positive, when there is no module and when the stored name
    // is empty; none of these cases warns.
    if (Result.isEmpty())
        Result = N1;
    if (Result.isEmpty())
        Result = N2;
}

void TForm4::UpdateDevPriority()
{
    CalcState &state = Calc();
    TXMLItem *root = state.CalcXML.Root();
    TXMLItem *name = root->NamedItem(QStringLiteral("DevName"));
    TXMLItem *priority = root->NamedItem(QStringLiteral("DevPriority"));
    name->SetText(DMr ? DMr->DefaultDevName : QString());
    priority->SetAsInteger(DMr ? DMr->DefaultDevPriority : 0);
    const MaterialList &rows = state.CalcSpisok;
    for (int r = 0; r <= rows.Last; ++r) {
        const matlist &row = rows.Rows[size_t(r)];
        // The comparison is with the priority taken so far, so the highest one wins, and the first
        // row among equals. With default 1 and rows of 3, 2 and 3, the first row is kept. Rows
        // without a positive amount or a device name do not take part.
        if (row.qty * row.znach > 0 && row.devpriority > priority->AsInteger() && !row.devname.isEmpty()) {
            name->SetText(row.devname);
            priority->SetAsInteger(row.devpriority);
        }
    }
}

int GetPaneKind(int i)
{
    const TPaneSize &pane = std::as_const(Calc().CalcPanes)[i];
    const QString &n = pane.name;
    // The longer marks must be tested first, because "p40" and "p32" also contain the plain "p".
    // Case matters, and NoPane counts only for names without a "p".
    if (n.contains(QLatin1String("p40")))
        return 4;
    if (n.contains(QLatin1String("p32")))
        return 3;
    if (n.contains(QLatin1Char('p')))
        return 2;
    return !n.contains(QStringLiteral("н")) && !pane.NoPane ? 1 : 0;
}

void ResetCalcState()
{
    CalcState &state = Calc();
    state.Reset();
    const CalcEnvironment &environment = state.Environment();
    // The logo data set is optional, so its presence is checked first; the sets below are fetched
    // without such a check.
    if (environment.HasDataSet(QStringLiteral("LogoCD")))
        ClearConstructionDrawings(environment.LogoCD());
    for (const char *name : {"constructions_calculationU", "constructions_calculation", "panes_images",
                             "constructions_panes", "constructions_spanels", "constructions_nopanes",
                             "constructions_arc"}) {
        DataSet &set = environment.NamedDataSet(QString::fromLatin1(name));
        if (set.Active())
            EmptyClientDataSet(set);
    }
    LoadDisablePanesFill();
}

void GetConstrCode(int k, int kind, QString &Result)
{
    Result = ConstrCode(k, kind, false);
}

void GetConstrCodeEx(int k, int kind, QString &Result)
{
    Result = ConstrCode(k, kind, true);
}

void GetItemShortName(const QString &s, QString &Result)
{
    Result.clear();
    if (s == QLatin1String("RO"))
        return;
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    // Only the first slash separates the group: "A/B/C" gives "B_C". The hidden prefixes are then
    // tested on this part, not on the group before it.
    QString name = slash < 0 ? s : s.mid(slash + 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!StartsHidden(name))
        Result = name;
}

void GetItemGroupName(const QString &s, QString &Result)
{
    Result.clear();
    if (s == QLatin1String("RO"))
        return;
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    // "A/B/C" gives "A", and here the hidden prefixes are tested on the group part.
    const QString name = slash < 0 ? s : s.left(slash);
    if (!StartsHidden(name))
        Result = name;
}

void ClearNamedCounters()
{
    Form4().NamedCounters.Clear();
}

void CountNamedItem(const QString &Name, int Amount)
{
    if (Name.isEmpty())
        return;
    TXMLItem *root = Form4().NamedCounters.Root();
    for (int i = 0; i < root->SubItemCount(); ++i) {
        TXMLItem *counter = root->SubItems(i);
        // Names are compared exactly, so spellings that differ in case or in a leading "_" get
        // separate counters.
        if (counter->NamedItem(QStringLiteral("Name"))->Text() == Name) {
            TXMLItem *value = counter->NamedItem(QStringLiteral("Value"));
            value->SetAsInteger(value->AsInteger() + Amount);
            return;
        }
    }
    TXMLItem *counter = root->New();
    counter->NamedItem(QStringLiteral("Name"))->SetText(Name);
    counter->NamedItem(QStringLiteral("Value"))->SetAsInteger(Amount);
}

void NamedCountersToText(const QString &Separator, QString &Result)
{
    TXMLItem *root = Form4().NamedCounters.Root();
    // Sorting comes before the underscores are removed, so they still influence the order though
    // they are not shown. Counts A 1 and B 3 with separator ", " give "A, B=3".
    root->Sort(QStringLiteral("Name"));
    QStringList parts;
    for (int i = 0; i < root->SubItemCount(); ++i) {
        TXMLItem *counter = root->SubItems(i);
        QString name = counter->NamedItem(QStringLiteral("Name"))->Text();
        while (name.startsWith(QLatin1Char('_')))
            name.remove(0, 1);
        const int count = counter->NamedItem(QStringLiteral("Value"))->AsInteger();
        parts << (count == 1 ? name : name + QLatin1Char('=') + QString::number(count));
    }
    Result = parts.join(Separator);
}

void GetMatListSummary(const QString &kind, int nor, int nos, QString &Result)
{
    ClearNamedCounters();
    const MaterialList &rows = Calc().CalcSpisok;
    for (int r = 0; r <= rows.Last; ++r) {
        const matlist &row = rows.Rows[size_t(r)];
        if (row.qty * row.znach <= 0)
            continue;
        QString name;
        // A nonzero nos selects by sash whatever kind says. A row that matches neither case leaves
        // name empty, and CountNamedItem then ignores it.
        if (nos != 0 && row.nos == nos)
            GetItemGroupName(row.matgroup1, name);
        else if (nos == 0 && kind == QLatin1String("RO") && row.nor == nor)
            GetItemShortName(row.matgroup1, name);
        // The count is znach alone, rounded to the nearest whole number; qty only decides whether
        // the row takes part.
        CountNamedItem(name, int(std::nearbyint(row.znach)));
    }
    NamedCountersToText(QStringLiteral(", "), Result);
}

qint64 Base36ToInt(const QString &s)
{
    qint64 value = 0;
    for (const QChar c : s) {
        const qsizetype digit = Base36Digits.indexOf(c.toUpper());
        // The limit is tested before multiplying, so the step below cannot overflow. "1Z" gives 1
        // * 36 + 35 = 71, and an empty text gives 0.
        if (digit < 0 || value > (std::numeric_limits<qint64>::max() - digit) / 36)
            throw EConvertError(QStringLiteral("Ошибка конвертации числа: %s"), {s});
        value = value * 36 + digit;
    }
    return value;
}

void IntToBase36(int width, QString &Result, qint64 value)
{
    Result.clear();
    // Digits come out lowest first and are put in front: 71 with width 4 becomes "1Z", then
    // "001Z". Zero yields padding only, and a number longer than width is not cut.
    while (value > 0) {
        Result.prepend(Base36Digits.at(value % 36));
        value /= 36;
    }
    while (Result.size() < width)
        Result.prepend(QLatin1Char('0'));
}

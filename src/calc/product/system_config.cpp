/*
 * Builds the profile configuration of the model from the current data-set records: one section per
 * kind of profile, one record per article, and the chosen article as the section's text.
 * BuildSystemConfigXML gathers everything in a scratch item and copies it into the caller's Config
 * at the end. The file-wide RunningConfig points to that scratch while the build runs, so that
 * CopyToConstrTypeSections can repeat a record under FT for the construction types its article
 * admits. The construction types must therefore be written before the profiles, and the fictitious
 * replacements after them. Records are filled from the row where the article set currently stands.
 */
#include "calc/product/system_config.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>

#include <algorithm>

#include <cmath>

namespace {

// The section being built by the running BuildSystemConfigXML.
TXMLItem *RunningConfig = nullptr;

// Serves both as the section's text and as the name of its single record, so the text still names
// a record that exists.
const QString Fictitious = QStringLiteral("фиктивная");

// This reader and the two below take the value from the set's current record, so the caller must
// have positioned the set first.
double Float(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsFloat();
}

int Integer(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

QString Text(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsString();
}

// NamedItem makes a missing child, so this setter and the integer one add the value the first time
// and overwrite it afterwards. WriteProfileTypeRecord and FinishRecord rely on that to correct
// earlier values.
void SetFloat(TXMLItem *Record, const char *Name, double Value)
{
    Record->NamedItem(QLatin1String(Name))->SetAsFloat(Value);
}

void SetInteger(TXMLItem *Record, const char *Name, int Value)
{
    Record->NamedItem(QLatin1String(Name))->SetAsInteger(Value);
}

// A child's number without making the child: 0 when it is missing.
double Existing(const TXMLItem *Record, const char *Name)
{
    const int at = Record->IndexOfName(QLatin1String(Name));
    return at < 0 ? 0 : Record->SubItems(at)->AsFloat();
}

// Gives null for a missing child instead of making it, so a mere lookup leaves no empty section
// behind.
TXMLItem *ExistingChild(const TXMLItem *Parent, const QString &Name)
{
    const int at = Parent->IndexOfName(Name);
    return at < 0 ? nullptr : Parent->SubItems(at);
}

// The section of the main-profile record of an article type; empty for the
// types that write none here.
QString SectionOfType(int Tip)
{
    // Types 1 and 14 share L1, and 5 and 50 share L1_1; the later steps tell them apart by the
    // type number, not by the section. For an empty result WriteMainProfiles skips the position.
    switch (Tip) {
    case 0: return QStringLiteral("R1");
    case 20: return QStringLiteral("R12");
    case 7: return QStringLiteral("R14");
    case 1:
    case 14: return QStringLiteral("L1");
    case 6: return QStringLiteral("L3");
    case 202: return QStringLiteral("R2");
    case 210: return QStringLiteral("R22");
    case 211: return QStringLiteral("R24");
    case 203: return QStringLiteral("R4");
    case 5:
    case 50: return QStringLiteral("L1_1");
    default: return QString();
    }
}

// The types that SectionOfType puts into R2, R22 and R24.
bool IsSashType(int Tip)
{
    return Tip == 202 || Tip == 210 || Tip == 211;
}

// A comma list of construction-type IDs admits ID: "a" admits all.
bool AdmitsConstrType(const QString &List, const QString &ID)
{
    // The added commas make the match cover whole entries: "1,12" becomes ",1,12,", which contains
    // ",12," but not ",2,". An empty list admits no ID.
    const QString list = QLatin1Char(',') + List + QLatin1Char(',');
    return List == QLatin1String("a") || list.contains(QString(QLatin1Char(',') + ID + QLatin1Char(',')));
}

// The widths of a main-profile record by its section, from the article row.
void WriteTypeValues(TXMLItem *Record, const QString &Section, int Tip, const DataSet &A, double FFH)
{
    const double p1 = Float(A, "PAR1"), p2 = Float(A, "PAR2"), p3 = Float(A, "PAR3");
    const double p4 = Float(A, "PAR4"), p5 = Float(A, "PAR5");
    // These are starting values only: WriteProfileTypeRecord, called next, replaces those for
    // which the article row has a width of its own.
    const auto widths = [Record](double W1, double W2, double W5, double W6) {
        SetFloat(Record, "W1", W1);
        SetFloat(Record, "W2", W2);
        SetFloat(Record, "W5", W5);
        SetFloat(Record, "W6", W6);
    };
    // Frame widths are measured from the axis: PAR1 60 with AXES_DIST 10 gives W1 50. AXIS_DIST is
    // stored because WriteProfileTypeRecord subtracts it again from the article's own widths.
    if (Section == QLatin1String("R1") || Section == QLatin1String("R12")) {
        const double axis = Float(A, "AXES_DIST");
        widths(p1 - axis, p4 - axis, p5 - axis, p3 - axis);
        SetFloat(Record, "AXIS_DIST", axis);
        SetFloat(Record, "MP", 0);
    } else if (Section == QLatin1String("R14")) {
        widths(p2, p4, p5, p3);
        SetInteger(Record, "PP", 1);
        SetFloat(Record, "MP", 1);
    } else if (Section == QLatin1String("L1")) {
        widths(p2, p4, p5, p3);
    } else if (Section == QLatin1String("L3")) {
        // W2 is kept at 1 or more here, even when PAR5 is zero or negative.
        widths(p3, p5 > 1 ? p5 : 1, p4, p2);
    } else if (Section.startsWith(QLatin1String("R2"))) {
        // The prefix test covers R2, R22 and R24. With PAR3 60, W1 becomes 60 and W2 52.
        widths(p3, p3 - 8, p1, p2);
        SetFloat(Record, "WF", FFH);
        Record->NamedItem(QStringLiteral("TSASH"))->SetAsBoolean(Integer(A, "LOOKOUT") != 0);
    } else if (Section == QLatin1String("R4")) {
        widths(p3, p3 - 8, p1, p2);
        SetFloat(Record, "WF", FFH);
    } else {
        // Reached by L1_1 alone, since sections without a name are skipped earlier. Type 50 sets
        // SASHEX whatever PAR2 holds.
        widths(5, p1, 5, 5);
        Record->NamedItem(QStringLiteral("SASHEX"))->SetAsBoolean(p2 != 0 || Tip == 50);
    }
}

// What follows the completion of a record, by section.
void FinishRecord(TXMLItem *Record, const QString &Section, int Tip, const DataSet &A)
{
    // Only a width given by the article is halved: 80 becomes 40. Without one, the record keeps
    // the W5 + 20 set by WriteProfileTypeRecord.
    if ((Tip == 1 || Tip == 6 || Tip == 14) && Float(A, "WR") > 0)
        SetFloat(Record, "WR", Record->NamedItem(QStringLiteral("WR"))->AsFloat() / 2);
    // A negative W1 marks an impost used as threshold. WriteProfileTypeRecord accepts only a
    // positive W1, so for -30 the record still holds PAR2 at this point; W1 and its copy W3 are
    // both set to 30 here.
    if (Section == QLatin1String("R14") && Float(A, "W1") < 0) {
        SetFloat(Record, "W1", std::abs(Float(A, "W1")));
        SetFloat(Record, "W3", std::abs(Float(A, "W1")));
        Record->NamedItem(QStringLiteral("IsImpost"))->SetAsBoolean(true);
    }
    if (Section == QLatin1String("L1_1")) {
        const double ptw = Record->NamedItem(QStringLiteral("PTW"))->AsFloat();
        SetFloat(Record, "SMS", ptw > 0 ? ptw : Float(A, "PAR3"));
    }
}

// The L0 records of special (t_pricl) and extension (t_rassh) profiles.
void WriteAdditionalProfiles(TXMLItem *Config, double MinHalfWidth)
{
    TXMLItem *l0 = Config->NamedItem(QStringLiteral("L0"));
    const auto walk = [&](DataSet &Set, bool Special) {
        Set.DisableControls();
        // Controls come back on even if reading a field raises an error.
        const auto enable = qScopeGuard([&Set] { Set.EnableControls(); });
        for (Set.First(); !Set.Eof(); Set.Next()) {
            TXMLItem *r = l0->NamedItem(Text(Set, "NAME"));
            const int id = Integer(Set, "ID");
            const double w = Float(Set, "W");
            // Both tables share L0, so extension profiles get negative IDs to keep them apart from
            // special ones; P_ID keeps the table's own ID.
            SetInteger(r, "ID", Special ? id : -id);
            SetInteger(r, "LType", Special ? 1 : 2);
            SetFloat(r, "W", 0);
            // Half the width, but not below the minimum: with MinHalfWidth 20, a width of 30 gives
            // 20 and a width of 50 gives 25. A negative width ends at the minimum when that is not
            // negative, while WW keeps its absolute value and WWW becomes 0.
            for (const char *half : {"W0", "WR", "W5"})
                SetFloat(r, half, std::max(w / 2, MinHalfWidth));
            SetInteger(r, "P_ID", id);
            if (Special)
                SetFloat(r, "WP", Float(Set, "ZRES"));
            // The record has already been added, so the first one gets index 1.
            SetInteger(r, "Index", l0->SubItemCount());
            const QString description = Text(Set, "OPISANIE");
            if (Special)
                r->NamedItem(QStringLiteral("DNAME"))->SetText(QStringLiteral("p_") + description);
            else
                r->NamedItem(QStringLiteral("DNAME"))
                    ->SetText(QStringLiteral("r_") + (description.isEmpty() ? Text(Set, "W") : description));
            r->NamedItem(QStringLiteral("ONAME"))->SetText(Text(Set, "ZDSC"));
            SetInteger(r, "MType", Integer(Set, Special ? "RASSH" : "Allign"));
            if (Special)
                SetInteger(r, "NDef", Integer(Set, "NDEF"));
            SetInteger(r, "OR_ID", Integer(Set, "OR_ID"));
            SetInteger(r, "RGROUP", Integer(Set, "RGROUP"));
            for (const char *pp : {"PP1", "PP2", "PP3", "PP4", "PP5"})
                SetInteger(r, pp, Integer(Set, pp));
            SetFloat(r, "WW", std::abs(w));
            SetFloat(r, "WWW", w > 0 ? w : 0);
        }
    };
    const CalcEnvironment &environment = Calc().Environment();
    walk(environment.t_pricl(), true);
    walk(environment.t_rassh(), false);
}

// The threshold of a row that uses the frame: the frame records written so
// far, in the section and in the allowed construction types' sections.
void CopyFrameToThreshold(TXMLItem *Config, const DataSet &A, bool Selected)
{
    // R14 is made only when there is a first record to copy, so a missing or empty frame section
    // yields null and no empty threshold.
    const auto copyRecords = [](const TXMLItem *Frame, TXMLItem *Owner) {
        TXMLItem *threshold = nullptr;
        for (int i = 0; Frame && i < Frame->SubItemCount(); ++i) {
            if (!threshold)
                threshold = Owner->NamedItem(QStringLiteral("R14"));
            const TXMLItem *record = Frame->SubItems(i);
            threshold->NamedItem(record->Name())->CopyFrom(record);
        }
        return threshold;
    };
    const TXMLItem *frame = ExistingChild(Config, QStringLiteral("R1"));
    // The selected threshold takes over the frame article chosen in R1, unless an earlier position
    // has already set the text.
    if (Selected && frame) {
        TXMLItem *threshold = Config->NamedItem(QStringLiteral("R14"));
        SetTextIfEmpty(threshold, frame->Text());
    }
    // Copies what R1 holds at this moment, so frame positions must come before threshold positions
    // in curarticuls for their records to be included.
    copyRecords(frame, Config);
    const TXMLItem *types = ExistingChild(Config, QStringLiteral("ConstrTypes"));
    const QString allowed = Text(A, "CONSTRTYPES_ID");
    for (int i = 0; types && i < types->SubItemCount(); ++i) {
        const QString id = types->SubItems(i)->Name();
        if (!AdmitsConstrType(allowed, id))
            continue;
        TXMLItem *typed = Config->NamedItem(QStringLiteral("FT"))->NamedItem(id);
        const TXMLItem *typedFrame = ExistingChild(typed, QStringLiteral("R1"));
        // The text is set anew each time to the first record of this type's threshold, unlike in
        // the general section, where the first choice stays.
        if (TXMLItem *threshold = copyRecords(typedFrame, typed))
            threshold->SetText(threshold->SubItems(0)->Name());
    }
}

// The main-profile records of the selected positions, in curarticuls order.
void WriteMainProfiles(TXMLItem *Config, double FFH)
{
    const CalcEnvironment &environment = Calc().Environment();
    DataSet &selected = environment.curarticuls();
    DataSet &articles = environment.articuls();
    // Walking the selected positions would otherwise run their scroll handler for each row. The
    // handler, the filter and its state are saved here and put back by the guard, also when the
    // sash check below throws.
    const auto handler = selected.Events().AfterScroll;
    const QString filter = articles.Filter();
    const bool filtered = articles.Filtered();
    selected.Events().AfterScroll = nullptr;
    articles.DisableControls();
    const auto restore = qScopeGuard([&] {
        articles.SetFilter(filter);
        articles.SetFiltered(filtered);
        articles.EnableControls();
        // The handler is back in place before the set returns to its first row.
        selected.Events().AfterScroll = handler;
        selected.First();
    });
    articles.SetFilter(QString());
    articles.SetFiltered(true);
    for (selected.First(); !selected.Eof(); selected.Next()) {
        const int tip = Integer(selected, "PARENTTIP");
        const QString sectionName = SectionOfType(tip);
        if (sectionName.isEmpty())
            continue;
        const QString chosen = Text(selected, "NART");
        // Every article of the position's type gets a record, not just the chosen one; the choice
        // shows only in the section's text.
        for (articles.First(); !articles.Eof(); articles.Next()) {
            if (Integer(articles, "PARENTTIP") != tip)
                continue;
            const QString article = Text(articles, "ARTICUL");
            // A single outdated row stops the whole build, even if it isn't the chosen article.
            // Config keeps its former content, because the records so far are only in the scratch
            // item.
            if (IsSashType(tip) && Float(articles, "PAR4") != 0 && Integer(articles, "LOOKOUT") == 0)
                throw Exception(QStringLiteral("Устаревшие настройки T-створки %s! Снимите признак T-створки в старой сборке!"),
                                {article});
            // A threshold article has widths of its own when PAR1 is 1 or WR is set; any other one
            // borrows the frame records through CopyFrameToThreshold and gets no record under its
            // own name.
            const bool ownThreshold =
                tip == 7 && (Float(articles, "PAR1") == 1 || Float(articles, "WR") != 0);
            if (tip == 7 && !ownThreshold) {
                CopyFrameToThreshold(Config, articles, article == chosen);
                continue;
            }
            TXMLItem *section = Config->NamedItem(sectionName);
            TXMLItem *record = section->NamedItem(article);
            // The order matters: WriteProfileTypeRecord reads the W5 and AXIS_DIST written here,
            // FinishRecord corrects its results, and only then is the record copied to the
            // construction types.
            WriteTypeValues(record, sectionName, tip, articles, FFH);
            WriteProfileTypeRecord(record);
            FinishRecord(record, sectionName, tip, articles);
            if (tip != 7 || article == chosen)
                SetTextIfEmpty(section, chosen);
            CopyToConstrTypeSections(record);
            // Type 14 serves in two sections, so its finished record is repeated in L3. The second
            // call is needed because the copy's parent decides which section is filled under FT.
            if (tip == 14) {
                TXMLItem *copy = Config->NamedItem(QStringLiteral("L3"))->NamedItem(article);
                copy->CopyFrom(record);
                CopyToConstrTypeSections(copy);
            }
        }
    }
}

// The sash codes of level 2 of Model: does one of them lie inside (Opening)
// or outside the opening codes?
bool SomeSashCode(TXMLItem *Model, bool Opening)
{
    if (!Model)
        return false;
    TXMLItem *level = Model->NamedItem(QStringLiteral("2"));
    const TXMLItem *conturs = ExistingChild(level, QStringLiteral("Conturs"));
    TXMLItem *codes = level->NamedItem(QStringLiteral("SashCodes"));
    // Contour i has its code in the child "S" followed by i, so contour 0 is looked up as S0.
    // Without contours the answer is false for either question.
    for (int i = 0; conturs && i < conturs->SubItemCount(); ++i) {
        const int code = codes->NamedItem(QLatin1Char('S') + QString::number(i))->AsInteger();
        if (IsOpeningSashCode(code) == Opening)
            return true;
    }
    return false;
}

// Replaces every section of Config beginning with one of Prefixes by the
// fictitious record; the bead allowance stays when the panes of Model need it.
void WriteFictitious(TXMLItem *Config, TXMLItem *Model, const QStringList &Prefixes, bool Opening)
{
    CalcState &state = Calc();
    const CalcPanelState &panel = state.Panel().State();
    const bool newAlgo =
        Model && Model->NamedItem(QStringLiteral("DConfig"))->NamedItem(QStringLiteral("NewRedAlgo"))->AsBoolean();
    // Only sections directly under Config are matched, by prefix: "R1" also takes R12 and R14. The
    // construction types' sections under FT keep their records.
    for (int s = 0; s < Config->SubItemCount(); ++s) {
        TXMLItem *section = Config->SubItems(s);
        if (std::none_of(Prefixes.begin(), Prefixes.end(),
                         [section](const QString &p) { return section->Name().startsWith(p); }))
            continue;
        // The difference must be read before the section is cleared. With W5 35 and W6 41 it is 6:
        // the message reports 12.00 mm and the new record gets W5 -6. When a condition below
        // fails, it falls back to 0.
        double d = 0;
        if (section->SubItemCount() > 0)
            d = Existing(section->SubItems(0), "W6") - Existing(section->SubItems(0), "W5");
        // Entry 0 is made here when the product has no panes yet.
        state.CalcPanes[0].name = panel.PaneTypeName;
        if (!panel.FBox3 && GetPaneKind(0) != 0 && newAlgo && SomeSashCode(Model, Opening))
            state.AddCalcMessage(FillPlaceholders(
                TranslateText(QStringLiteral("{Внимание}! {Размер штапика увеличен на %f мм.}!")),
                {QString::number(2 * d, 'f', 2)}));
        else
            d = 0;
        section->Clear();
        section->SetText(Fictitious);
        TXMLItem *record = section->NamedItem(Fictitious);
        SetFloat(record, "WR", 0);
        SetFloat(record, "W1", 0);
        SetFloat(record, "W2", 0);
        // The separate zero case avoids storing a negative zero.
        SetFloat(record, "W5", d == 0 ? 0 : -d);
        SetFloat(record, "W6", 0.01);
        SetFloat(record, "OR1", 0);
        SetFloat(record, "OR2", 0);
    }
}

} // namespace

// The first caller wins: a text already set stays, so the order of the positions decides which
// article a section names.
void SetTextIfEmpty(TXMLItem *Element, const QString &Text)
{
    if (Element->Text().isEmpty())
        Element->SetText(Text);
}

// Fills the fields common to the main-profile records from the current articuls row. The record
// must already hold its section's widths, since they remain wherever the row has none.
void WriteProfileTypeRecord(TXMLItem *Record)
{
    const DataSet &a = Calc().Environment().articuls();
    SetInteger(Record, "ID", Integer(a, "ID"));
    // Default taken from the section's W5, before the article's own W5 can replace it further
    // down. A W5 of 35 gives 55, unless the row has a positive WR.
    SetFloat(Record, "WR", Record->NamedItem(QStringLiteral("W5"))->AsFloat() + 20);
    SetFloat(Record, "TT", std::max(Float(a, "TT"), 1.0));
    SetFloat(Record, "T1", std::max(Float(a, "DTT"), 1.0));
    SetFloat(Record, "T2", std::max(Float(a, "DTT"), 1.0));
    Record->NamedItem(QStringLiteral("DST"))->SetAsBoolean(Integer(a, "AST") == 0);
    SetInteger(Record, "OR1", Integer(a, "OR1_ID"));
    SetInteger(Record, "OR2", Integer(a, "OR2_ID"));
    SetFloat(Record, "PTW", Float(a, "PTW"));
    SetInteger(Record, "ProfileType", Integer(a, "PARENTTIP"));
    Record->NamedItem(QStringLiteral("Name"))->SetText(Text(a, "ARTICUL"));
    SetInteger(Record, "Articuls_ID", Integer(a, "ID"));
    SetFloat(Record, "W", 0);
    SetFloat(Record, "W0", 0);
    SetFloat(Record, "WA", Float(a, "WA"));
    // Only R1 and R12 records carry AXIS_DIST; for the others this is 0 and the article's widths
    // are taken as they are.
    const double axis = Existing(Record, "AXIS_DIST");
    if (Float(a, "WR") > 0)
        SetFloat(Record, "WR", Float(a, "WR") - axis);
    if (Float(a, "W1") > 0)
        SetFloat(Record, "W1", Float(a, "W1") - axis);
    // Here any value but zero counts, so negative widths pass, while WR and W1 above must be
    // positive.
    for (const char *w : {"W2", "W5", "W6"})
        if (Float(a, w) != 0)
            SetFloat(Record, w, Float(a, w) - axis);
    // Copied only after W1 and W2 have their final values here.
    SetFloat(Record, "W3", Record->NamedItem(QStringLiteral("W1"))->AsFloat());
    SetFloat(Record, "W4", Record->NamedItem(QStringLiteral("W2"))->AsFloat());
    for (const char *pp : {"PP1", "PP2", "PP3", "PP4", "PP5"})
        SetFloat(Record, pp, Float(a, pp));
}

// Repeats Record under FT, in the section named like its parent, for each construction type the
// current article admits. Does nothing outside a running build or when the build was started
// without construction types. The record's name comes from the current articuls row, so the set
// must still stand on that article. A null Record only makes the entries of the admitted types.
void CopyToConstrTypeSections(const TXMLItem *Record)
{
    if (!RunningConfig)
        return;
    const TXMLItem *types = ExistingChild(RunningConfig, QStringLiteral("ConstrTypes"));
    if (!types)
        return;
    const DataSet &a = Calc().Environment().articuls();
    const QString allowed = Text(a, "CONSTRTYPES_ID");
    const QString article = Text(a, "ARTICUL");
    for (int i = 0; i < types->SubItemCount(); ++i) {
        const QString id = types->SubItems(i)->Name();
        if (!AdmitsConstrType(allowed, id))
            continue;
        TXMLItem *typed = RunningConfig->NamedItem(QStringLiteral("FT"))->NamedItem(id);
        if (Record) {
            TXMLItem *section = typed->NamedItem(Record->Parent()->Name());
            section->NamedItem(article)->CopyFrom(Record);
            SetTextIfEmpty(section, article);
        }
    }
}

void BuildSystemConfigXML(TXMLItem *Config, bool WithConstrTypes, double MinHalfWidth)
{
    CalcState &state = Calc();
    if (!state.ConstrSessionActive)
        return;
    // Both flags are dropped before any work starts, so they stay false even if the build ends
    // with an error.
    state.CalcCurrent = false;
    state.PriceValid = false;
    const CalcEnvironment &environment = state.Environment();
    const CalcPanelState &panel = state.Panel().State();

    // An error halfway leaves Config untouched, because it is written only by the last statement.
    // The guard clears RunningConfig before this local item is destroyed.
    TXMLItem scratch;
    scratch.SetName(Config->Name());
    RunningConfig = &scratch;
    const auto done = qScopeGuard([] { RunningConfig = nullptr; });

    const DataSet &system = environment.profsys();
    double ffh = Float(system, "FFH");
    // A system value below 1 counts as not set and is replaced by 20; the result becomes WF of the
    // sash and R4 records.
    if (ffh < 1)
        ffh = 20;
    // Must come before the profiles: CopyToConstrTypeSections and CopyFrameToThreshold look for
    // this section and write nothing under FT without it.
    if (WithConstrTypes) {
        DataSet &types = environment.constrtypes();
        TXMLItem *section = scratch.NamedItem(QStringLiteral("ConstrTypes"));
        for (types.First(); !types.Eof(); types.Next()) {
            TXMLItem *type = section->NamedItem(Text(types, "ID"));
            SetInteger(type, "ID", Integer(types, "ID"));
            type->NamedItem(QStringLiteral("Name"))->SetText(Text(types, "NAME"));
            SetInteger(type, "FT", Integer(types, "FT"));
        }
    }
    WriteAdditionalProfiles(&scratch, MinHalfWidth);
    WriteMainProfiles(&scratch, ffh);

    // The replacements need the finished sections, both to find them and to read the old W5 and
    // W6. The model is reached through Config, as the scratch item has no parent.
    if (panel.FBox1)
        WriteFictitious(&scratch, Config->Parent(), {QStringLiteral("R1")}, false);
    if (panel.FBox2)
        WriteFictitious(&scratch, Config->Parent(), {QStringLiteral("R2"), QStringLiteral("R3")}, true);

    TXMLItem *bead = scratch.NamedItem(QStringLiteral("R5"))->NamedItem(QStringLiteral("штапик"));
    const double shwr = Float(system, "SHWR");
    SetFloat(bead, "WR", shwr != 0 ? shwr : 20);
    for (const char *joint : {"TT", "T1", "T2"})
        SetFloat(bead, joint, Float(system, "DTT"));
    // A fictitious bead has no width, and the panel's bead slots are renamed to match.
    // WriteFictitious also drops its bead allowance under this flag.
    if (panel.FBox3) {
        SetFloat(bead, "WR", 0);
        for (BeadSlot &slot : state.Panel().State().BeadSlots)
            slot.Object = slot.Article = QStringLiteral("фиктивный штапик");
    }

    DataSet &bars = environment.t_inners();
    TXMLItem *l6 = scratch.NamedItem(QStringLiteral("L6"));
    for (bars.First(); !bars.Eof(); bars.Next()) {
        TXMLItem *bar = l6->NamedItem(Text(bars, "NAME"));
        SetInteger(bar, "ID", Integer(bars, "ID"));
        SetFloat(bar, "W", 0);
        SetInteger(bar, "OR_ID", Integer(bars, "OR_ID"));
        // Stored as half the bar's width: 26 gives 13.
        SetFloat(bar, "WR", Float(bars, "W") / 2);
        SetFloat(bar, "TORC", Float(bars, "TORC"));
    }

    // Sections still without a choice name their first record, for example L3 when it holds only
    // copies of type 14. L0 and L6 are left without a default.
    for (int i = 0; i < scratch.SubItemCount(); ++i) {
        TXMLItem *section = scratch.SubItems(i);
        if (section->Name() == QLatin1String("L0") || section->Name() == QLatin1String("L6"))
            continue;
        if (section->SubItemCount() > 0)
            SetTextIfEmpty(section, section->SubItems(0)->Name());
    }
    Config->CopyFrom(&scratch);
}

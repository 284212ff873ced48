/*
 * Keeps a fixed set of report components by name and wires their data sources, value handlers and
 * end-of-document handlers in the constructor. When a report asks for a value, the report
 * variables are looked at first; then the component's handler takes the current record number from
 * RecNo and reads the matching entry of Data or of a hook. Move handlers fit the ProfReq columns
 * to the current row and put drawing pictures into the logo table. BeginDocTemplates lists the
 * template numbers and file names for a report, and LoadBuiltInTemplate loads one from the
 * program's resources.
 */
#include "reports/legacy_reports.h"

#include "data/dm/dm_f.h"
#include "data/matlist.h"
#include "foundation/utils/picture_helpers.h"
#include "offers/pane_lists.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/report.h"
#include "pricing/offer/offer_report_vars.h"
#include "pricing/offer/offer_text_table.h"
#include "reports/report_start.h"

#include <QFile>
#include <QImage>

namespace {

bool Is(const QString &Name, const char *Given)
{
    return Name.compare(QLatin1String(Given), Qt::CaseInsensitive) == 0;
}

// The number after a name's prefix of Length characters; -1 when there is none.
int NumberAfter(const QString &Name, int Length)
{
    bool ok = false;
    const int number = Name.mid(Length).toInt(&ok);
    // toInt accepts a sign, so "c-3" converts and is refused here, while "c" alone has no digits
    // and fails the conversion.
    return ok && Name.size() > Length && number >= 0 ? number : -1;
}

// The limit is inclusive: record 1000 of drawing_u5 still gets its picture, record 1001 does not.
constexpr int MaxDrawingRecords = 1000;

} // namespace

// A report with the number of its base template. The map holds entries by pointer, so the Report
// addresses handed out stay valid as long as the entry does.
struct LegacyReports::Entry {
    int Tag = 0;
    Report Target;
};

LegacyReports::LegacyReports(std::function<DataSet *()> LogoTable)
    : FLogoTable(std::move(LogoTable))
{
    // Components have to be added before the handlers below are set: Component raises for an
    // unknown name, and the move handlers are attached to sources that exist only once
    // AddComponent has made them.
    AddComponent(QStringLiteral("offer"), 650, {QStringLiteral("offer_u1")});
    AddComponent(QStringLiteral("drawing"), 651,
                 {QStringLiteral("drawing_u1"), QStringLiteral("drawing_u3"), QStringLiteral("drawing_u4"),
                  QStringLiteral("drawing_u5"), QStringLiteral("drawing_u6")});
    // The three components share one tag and the same two source objects, so a move made through
    // one of them is seen by the others.
    for (const char *name : {"offer_g", "do1", "do2"})
        AddComponent(QLatin1String(name), 652, {QStringLiteral("offer_g_u1"), QStringLiteral("offer_g_u2")});
    QStringList totnakl;
    // The sources totnakl_u1 to totnakl_u5 match groups 1 to 5, which totnaklGetValue takes from
    // the first digit of a name.
    for (int g = 1; g <= 5; ++g)
        totnakl << QStringLiteral("totnakl_u%1").arg(g);
    AddComponent(QStringLiteral("totnakl"), 653, totnakl);
    AddComponent(QStringLiteral("Panes"), 654, {QStringLiteral("panes_u1"), QStringLiteral("panes_u2")});
    AddComponent(QStringLiteral("ProfReq"), 655, {QStringLiteral("profreq_u1"), QStringLiteral("profreq_u2")});
    AddComponent(QStringLiteral("imagegroup"), 656, {QStringLiteral("imagegroup_u1")});
    AddComponent(QStringLiteral("constrlist"), 657, {});
    AddComponent(QStringLiteral("specification"), 658, {});
    AddComponent(QStringLiteral("calculation"), 659, {QStringLiteral("calculation_u1")});
    AddComponent(QStringLiteral("custdocuments"), 660, {});
    AddComponent(QStringLiteral("labels"), 661, {});
    for (const char *name : {"constrlabels", "ConstrLabelsOPT", "Constrlabels1"})
        AddComponent(QLatin1String(name), 662, {});
    AddComponent(QStringLiteral("constrlist1"), 665, {});
    AddComponent(QStringLiteral("LeftOffers"), 666, {});
    // This report and the next share number 661 with labels but have file names of their own,
    // built from the component name.
    AddComponent(QStringLiteral("Report_123_1"), 661, {});
    AddComponent(QStringLiteral("Report_137_1"), 661, {});
    // computed by whoever prepares a report with them
    for (const char *name : {"linii_u1", "stvorki_u1", "spisokf_u1", "constrinf_u1"})
        AddDataSource(QLatin1String(name));

    SetValueHandler(QStringLiteral("offer"), &LegacyReports::offerGetValue);
    SetValueHandler(QStringLiteral("totnakl"), &LegacyReports::totnaklGetValue);
    SetValueHandler(QStringLiteral("Panes"), &LegacyReports::PanesGetValue);
    SetValueHandler(QStringLiteral("ProfReq"), &LegacyReports::ProfReqGetValue);
    SetValueHandler(QStringLiteral("calculation"), &LegacyReports::calculationGetValue);
    // the image group reads the report globals only
    Component(QStringLiteral("imagegroup")).SetOnGetValue([](const QString &Name, QVariant &Value) {
        if (!ReportVars().Contains(Name))
            return false;
        Value = ReportVars().Value(Name);
        return true;
    });
    SetEndDoc({QStringLiteral("offer"), QStringLiteral("drawing"), QStringLiteral("offer_g"), QStringLiteral("do1"),
               QStringLiteral("do2"), QStringLiteral("totnakl"), QStringLiteral("Panes"), QStringLiteral("ProfReq"),
               QStringLiteral("imagegroup"), QStringLiteral("constrlist"), QStringLiteral("specification"),
               QStringLiteral("calculation"), QStringLiteral("custdocuments"), QStringLiteral("constrlist1"),
               QStringLiteral("LeftOffers")},
              &LegacyReports::totnaklEndDoc);
    SetEndDoc({QStringLiteral("constrlabels"), QStringLiteral("ConstrLabelsOPT"), QStringLiteral("Constrlabels1")},
              &LegacyReports::constrlabelsEndDoc);

    // The two ProfReq sources work as a pair: a move of the row sets how many column records
    // follow, and a move of the column record finds the real column behind it.
    DataSource(QStringLiteral("profreq_u1"))->SetOnMove([this](int Row) { ProfReqRowMoved(Row); });
    DataSource(QStringLiteral("profreq_u2"))->SetOnMove([this](int Record) { ProfReqColumnMoved(Record); });
    DataSource(QStringLiteral("drawing_u5"))->SetOnMove([this](int Record) {
        // Record 0 asks for picture 0 and later records for Record + 1, so record 1 gets picture 2
        // and picture 1 is passed over.
        if (Record <= MaxDrawingRecords && ReportStartHooks().DrawingImage)
            StoreDrawing("i2", ReportStartHooks().DrawingImage(Record == 0 ? 0 : Record + 1));
    });
    DataSource(QStringLiteral("drawing_u6"))->SetOnMove([this](int Record) {
        if (ReportStartHooks().DrawingObjectImage)
            StoreDrawing("i4", ReportStartHooks().DrawingObjectImage(Record));
    });
}

// Defined here because destroying the map's unique_ptr values needs the complete Entry type.
LegacyReports::~LegacyReports() = default;

void LegacyReports::AddComponent(const QString &Name, int Tag, const QStringList &DataSets)
{
    auto component = std::make_unique<Entry>();
    component->Tag = Tag;
    // The report receives a pointer while FDataSources keeps ownership, so the source must outlive
    // its use by the report.
    for (const QString &name : DataSets)
        component->Target.AddDataSource(&AddDataSource(name));
    // A name should be added once: a second time would replace the entry, and with it the Report,
    // but list the name twice in FOrder.
    FComponents[Name] = std::move(component);
    FOrder << Name;
}

// Returns the existing source when the name is known, which is how several components come to
// share one.
UserDataSource &LegacyReports::AddDataSource(const QString &UserName)
{
    std::unique_ptr<UserDataSource> &source = FDataSources[UserName];
    if (!source)
        source = std::make_unique<UserDataSource>(UserName);
    return *source;
}

void LegacyReports::SetValueHandler(const QString &Name,
                                    bool (LegacyReports::*Handler)(const QString &, QVariant &) const)
{
    // The lambda keeps this, so the object must stay at its address while its reports can ask for
    // values.
    Component(Name).SetOnGetValue([this, Handler](const QString &Variable, QVariant &Value) {
        // A report variable wins over a column of the same name: with a variable "c51" set,
        // calculationGetValue is not asked for it.
        if (ReportVars().Contains(Variable)) {
            Value = ReportVars().Value(Variable);
            return true;
        }
        // A platform Exception in a handler counts as a name not answered, so it does not leave
        // the callback.
        try {
            return (this->*Handler)(Variable, Value);
        } catch (const Exception &) {
            return false;
        }
    });
}

void LegacyReports::SetEndDoc(const QStringList &Names, void (*Handler)(Report &))
{
    for (const QString &name : Names)
        Component(name).SetOnEndDoc(Handler);
}

Report *LegacyReports::FindComponent(const QString &Name) const
{
    const auto found = FComponents.find(Name);
    return found == FComponents.end() ? nullptr : &found->second->Target;
}

// The raising counterpart of FindComponent, for names that must exist.
Report &LegacyReports::Component(const QString &Name) const
{
    Report *target = FindComponent(Name);
    if (!target)
        throw EListError(QStringLiteral("{Отчет %s не найден}"), {Name});
    return *target;
}

QStringList LegacyReports::ComponentNames() const
{
    return FOrder;
}

// Gives 0 for an unknown name, which BeginDocTemplates takes as having no base template.
int LegacyReports::Tag(const QString &Name) const
{
    const auto found = FComponents.find(Name);
    return found == FComponents.end() ? 0 : found->second->Tag;
}

UserDataSource *LegacyReports::DataSource(const QString &UserName) const
{
    const auto found = FDataSources.find(UserName);
    return found == FDataSources.end() ? nullptr : found->second.get();
}

// Records count from 0, so an unknown source gives the same number as a source on its first
// record.
int LegacyReports::RecNo(const QString &UserName) const
{
    const UserDataSource *source = DataSource(UserName);
    return source ? source->RecNo() : 0;
}

// The base template comes first and a chosen variant after it; custdocuments yields exactly one
// template.
std::vector<LegacyTemplate> LegacyReports::BeginDocTemplates(const QString &Name) const
{
    std::vector<LegacyTemplate> templates;
    const int tag = Tag(Name);
    // the additional documents' base is among their variants
    if (tag > 0 && Name != QLatin1String("custdocuments"))
        templates.push_back({tag, Name + QStringLiteral(".fr3")});
    // DrawingVariant 3 gives number 803 with "drawing3.fr3", and LabelsVariant 2 gives 852 with
    // "labels2.fr3".
    const auto variant = [&](int Base, int Number) {
        templates.push_back({Base + Number, Name + QString::number(Number) + QStringLiteral(".fr3")});
    };
    if (Name == QLatin1String("drawing") && DrawingVariant > 0)
        variant(800, DrawingVariant);
    if (Name == QLatin1String("labels") && LabelsVariant > 0)
        variant(850, LabelsVariant);
    if (Name == QLatin1String("custdocuments")) {
        // Variant 1 has a number outside the series, 663; variants 2 to 19 give 672 to 689, and
        // other values fall back to the base 660.
        if (DocumentsVariant == 1)
            templates.push_back({663, QStringLiteral("custdocuments1.fr3")});
        else if (DocumentsVariant >= 2 && DocumentsVariant <= 19)
            variant(670, DocumentsVariant);
        else
            templates.push_back({660, QStringLiteral("custdocuments.fr3")});
    }
    return templates;
}

bool LegacyReports::LoadBuiltInTemplate(const QString &Name, Report &Target)
{
    // The resource name is in lower case, so LeftOffers is looked up as "leftoffers.fr3". When
    // that fails, Target is left untouched.
    QFile resource(QStringLiteral(":/reports/builtin/") + Name.toLower() + QStringLiteral(".fr3"));
    if (Name.isEmpty() || !resource.open(QIODevice::ReadOnly))
        return false;
    Target.LoadTemplate(resource.readAll());
    return true;
}

// False means the name is not one of this report's columns; true with an empty string means it is
// one, but the current record has no line. The other value handlers follow the same rule.
bool LegacyReports::calculationGetValue(const QString &Name, QVariant &Value) const
{
    // Accepts "c51" to "c56": the digits after "c5" are the field, so "c53" is field 3, and "c5"
    // alone gives -1.
    const int field = Name.startsWith(QLatin1String("c5"), Qt::CaseInsensitive) ? NumberAfter(Name, 2) : -1;
    if (field < 1 || field > 6)
        return false;
    const int record = RecNo(QStringLiteral("calculation_u1"));
    // Last is an inclusive index, so the record equal to it is still read. The size test keeps the
    // index inside Rows even if Last points beyond it.
    if (!Data.Calculation || record > Data.Calculation->Last || record >= int(Data.Calculation->Rows.size())) {
        Value = QString();
        return true;
    }
    const matlist &line = Data.Calculation->Rows[size_t(record)];
    switch (field) {
    case 1: Value = line.prof; break;
    // recyclers is added as a percentage: at 0 a znach of 50 stays 50, at 100 it becomes 100.
    case 2: Value = (line.recyclers / 100 + 1) * line.znach; break;
    case 3: Value = line.id; break;
    case 4: Value = line.edizm; break;
    case 5: Value = line.matgroup; break;
    default: Value = line.articul; break;
    }
    return true;
}

bool LegacyReports::PanesGetValue(const QString &Name, QVariant &Value) const
{
    // The length test leaves exactly one digit, so "c12" is not mistaken for a column here.
    const int field = Name.startsWith(u'c', Qt::CaseInsensitive) && Name.size() == 2 ? NumberAfter(Name, 1) : -1;
    if (field < 1 || field > 7)
        return false;
    const int record = RecNo(QStringLiteral("panes_u1"));
    // Records count from 0 and panes from 1: with three panes, records 0 to 2 read panes 1 to 3,
    // and record 3 brings up the message.
    if (!Data.Panes || record + 1 > Data.Panes->Count()) {
        // the caller's list lacks the entry: the user is told which
        MessageDlg(Name + u' ' + QString::number(record), TMsgDlgType::mtError, mbOK);
        Value = QString();
        return true;
    }
    const TPaneSize &pane = (*Data.Panes)[record + 1];
    switch (field) {
    case 1: Value = record + 1; break;
    // A pane without u90 is marked as non-standard by a suffix to its name.
    case 2: Value = pane.u90 ? pane.name : pane.name + QStringLiteral("-нестандарт"); break;
    case 3: Value = QString::number(PaneRound(pane.w)); break;
    case 4: Value = QString::number(PaneRound(pane.h)); break;
    case 5: Value = pane.qtyp; break;
    case 6: Value = pane.shpros; break;
    default: Value = pane.nopos; break;
    }
    return true;
}

bool LegacyReports::totnaklGetValue(const QString &Name, QVariant &Value) const
{
    // The two digits are group and list: "c34" reads list 4 of group 3 at the current record of
    // totnakl_u3. "c30" and "c61" are refused, and so is a name without a number, because -1 / 10
    // is 0.
    const int code = Name.startsWith(u'c', Qt::CaseInsensitive) && Name.size() == 3 ? NumberAfter(Name, 1) : -1;
    const int group = code / 10;
    const int list = code % 10;
    if (group < 1 || group > 5 || list < 1 || list > 5)
        return false;
    const auto &lists = TDM::Hooks().ExtOfferResultLists;
    Value = lists ? lists(group, list, RecNo(QStringLiteral("totnakl_u%1").arg(group))) : QString();
    return true;
}

bool LegacyReports::offerGetValue(const QString &Name, QVariant &Value) const
{
    // These names carry no plain number after the first letter, so they must be answered before
    // NumberAfter turns them away.
    if (Name.startsWith(QLatin1String("CPAR"), Qt::CaseInsensitive) ||
        Name.startsWith(QLatin1String("GPAR"), Qt::CaseInsensitive)) {
        Value = Data.OfferText ? Data.OfferText->ReportCell(Name) : QString();
        return true;
    }
    // The first character is not checked, so "c7" and "x7" both mean list 7.
    const int list = NumberAfter(Name, 1);
    if (list < 0)
        return false;
    // The offset skips the start of the list: record 0 reads cell 5 and record 2 reads cell 7.
    Value = Data.OfferText ? Data.OfferText->Cell(list, RecNo(QStringLiteral("offer_u1")) + 5) : QString();
    return true;
}

void LegacyReports::ProfReqRowMoved(int Row)
{
    const ProfReqSource *source = Data.ProfReq;
    int checked = 0;
    // Columns count from 1 and the limit is inclusive. qMin keeps the loop within
    // ProfReqSource::Columns even when a row reports more.
    if (source && Row < ProfReqSource::Rows)
        for (int column = 1; column <= qMin(source->ColumnCount(Row), ProfReqSource::Columns); ++column)
            checked += source->ColumnChecked(Row, column) ? 1 : 0;
    // A row without checked columns has nothing to print, so the row source is moved on. The
    // column source keeps its old record count, as this row has no use for it.
    if (checked == 0) {
        DataSource(QStringLiteral("profreq_u1"))->Next();
        return;
    }
    DataSource(QStringLiteral("profreq_u2"))->SetRecordCount(checked);
}

void LegacyReports::ProfReqColumnMoved(int Record)
{
    const ProfReqSource *source = Data.ProfReq;
    const int row = RecNo(QStringLiteral("profreq_u1"));
    // Cleared before the search, so a record without a matching column prints empty cells instead
    // of those of the previous column.
    FProfReqColumn = 0;
    if (!source)
        return;
    int rank = 0;
    for (int column = 1; column <= qMin(source->ColumnCount(row), ProfReqSource::Columns); ++column) {
        if (!source->ColumnChecked(row, column))
            continue;
        // The rank is compared before it is raised, so the first checked column answers record 0.
        // With columns 2, 5 and 6 checked, record 1 gives column 5.
        if (rank++ == Record) {
            FProfReqColumn = column;
            return;
        }
    }
}

bool LegacyReports::ProfReqGetValue(const QString &Name, QVariant &Value) const
{
    const ProfReqSource *source = Data.ProfReq;
    const int row = RecNo(QStringLiteral("profreq_u1"));
    const int field = Name.startsWith(u'c', Qt::CaseInsensitive) && Name.size() == 2 ? NumberAfter(Name, 1) : -1;
    // NoOffers is the row caption without its first two and last two characters. Field 1 is the
    // column's text, and fields 2 to 9 read values 1 to 8, hence the field - 1. The cells depend
    // on FProfReqColumn, so the column source must have moved to its record first.
    if (Is(Name, "LDSC"))
        Value = source ? source->Description() : QString();
    else if (Is(Name, "NoOffers"))
        Value = source ? source->RowCaption(row).mid(2).chopped(2) : QString();
    else if (field == 1)
        Value = source && FProfReqColumn > 0 ? source->ColumnText(row, FProfReqColumn) : QString();
    else if (field >= 2 && field <= 9)
        Value = source && FProfReqColumn > 0 ? QVariant(source->Value(row, FProfReqColumn, field - 1)) : QVariant(QString());
    else
        return false;
    return true;
}

void LegacyReports::StoreDrawing(const char *Field, const QImage &Picture) const
{
    DataSet *logo = FLogoTable ? FLogoTable() : nullptr;
    // Without a picture or an open table nothing is written, and a picture stored earlier stays in
    // the field.
    if (Picture.isNull() || !logo || !logo->Active())
        return;
    QByteArray bytes;
    PlainBitmapToStream(Picture, bytes);
    // A row is added only to an empty table; otherwise the current row is changed. The pictures
    // for i2 and i4 can therefore sit in one row, each replaced by the next one drawn.
    if (logo->IsEmpty())
        logo->Append();
    else
        logo->Edit();
    logo->FieldByName(QLatin1String(Field))->SetAsBytes(bytes);
    logo->Post();
}

// Runs at the end of a document and saves the prepared pages under SaveReportFileName when the
// script variable SaveReport is true. A platform Exception, from reading the variables or from
// saving, is not passed on.
void LegacyReports::totnaklEndDoc(Report &Target)
{
    try {
        if (Target.ScriptVariable(QStringLiteral("SaveReport")).toBool())
            Target.Prepared().SaveToFile(Target.ScriptVariable(QStringLiteral("SaveReportFileName")).toString());
    } catch (const Exception &) {
        // the pages stay in the preview
    }
}

void LegacyReports::constrlabelsEndDoc(Report &Target)
{
    totnaklEndDoc(Target);
}

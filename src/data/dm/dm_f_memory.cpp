/*
 * Defines the fields of the module's in-memory data sets and creates the sets. A set gets its
 * fields in one of two ways: BindMemoryDataSets adds field objects to it beforehand, or
 * CreateMemoryDataSet looks up a layout by the set's name at creation. The cutting lists take the
 * first way, so BindMemoryDataSets comes before CreateCutLists. The result sets go through
 * CreateResultSets, which passes each one to CreateMemoryDataSet.
 */
#include "data/dm/dm_f.h"

#include "data/dm_memory_sets.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <vector>

namespace {

// The in-memory data sets with key index fields.
constexpr std::pair<const char *, const char *> KeyedMemorySets[] = {
    {"curarticuls", "SORTID"}, {"DDATA", "DOrder;UNAME"}, {"DPanes", "NO"},  {"DStvorki", "NO"},
    {"DKOMPL", "NO"},          {"GMGS", "NAME"},          {"main_t", "Y;X"},
};

// The one Size applies to all the names given, so fields of different lengths need separate calls.
// The default of 0 is for types that have no length, such as Integer and Float.
void AddFields(FieldDefList &Defs, FieldType Type, const QStringList &Names, int Size = 0)
{
    for (const QString &name : Names)
        Defs.Add(name, Type, Size);
}

// The layouts of the module's own in-memory sets that the calculation does
// not share; a set whose layout is not known yet yields none.
FieldDefList ModuleLayout(const QString &Name)
{
    // A name that matches no branch leaves this list empty, and CreateMemoryDataSet takes an empty
    // list as the sign not to create the set.
    FieldDefList defs;
    // Case is ignored, so the spelling of a data set's name need not match the literals below
    // letter for letter.
    const auto is = [&Name](const char *name) { return Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("main_t")) {
        defs.Add(QStringLiteral("ID"), FieldType::Integer);
        // KeyedMemorySets sorts main_t by "Y;X", so both names must stay in step with that table.
        AddFields(defs, FieldType::Float, {QStringLiteral("X"), QStringLiteral("Y")});
    } else if (is("RGroups")) {
        defs.Add(QStringLiteral("ID"), FieldType::Integer);
        defs.Add(QStringLiteral("NAME"), FieldType::WideString, 80);
    } else if (is("IntReports")) {
        defs.Add(QStringLiteral("ID"), FieldType::Integer);
        defs.Add(QStringLiteral("NO"), FieldType::WideString, 20);
        defs.Add(QStringLiteral("NAME"), FieldType::WideString, 255);
        defs.Add(QStringLiteral("REPORT"), FieldType::Blob);
    } else if (is("IDTData")) {
        AddFields(defs, FieldType::Integer,
                  {QStringLiteral("ID1"), QStringLiteral("ID2"), QStringLiteral("ID3"), QStringLiteral("ID4"),
                   QStringLiteral("ID5"), QStringLiteral("ID_mans_work"), QStringLiteral("ID_shift_work"),
                   QStringLiteral("ID_pays_filter_1"), QStringLiteral("ID_pays_filter_2")});
    } else if (is("DDATA")) {
        // DOrder and UNAME together form this set's index in KeyedMemorySets; renaming either here
        // means changing the table as well.
        defs.Add(QStringLiteral("DOrder"), FieldType::Integer);
        defs.Add(QStringLiteral("UNAME"), FieldType::WideString, 255);
        // The merged material lines: goods ID, article, amount and quantity.
        defs.Add(QStringLiteral("ID"), FieldType::Integer);
        defs.Add(QStringLiteral("NAME"), FieldType::WideString, 255);
        AddFields(defs, FieldType::Float, {QStringLiteral("L"), QStringLiteral("Q")});
        defs.Add(QStringLiteral("TYP"), FieldType::Integer);
        defs.Add(QStringLiteral("LS"), FieldType::WideString, 40);
        AddFields(defs, FieldType::Float, {QStringLiteral("a1"), QStringLiteral("a2")});
        defs.Add(QStringLiteral("Cel"), FieldType::WideString, 10);
    } else if (is("DPanes") || is("DStvorki") || is("DKOMPL")) {
        // The flat report rows of the older templates.
        defs.Add(QStringLiteral("NO"), FieldType::Integer);
        // The three sets share one layout, and NO above is the index field of each in
        // KeyedMemorySets. A field added for one of them appears in all three.
        defs.Add(QStringLiteral("SIZE"), FieldType::WideString, 40);
        defs.Add(QStringLiteral("NAME"), FieldType::WideString, 255);
        AddFields(defs, FieldType::WideString, {QStringLiteral("SNAME"), QStringLiteral("S1"), QStringLiteral("S2")}, 255);
        AddFields(defs, FieldType::Float, {QStringLiteral("W"), QStringLiteral("H"), QStringLiteral("Q")});
    } else if (is("constructions_stvorki")) {
        AddFields(defs, FieldType::Integer,
                  {QStringLiteral("NOS"), QStringLiteral("CODE"), QStringLiteral("Q"), QStringLiteral("OID"),
                   QStringLiteral("CID"), QStringLiteral("FSID")});
        AddFields(defs, FieldType::WideString,
                  {QStringLiteral("HF"), QStringLiteral("WF"), QStringLiteral("SHTULP"), QStringLiteral("NAME")}, 80);
        // A memo, unlike the sized strings above, sets no length for the text here.
        defs.Add(QStringLiteral("OPTIONS"), FieldType::WideMemo);
    } else if (is("r_construction")) {
        // The report's row of the current position.
        AddFields(defs, FieldType::Integer, {QStringLiteral("CID"), QStringLiteral("OID"), QStringLiteral("NO"), QStringLiteral("Q")});
        AddFields(defs, FieldType::WideString,
                  {QStringLiteral("POS"), QStringLiteral("ShtapName"), QStringLiteral("FullFurnName"),
                   QStringLiteral("FullColorName")},
                  255);
        AddFields(defs, FieldType::WideMemo, {QStringLiteral("OfferDSC"), QStringLiteral("DrawingDSC")});
        // Makes ten numbered columns, SPOS1 to SPOS10; the loop starts at 1 because the number is
        // part of the field name.
        for (int i = 1; i <= 10; ++i)
            defs.Add(QStringLiteral("SPOS%1").arg(i), FieldType::WideString, 255);
        defs.Add(QStringLiteral("SQR"), FieldType::Float);
    }
    return defs;
}

// The cutting window's lists, held in memory: what one sheet cut reads
// (ReadCutInput) and the window's data page shows. DrawNo of the part list
// is its row number.
struct CutListField {
    const char *Name;
    FieldType Type;
    // The defaults let an entry stop after the type, or after the length for strings. Only the
    // calculated DrawNo has to spell out all four values, with a 0 holding the place of the size.
    int Size = 0;
    FieldKind Kind = FieldKind::Data;
};

struct CutList {
    // Also the object name by which CreateCutLists and BindMemoryDataSets find the data set, so it
    // must match the name of a direct child of the module.
    const char *Name;
    std::vector<CutListField> Fields;
};

const std::vector<CutList> &CutLists()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and both callers work from the same table. Note that X and Y are whole numbers in
    // curpanes and store but floating point in cuttings.
    static const std::vector<CutList> lists = {
        {"curpanes",
         {{"ID", FieldType::Integer}, {"X", FieldType::Integer}, {"Y", FieldType::Integer},
          {"ZQTY", FieldType::Integer}, {"Rec", FieldType::Integer}, {"Name", FieldType::WideString, 80}}},
        {"cuttings",
         {{"DrawNo", FieldType::Integer, 0, FieldKind::Calculated}, {"ID", FieldType::Integer},
          {"X", FieldType::Float}, {"Y", FieldType::Float}, {"ZQTY", FieldType::Integer},
          {"ZOR", FieldType::Integer}, {"ZPR", FieldType::Integer}, {"ZNO", FieldType::WideString, 80},
          {"ZPOS", FieldType::WideString, 80}, {"ZCT", FieldType::WideString, 80},
          {"ZCC", FieldType::WideString, 80}, {"ZFIG", FieldType::Integer}, {"ZQTYI", FieldType::Integer},
          {"ZREM", FieldType::WideString, 255}, {"ZREM1", FieldType::WideString, 255},
          {"ZREM2", FieldType::WideString, 255}, {"ZREM3", FieldType::WideString, 255},
          {"ZREM4", FieldType::WideString, 255}, {"ZREM5", FieldType::WideString, 255},
          {"Name", FieldType::WideString, 80}}},
        {"store",
         {{"ID", FieldType::Integer}, {"NAME", FieldType::WideString, 80}, {"X", FieldType::Integer},
          {"Y", FieldType::Integer}, {"ZQTY", FieldType::Integer}, {"ZREM", FieldType::WideString, 255},
          {"CEL", FieldType::WideString, 20}, {"Defect", FieldType::WideString, 255}}},
        {"CurRParams",
         {{"ID", FieldType::Integer}, {"MAT", FieldType::WideString, 80}, {"NoOst", FieldType::Integer},
          {"Offer", FieldType::WideString, 80}, {"OfferDate", FieldType::Date}}},
    };
    return lists;
}

} // namespace

// Every name in the table must belong to a direct child of the module, because the result of
// findChild is dereferenced without a test. The fields are expected to be there already;
// ModuleLayout has no entry for these lists.
void TDM::CreateCutLists()
{
    for (const CutList &list : CutLists())
        CreateMemoryDataSet(*findChild<DataSet *>(QLatin1String(list.Name), Qt::FindDirectChildrenOnly));
}

// Prepares the sets without creating them. Fields are added with no look for earlier ones, so this
// is to run once per module object, and before the cutting lists are created.
void TDM::BindMemoryDataSets()
{
    // Only the index names are set here; the fields they refer to come from the layout when the
    // set is created. The names must therefore agree with ModuleLayout or the shared layouts.
    for (const auto &[name, index] : KeyedMemorySets)
        findChild<DataSet *>(QLatin1String(name), Qt::FindDirectChildrenOnly)->SetIndexFieldNames(QLatin1String(index));
    // The design lines carry their length as a calculated field.
    const std::pair<const char *, FieldType> lines[] = {
        {"ID", FieldType::Integer}, {"X1", FieldType::Float},  {"Y1", FieldType::Float},   {"X2", FieldType::Float},
        {"Y2", FieldType::Float},   {"R", FieldType::Float},   {"AI", FieldType::Integer}, {"RASM", FieldType::Integer},
        {"LL", FieldType::Float},   {"IC", FieldType::Integer}};
    // LL is the only calculated field of the ten; the others hold stored data. Its value is not
    // filled here but has to come from the set's calculation handler.
    for (const auto &[name, type] : lines)
        main_t1->AddField(std::make_unique<Field>(QLatin1String(name), type, 0,
                                                  qstrcmp(name, "LL") == 0 ? FieldKind::Calculated : FieldKind::Data));
    for (const CutList &list : CutLists()) {
        // Looks up the same child that CreateCutLists will later create, using the same table, so
        // a new list needs just one new entry there.
        DataSet &set = *findChild<DataSet *>(QLatin1String(list.Name), Qt::FindDirectChildrenOnly);
        for (const CutListField &field : list.Fields)
            set.AddField(std::make_unique<Field>(QLatin1String(field.Name), field.Type, field.Size, field.Kind));
    }
}

// A set that already has fields is created from them as it stands. Otherwise its layout is looked
// up by name, and a set with no known layout is left uncreated without an error, so callers that
// go on to use the set must test Active first.
void TDM::CreateMemoryDataSet(DataSet &DataSet)
{
    if (DataSet.FieldCount() == 0) {
        // The shared layouts come first: ModuleLayout is asked only about names that
        // IsMemoryDataSet does not recognise, so a branch there has no effect for a name that is
        // shared.
        const FieldDefList defs =
            IsMemoryDataSet(DataSet.Name()) ? MemoryDataSetFields(DataSet.Name()) : ModuleLayout(DataSet.Name());
        // Its layout comes with the subsystem that fills it.
        if (defs.Count() == 0)
            return;
        DataSet.FieldDefs() = defs;
    }
    DataSet.CreateDataSet();
}

// A set listed here but without a layout is simply passed over, so the list may name sets that a
// later subsystem will define.
void TDM::CreateResultSets()
{
    for (DataSet *dataSet : {panes,
                             spanels,
                             nopanes,
                             panesU,
                             spanelsU,
                             noPanesU,
                             panes_images,
                             panes_images_buffer,
                             constructions_stvorki,
                             constructions_panes,
                             constructions_spanels,
                             constructions_nopanes,
                             profiles,
                             DPanes,
                             DStvorki,
                             DDATA,
                             DKOMPL,
                             r_panes,
                             constructions_calculation,
                             constructions_calculationU,
                             calculation_buffer,
                             calculationU_buffer,
                             constructions_arc,
                             constructions_arc_buffer,
                             CurKompl_Buffer,
                             r_construction,
                             r_stvorki,
                             GMGS})
        CreateMemoryDataSet(*dataSet);
    // r_construction starts with a single blank row, so that there is a current row to fill. The
    // test is needed because CreateMemoryDataSet can return without creating the set, and rows can
    // be appended only to an open one.
    if (r_construction->Active()) {
        r_construction->Append();
        r_construction->Post();
    }
}

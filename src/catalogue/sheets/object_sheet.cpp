/*
 * Writes catalogue objects and their links as a block of rows in a CatalogueSheet, in the layout
 * the object import reads back. ObjectCatalogue goes through the objects and links once and then
 * answers lookups by name, ID and owner from memory. WriteObjectBlock widens the caller's list
 * with the objects contained in those named, sorts it and passes it to ExportObjectsToOO, which
 * writes the headers and each object found, followed by its links. AllRecords lifts a data set's
 * filter for a scope. The catalogue keeps record numbers, so the order of the records must not
 * change between building it and exporting.
 */
#include "catalogue/sheets/object_sheet.h"

#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/sheet_columns.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QSet>

#include <algorithm>

namespace {

// A..AV of the object header and of each object row.
const QList<FixedColumn> &ObjectColumns()
{
    // The position in the list is the sheet column: NAME is 0 (A), FOLDER is 37 (AL) and SP9 is 47
    // (AV). The import has its own table with explicit column numbers, so an entry added, removed
    // or moved here needs the same change there.
    static const QList<FixedColumn> columns = {
        {"NAME", "MAT_NAME", ColumnCell::Text},       {"ARTICUL", "ARTICUL", ColumnCell::Text},
        {"PARAMS", "Params", ColumnCell::Text},       {"EXPR", "MAT_EXPR", ColumnCell::Text},
        {"TYPE", "Mat_type", ColumnCell::Double},     {"ZGROUP", "ZGROUP", ColumnCell::Integer},
        {"WEIGHT", "MAT_WEIGHT", ColumnCell::Double}, {"REC", "MAT_Recyclers", ColumnCell::Double},
        {"EI", "EDIZM", ColumnCell::Text},            {"MG", "MatGroup", ColumnCell::Text},
        {"MG1", "MatGroup1", ColumnCell::Text},       {"RULE", "Mat_Rule", ColumnCell::Text},
        {"MSG", "Msg", ColumnCell::Text},             {"RULE1", "Mat_Rule1", ColumnCell::Text},
        {"MSG1", "Msg1", ColumnCell::Text},           {"OPTCODE", "OptCode", ColumnCell::Text},
        {"OPTL", "OptL", ColumnCell::Integer},        {"RS", "OptRS", ColumnCell::Integer},
        {"X", "OptX", ColumnCell::Integer},           {"OPTCW", "OptCW", ColumnCell::Integer},
        {"OPTUG", "OptUG", ColumnCell::Integer},      {"OPTUR", "OptUR", ColumnCell::Integer},
        {"OPTCT", "OptCT", ColumnCell::Integer},      {"OPTP1", "OptP1", ColumnCell::Integer},
        {"OPTP2", "OptP2", ColumnCell::Integer},      {"OPTP3", "OptP3", ColumnCell::Integer},
        {"OPTP4", "Optp4", ColumnCell::Integer},      {"OPTP5", "OptP5", ColumnCell::Integer},
        {"OPTUC", "OptUC", ColumnCell::Integer},      {"OPTNC", "OptNPS", ColumnCell::Text},
        {"OPTLN", "OptLN", ColumnCell::Integer},      {"DTYPE", "DType", ColumnCell::Integer},
        {"DORDER", "DOrder", ColumnCell::Integer},    {"DGROUP", "DGroup", ColumnCell::Integer},
        {"TN1", "TN1", ColumnCell::Integer},          {"OPTCRS", "OptCRS", ColumnCell::Integer},
        {"OPTCRL", "OptCRL", ColumnCell::Integer},    {"FOLDER", "GoodCatName", ColumnCell::Text},
        {"OCNAME", "OCName", ColumnCell::Text},       {"SP1", "Sp1", ColumnCell::Text},
        {"SP2", "SP2", ColumnCell::Text},             {"SP3", "Sp3", ColumnCell::Text},
        {"SP4", "SP4", ColumnCell::Text},             {"SP5", "SP5", ColumnCell::Text},
        {"SP6", "SP6", ColumnCell::Text},             {"SP7", "SP7", ColumnCell::Text},
        {"SP8", "SP8", ColumnCell::Text},             {"SP9", "SP9", ColumnCell::Text},
    };
    return columns;
}

// Written from column B on: an empty column A is what tells the import that a row is a link.
const QStringList LinkHeaders = {QStringLiteral("OBJECT"), QStringLiteral("PARAMS"), QStringLiteral("COND"),
                                 QStringLiteral("REM"), QStringLiteral("TYPE"), QStringLiteral("COLOR")};

// The key of FRecords and of the names held in AddSubObjects, so "Door" and "DOOR" are one name.
QString Key(const QString &Name)
{
    return Name.toCaseFolded();
}

} // namespace

// --- the catalogue's objects ----------------------------------------------------

ObjectCatalogue::ObjectCatalogue(DataSet &Goods, DataSet &Links)
    : FGoods(Goods), FLinks(Links)
{
    // The field indexes are looked up once, before the loops that call ValueAt for each record.
    const int id = Goods.FieldByName(QStringLiteral("ID"))->Index();
    const int name = Goods.FieldByName(QStringLiteral("MAT_NAME"))->Index();
    FIDs.reserve(Goods.RecordCount());
    // Records count from 0 here, while SetRecNo in the export counts from 1.
    for (int record = 0; record < Goods.RecordCount(); ++record) {
        const int objectID = Goods.ValueAt(record, id).toInt();
        const QString objectName = Goods.ValueAt(record, name).toString();
        FIDs.append(objectID);
        FNames.insert(objectID, objectName);
        // The first object of a name is the one found.
        if (!FRecords.contains(Key(objectName)))
            FRecords.insert(Key(objectName), record);
    }

    const int linkID = Links.FieldByName(QStringLiteral("ID"))->Index();
    const int owner = Links.FieldByName(QStringLiteral("G_PID"))->Index();
    const int member = Links.FieldByName(QStringLiteral("G_ID"))->Index();
    // Each link keeps its record number so that the export can read its remaining fields. An
    // owner's links are then put in ID order, equal IDs staying in record order.
    for (int record = 0; record < Links.RecordCount(); ++record)
        FLinksByOwner[Links.ValueAt(record, owner).toInt()].append(
            {Links.ValueAt(record, linkID).toInt(), Links.ValueAt(record, member).toInt(), record});
    for (QList<Link> &links : FLinksByOwner)
        std::stable_sort(links.begin(), links.end(), [](const Link &a, const Link &b) { return a.ID < b.ID; });
}

int ObjectCatalogue::Find(const QString &Name) const
{
    // An unknown name gives -1, since 0 is the first record.
    return FRecords.value(Key(Name), -1);
}

int ObjectCatalogue::IDAt(int Record) const
{
    return FIDs.value(Record);
}

QString ObjectCatalogue::NameOf(int ID) const
{
    // An ID without an object gives an empty name, by which AddSubObjects and ExportObjectsToOO
    // recognise a link to skip.
    return FNames.value(ID);
}

AllRecords::AllRecords(DataSet &Data)
    : FData(Data), FFiltered(Data.Filtered())
{
    // Controls go off before the filter changes and come on after it is restored, so they do not
    // follow either change.
    FData.DisableControls();
    FData.SetFiltered(false);
}

AllRecords::~AllRecords()
{
    // An exception leaving a destructor would end the program, and EnableControls below has to run
    // in any case to match DisableControls.
    try {
        FData.SetFiltered(FFiltered);
    } catch (...) {
        // The data set keeps all its records shown.
    }
    FData.EnableControls();
}

// --- the list of names ----------------------------------------------------------

void AddSubObjects(QStringList &List, const ObjectCatalogue &Objects)
{
    // The walk adds direct and indirect members, then each name gets a companion ending in "_f".
    // If A contains B, a list of A becomes A, B, A_f, B_f. Companions are added whether or not
    // such an object exists; the export writes nothing for names it does not find.
    QSet<QString> held;
    for (const QString &name : List)
        held.insert(Key(name));
    const auto add = [&](const QString &Name) {
        if (held.contains(Key(Name)))
            return;
        held.insert(Key(Name));
        List.append(Name);
    };
    // Appended members are walked in their turn; each enters once, so a
    // cycle ends.
    for (int i = 0; i < List.size(); ++i) {
        const int record = Objects.Find(List.at(i));
        // A name without an object stays in the list but brings no members.
        if (record < 0)
            continue;
        for (const ObjectCatalogue::Link &link : Objects.LinksOf(Objects.IDAt(record))) {
            const QString member = Objects.NameOf(link.Member);
            if (!member.isEmpty())
                add(member);
        }
    }
    // The size is taken before the loop; otherwise the names it adds would get a suffix in their
    // turn and the loop would not end.
    const qsizetype walked = List.size();
    for (qsizetype i = 0; i < walked; ++i)
        add(List.at(i) + QStringLiteral("_f"));
}

void SortObjectList(QStringList &List)
{
    // The caller's list is replaced by upper-case names, each once: "door", "Box", "DOOR" and an
    // empty name become "BOX", "DOOR". Find still matches them because it ignores case.
    QStringList sorted;
    QSet<QString> seen;
    for (const QString &name : std::as_const(List)) {
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
        if (!seen.contains(upper)) {
            seen.insert(upper);
            sorted.append(upper);
        }
    }
    // QString's order compares UTF-16 code units.
    std::sort(sorted.begin(), sorted.end());
    List = sorted;
}

// --- the block -------------------------------------------------------------------

int ExportObjectsToOO(CatalogueSheet &Sheet, int R, const QStringList &Names, bool WithSubstitutions,
                      const ObjectCatalogue &Objects, const ObjectBlockHooks &Hooks)
{
    // R is the row of the link headers: the object headers go one row above and the first object
    // to R + 1. The result is the last row written, or R itself when none of the names is found.
    DataSet &goods = Objects.Goods();
    DataSet &links = Objects.Links();
    const QList<FixedColumn> &columns = ObjectColumns();
    // The by-name block follows the 48 fixed columns directly, so it starts at 48 (AW), the column
    // the import expects.
    const int genericColumn = int(columns.size());
    const int lastFixed = genericColumn - 1;

    Sheet.SetHeaders(0, R - 1, FixedHeaders(columns));
    ExportDSFieldNames(Sheet, genericColumn, R - 1, goods, false);
    Sheet.SetHeaders(1, R, LinkHeaders);

    // The field gives the value of the current record, so one pointer serves every object once
    // SetRecNo has moved there.
    const Field *type = goods.FieldByName(QStringLiteral("Mat_type"));
    // The loop below relies on this order: 0 to 2 are written as texts, 3 is the link type and 4
    // the colour.
    const QList<int> linkFields = {links.FieldByName(QStringLiteral("Params"))->Index(),
                                   links.FieldByName(QStringLiteral("ConfExpr"))->Index(),
                                   links.FieldByName(QStringLiteral("ZREM"))->Index(),
                                   links.FieldByName(QStringLiteral("ZTYPE"))->Index(),
                                   links.FieldByName(QStringLiteral("COLORS_ID"))->Index()};
    const QString warning = TranslateText(QStringLiteral("{Внимание! В содержимом объекта}"));
    const QString missing = TranslateText(QStringLiteral("{есть несущесвующий объект!}"));
    int row = R;
    for (const QString &name : Names) {
        const int record = Objects.Find(name);
        if (record >= 0) {
            // WriteFixedRow, the type field and ExportDSFieldValues read the current record, so
            // the move comes first. Record 0 has number 1.
            goods.SetRecNo(record + 1);
            ++row;
            WriteFixedRow(Sheet, row, goods, columns);
            Sheet.Background(0, row, lastFixed, type->AsFloat() == 0 ? CatalogueSheet::Red : CatalogueSheet::Green);
            ExportDSFieldValues(Sheet, genericColumn, row, goods);
            for (const ObjectCatalogue::Link &link : Objects.LinksOf(Objects.IDAt(record))) {
                const QString member = Objects.NameOf(link.Member);
                if (member.isEmpty())
                    continue;
                const int linkType = links.ValueAt(link.Record, linkFields.at(3)).toInt();
                // Without substitutions only links of type 0 are written; others are reported
                // through Warn when it is set.
                if (!WithSubstitutions && linkType != 0) {
                    if (Hooks.Warn)
                        Hooks.Warn(warning + QStringLiteral(" \"") + goods.FieldByName(QStringLiteral("MAT_NAME"))->AsString() +
                                   QStringLiteral("\" ") + missing);
                    continue;
                }
                // The row advances only for a link that will be written. A row left empty in
                // between would end the block for the import.
                ++row;
                Sheet.SetText(1, row, member);
                for (int i = 0; i < 3; ++i)
                    Sheet.SetText(2 + i, row, links.ValueAt(link.Record, linkFields.at(i)).toString());
                Sheet.SetNumber(5, row, linkType);
                Sheet.SetNumber(6, row, links.ValueAt(link.Record, linkFields.at(4)).toInt());
                Sheet.Generic(1, row, 6);
            }
        }
        // Names that were not found count as steps too, so the steps add up to the number given to
        // Start.
        if (Hooks.Step)
            Hooks.Step();
    }
    return row;
}

int WriteObjectBlock(CatalogueSheet &Sheet, int LastRow, QStringList &Names, bool WithSubstitutions,
                     const ObjectCatalogue &Objects, const ObjectBlockHooks &Hooks)
{
    // The first call adds the "_f" names after its walk, so their members are still absent; the
    // second call walks them as well. If A contains B and A_f contains C, the first call turns A
    // into A, B, A_f, B_f, and the second adds C, then A_f_f, B_f_f and C_f.
    AddSubObjects(Names, Objects);
    AddSubObjects(Names, Objects);
    SortObjectList(Names);
    // The gauge is started after sorting, because that drops duplicates and empty names from the
    // count.
    if (Hooks.Start)
        Hooks.Start(int(Names.size()));
    // With 10 as the last used row, row 11 stays empty, the object headers go to 12, the link
    // headers to 13 and the first object to 14. The empty row ends a block above for the import.
    return ExportObjectsToOO(Sheet, LastRow + 3, Names, WithSubstitutions, Objects, Hooks);
}

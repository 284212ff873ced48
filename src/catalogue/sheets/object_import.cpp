/*
 * Reads a block of catalogue objects and their links from a sheet into the catalogue's data sets,
 * within one import run. ImportObjectsFromOO hands the block to an ObjectBlockReader, which turns
 * the rows into ObjectRow values through ReadObjectRows, then makes one pass for the objects and a
 * second for the links, so that a link can name an object further down. The run supplies the
 * target data sets, the IDs, the lookup by name and the transaction the writes go through. The
 * caller creates the import category before the first block and commits after the last; the reader
 * itself does not commit.
 */
#include "catalogue/sheets/object_import.h"

#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_sheet.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QHash>

namespace {

// The width of MAT_NAME: longer names are stored and matched cut.
constexpr int NameWidth = 80;
// Both positions count from 0 and follow the column table of the export: AA is 26, so AL is 26 +
// 11 = 37 and AW is 26 + 22 = 48. They must change together with that table.
constexpr int CategoryColumn = 37; // AL
constexpr int GenericColumn = 48;  // AW

// B..AV of an object row but the name (A) and the category (AL).
const QList<ImportColumn> &ObjectColumns()
{
    // ReadRow converts the cells by this table and WriteRow stores the resulting list by it, so
    // values and fields match by position. Column 37 is left out because its text goes through
    // Category and ends up as the parent ID, not as a field of its own.
    static const QList<ImportColumn> columns = {
        {1, "ARTICUL", CellRead::Text},        {2, "Params", CellRead::Text},
        {3, "MAT_EXPR", CellRead::Text},       {4, "Mat_type", CellRead::Number},
        {5, "ZGROUP", CellRead::Integer},      {6, "MAT_WEIGHT", CellRead::Number},
        {7, "MAT_Recyclers", CellRead::Number}, {8, "EDIZM", CellRead::Text},
        {9, "MatGroup", CellRead::Text},       {10, "MatGroup1", CellRead::Text},
        {11, "Mat_Rule", CellRead::Text},      {12, "Msg", CellRead::Text},
        {13, "Mat_Rule1", CellRead::Text},     {14, "Msg1", CellRead::Text},
        {15, "OptCode", CellRead::Text},       {16, "OptL", CellRead::Integer},
        {17, "OptRS", CellRead::Integer},      {18, "OptX", CellRead::Integer},
        {19, "OptCW", CellRead::Integer},      {20, "OptUG", CellRead::Integer},
        {21, "OptUR", CellRead::Integer},      {22, "OptCT", CellRead::Integer},
        {23, "OptP1", CellRead::Integer},      {24, "OptP2", CellRead::Integer},
        {25, "OptP3", CellRead::Integer},      {26, "Optp4", CellRead::Integer},
        {27, "OptP5", CellRead::Integer},      {28, "OptUC", CellRead::Integer},
        {29, "OptNPS", CellRead::Text},        {30, "OptLN", CellRead::Integer},
        {31, "DType", CellRead::Integer},      {32, "DOrder", CellRead::Integer},
        {33, "DGroup", CellRead::Integer},     {34, "TN1", CellRead::Integer},
        {35, "OptCRS", CellRead::Integer},     {36, "OptCRL", CellRead::Integer},
        {38, "OCName", CellRead::Text},        {39, "Sp1", CellRead::Text},
        {40, "SP2", CellRead::Text},           {41, "Sp3", CellRead::Text},
        {42, "SP4", CellRead::Text},           {43, "SP5", CellRead::Text},
        {44, "SP6", CellRead::Text},           {45, "SP7", CellRead::Text},
        {46, "SP8", CellRead::Text},           {47, "SP9", CellRead::Text},
    };
    return columns;
}

// B..G of a link row.
const QList<ImportColumn> &LinkColumns()
{
    // Column B, the member's name, is not in the table: ReadObjectRows keeps it as LinkRow::Member
    // and ImportLinks resolves it to an ID.
    static const QList<ImportColumn> columns = {
        {2, "Params", CellRead::Text},   {3, "ConfExpr", CellRead::Text},    {4, "ZREM", CellRead::Text},
        {5, "ZTYPE", CellRead::Integer}, {6, "COLORS_ID", CellRead::Integer},
    };
    return columns;
}

bool Filled(const CatalogueSheetReader &Sheet, int Column, int Row)
{
    // The test is on the shown text, so a number cell that shows 0 counts as filled.
    return !Sheet.Text(Column, Row).isEmpty();
}

// The row the gauge ends at: the first row from First whose columns A and B
// are both empty.
int BlockEnd(const CatalogueSheetReader &Sheet, int First)
{
    // With an object in row 10, its links in 11 and 12, another object in 13 and nothing in A or B
    // of row 14, this gives 14, which is also where ReadObjectRows stops.
    int row = First;
    while (Filled(Sheet, 0, row) || Filled(Sheet, 1, row))
        ++row;
    return row;
}

// The key of FCategories: category names that differ only in case share one category.
QString AsUpper(const QString &Name)
{
    return Name.toUpper();
}

// Reads one object block into the catalogue; the state of one run.
class ObjectBlockReader {
public:
    ObjectBlockReader(const CatalogueSheetReader &Sheet, int First, bool Update, CatalogueImportRun &Run,
                      const ObjectImportProgress &Progress)
        : FSheet(Sheet), FFirst(First), FUpdate(Update), FRun(Run), FTarget(Run.Target()), FProgress(Progress)
    {
    }

    ObjectImportResult Read()
    {
        const QList<ObjectRow> rows = ReadObjectRows(FSheet, FFirst);
        if (FProgress.Start)
            FProgress.Start(FFirst, BlockEnd(FSheet, FFirst));
        // The link headers stand between the field names and the first object: objects from row 14
        // take their names from row 12.
        LoadFNamesToXML(FSheet, GenericColumn, FFirst - 2, FNames);

        // Objects are located by ID whatever their category, so the filter is lifted while this
        // guard lives. Its destructor puts the filter and the controls back, also when a row
        // throws.
        const AllRecords goods(FTarget.Goods);
        // DeleteLinksOf has to find all old links of an object, including those a filter would
        // hide.
        FTarget.Links.SetFiltered(false);
        for (const ObjectRow &row : rows) {
            ImportObject(row);
            Step(row);
        }
        // By now the objects of the whole block are in the lookup. The gauge runs through the same
        // rows a second time.
        for (const ObjectRow &row : rows) {
            ImportLinks(row);
            Step(row);
        }
        FRun.Writes().Apply(FTarget.Links);
        FRun.Writes().Apply(FTarget.Goods);
        return FResult;
    }

private:
    void Step(const ObjectRow &Row)
    {
        // The row after the object and its links: an object in row 10 with three links gives 10 +
        // 1 + 3 = 14.
        if (FProgress.Step)
            FProgress.Step(Row.Row + 1 + int(Row.Links.size()));
    }

    // The sub-category of the import category for the name, made on first use.
    int Category(const QString &Name)
    {
        // Objects with an empty category cell share one category under a fixed placeholder name.
        const QString name = Name.isEmpty() ? QStringLiteral("-без имени-") : Name;
        const auto known = FCategories.constFind(AsUpper(name));
        if (known != FCategories.constEnd())
            return known.value();
        // The new category goes under the run's import category, whose ID is 0 until
        // CreateImportCategory has run.
        DataSet &categories = FTarget.Categories;
        const int id = FTarget.ReserveID(QStringLiteral("goodcat"));
        categories.Append();
        categories.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        categories.FieldByName(QStringLiteral("PID"))->SetAsInteger(FRun.ImportCategory());
        categories.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        FRun.Writes().Apply(categories);
        FCategories.insert(AsUpper(name), id);
        return id;
    }

    // The fixed columns and the by-name block into the record in hand.
    void ImportObjectRowFromOO(const ObjectRow &Row)
    {
        DataSet &goods = FTarget.Goods;
        // The by-name block comes last because it fills only fields that are still empty: values
        // from the fixed columns, and values an updated object already holds, win over it.
        WriteRow(goods, ObjectColumns(), Row.Values, FRun.Objects());
        goods.FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(Row.Name);
        LoadFValuesToDataSet(FSheet, GenericColumn, Row.Row, goods, FNames);
    }

    // Adds or updates one object and records its ID in FImported for the link pass. A name
    // repeated in the sheet finds the object its first row added: with FUpdate set the object is
    // updated again, otherwise the repeat is listed in NFO. The FImported entry is made once per
    // ID, so a repeat does not mark a new object as having old links.
    void ImportObject(const ObjectRow &Row)
    {
        // 0 means that the lookup does not hold the name.
        const int existing = FRun.Objects().Find(Row.Name);
        if (existing && !FUpdate) {
            FResult.NFO += QLatin1Char('\r') + Row.Name;
            return;
        }
        const int category = Category(Row.Category);
        DataSet &goods = FTarget.Goods;
        // A new current category filters the objects by it.
        goods.SetFiltered(false);
        int id = existing;
        if (existing) {
            // When the lookup knows the object but the data set cannot locate it, the import stops
            // rather than append a second object of that name.
            if (!goods.Locate(QStringLiteral("ID"), existing))
                throw EDatabaseError(QStringLiteral("{Объект \"%s\" не найден}"), {Row.Name});
            goods.Edit();
        } else {
            id = FTarget.ReserveID(QStringLiteral("goods"));
            goods.Append();
        }
        // A row sets every column: the calculated fields are worked out once
        // for the whole row, not after each of them.
        goods.EditFields([&] {
            if (!existing)
                goods.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            goods.FieldByName(QStringLiteral("PID"))->SetAsInteger(category);
            ImportObjectRowFromOO(Row);
        });
        goods.Post();
        if (!existing)
            FRun.Objects().Add(Row.Name, id);
        // The name is read back from the record, so the list holds it as stored. An object updated
        // by two rows is listed, and counted by Message, twice.
        FResult.Names.append(goods.FieldByName(QStringLiteral("MAT_NAME"))->AsString());
        // A new object has no old links to replace.
        if (!FImported.contains(id))
            FImported.insert(id, !existing);
    }

    // Appends the row's links to the object of its name. Take an object with old links X and Y and
    // rows naming a missing member, then A, then B: the missing one goes to NFOL, A causes X and Y
    // to be deleted, and B is simply added. If no member is found, X and Y stay.
    void ImportLinks(const ObjectRow &Row)
    {
        const int owner = FRun.Objects().Find(Row.Name);
        const auto imported = FImported.find(owner);
        // Objects left as they were have no entry, so their links are not touched.
        if (imported == FImported.end())
            return;
        DataSet &links = FTarget.Links;
        for (const LinkRow &link : Row.Links) {
            const int member = FRun.Objects().Find(link.Member);
            if (!member) {
                FResult.NFOL += QLatin1Char('\r') + link.Member;
                continue;
            }
            // The old links go once the sheet gives the object one of its own.
            if (!imported.value()) {
                // This has to come before Append: the new link has the same G_PID and would be
                // deleted with the old ones.
                DeleteLinksOf(owner);
                imported.value() = true;
            }
            links.Append();
            links.EditFields([&] {
                links.FieldByName(QStringLiteral("ID"))->SetAsInteger(FTarget.ReserveID(QStringLiteral("links")));
                links.FieldByName(QStringLiteral("G_ID"))->SetAsInteger(member);
                links.FieldByName(QStringLiteral("G_PID"))->SetAsInteger(owner);
                WriteRow(links, LinkColumns(), link.Values, FRun.Objects());
            });
            links.Post();
        }
    }

    // Each Delete removes the link just located, so the loop ends when the owner has none left.
    void DeleteLinksOf(int Owner)
    {
        DataSet &links = FTarget.Links;
        while (links.Locate(QStringLiteral("G_PID"), Owner))
            links.Delete();
    }

    // The references are borrowed from the caller of ImportObjectsFromOO and need to last only for
    // that call.
    const CatalogueSheetReader &FSheet;
    const int FFirst;
    const bool FUpdate;
    CatalogueImportRun &FRun;
    const ObjectImportTarget &FTarget;
    const ObjectImportProgress &FProgress;
    // The field names of the by-name block in column order: the i-th one belongs to column
    // GenericColumn + i.
    TECXMLParser FNames;
    ObjectImportResult FResult;
    // Category IDs by upper-cased name, for this run only.
    QHash<QString, int> FCategories;
    // The objects imported, by ID, with whether they are free of old links.
    QHash<int, bool> FImported;
};

} // namespace

QString ObjectImportResult::Message() const
{
    QString message = TranslateText(QStringLiteral("{Импорт завершен. Импортировано объектов: }")) +
                      QString::number(Names.size());
    // NFO and NFOL start with a carriage return of their own, so the one added after the heading
    // leaves an empty line before the first name.
    if (!NFO.isEmpty())
        message += QStringLiteral("\r\r") +
                   TranslateText(QStringLiteral("{Внимание! При импорте не были импортированы следующие объекты:}")) +
                   QLatin1Char('\r') + NFO;
    if (!NFOL.isEmpty())
        message += QStringLiteral("\r\r") +
                   TranslateText(QStringLiteral("{Внимание! При импорте не были найдены следующие объекты:}")) +
                   QLatin1Char('\r') + NFOL;
    return message;
}

QList<ObjectRow> ReadObjectRows(const CatalogueSheetReader &Sheet, int First)
{
    QList<ObjectRow> rows;
    int row = First;
    // The outer loop stands on an object row; the inner one takes the link rows under it and
    // leaves row at the next object or at the end of the block.
    while (Filled(Sheet, 0, row)) {
        ObjectRow object;
        object.Row = row;
        // Cutting before any lookup makes the name comparable with the stored one. Two names alike
        // in their first 80 characters mean the same object.
        object.Name = Sheet.Text(0, row).left(NameWidth);
        object.Category = Sheet.Text(CategoryColumn, row);
        object.Values = ReadRow(Sheet, row, ObjectColumns());
        for (++row; !Filled(Sheet, 0, row) && Filled(Sheet, 1, row); ++row)
            object.Links.append({Sheet.Text(1, row), ReadRow(Sheet, row, LinkColumns())});
        rows.append(std::move(object));
    }
    return rows;
}

// --- a run ------------------------------------------------------------------------

CatalogueImportRun::CatalogueImportRun(TDMC &Module, const QList<DataSet *> &Records)
    : FIds(std::make_unique<CatalogueIdRun>(Module.Module()))
    , FTarget{*Module.goods, *Module.goodcat, *Module.Links,
              [this](const QString &Table) { return FIds->Reserve(Table); }}
{
    // The ReserveID function in FTarget holds this, so a copy of the target must not be used after
    // the run is gone.
    QList<DataSet *> data = {Module.goodcat, Module.goods, Module.Links};
    // Posting an updated object prices it again.
    if (Module.PricesOpen())
        data << Module.MatPrices;
    data << Records;
    FWrites = std::make_unique<ImportTransaction>(data);
    FObjects = std::make_unique<ObjectLookup>(*Module.goods);
}

// Defined here because the header only declares CatalogueIdRun, and destroying its unique_ptr
// needs the full type.
CatalogueImportRun::~CatalogueImportRun() = default;

int CatalogueImportRun::CreateImportCategory(const QDateTime &At)
{
    DataSet &categories = FTarget.Categories;
    FImportCategory = FTarget.ReserveID(QStringLiteral("goodcat"));
    categories.Append();
    categories.FieldByName(QStringLiteral("ID"))->SetAsInteger(FImportCategory);
    categories.FieldByName(QStringLiteral("PID"))->SetAsInteger(0);
    categories.FieldByName(QStringLiteral("NAME"))
        ->SetAsString(QStringLiteral("Импорт ") + At.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    FWrites->Apply(categories);
    // Makes the new category current whichever record Apply leaves current.
    categories.Locate(QStringLiteral("ID"), FImportCategory);
    return FImportCategory;
}

ObjectImportResult ImportObjectsFromOO(const CatalogueSheetReader &Sheet, int First, bool Update,
                                       CatalogueImportRun &Run, const ObjectImportProgress &Progress)
{
    // A fresh reader for each call keeps one block's field names, sub-categories and result apart
    // from the next one's; IDs and the object lookup are shared through Run.
    return ObjectBlockReader(Sheet, First, Update, Run, Progress).Read();
}

/*
 * Loads the calculation tests' tables, settings, documents, panel and models from the fixture
 * files, and hooks them up to the process-wide calculation state. The CalcFixture constructor
 * fills FSets and FDocuments and then binds the environment to them by address, so a fixture must
 * outlive the calculation that uses it. FixtureCalculation points Calc(), DMr and the message box
 * handler at such a fixture and at its own databases, and its destructor takes them away again.
 * Since that state is shared by the tests of one process, a listener also returns it to fresh at
 * the start of each test.
 */
#include "calc_fixture.h"

#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/pipeline/calc_product.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "data/dm_memory_sets.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

namespace {

// Upper case makes the map keys blind to case: PROFSYS and profsys reach the same entry. FSets and
// FDocuments must both be read and written through this.
QString Key(const QString &Name)
{
    return Name.toUpper();
}

// Sets the fixture makes without rows: the calculation fills them.
const QStringList ResultSets = {
    QStringLiteral("profiles"),          QStringLiteral("GMGS"),
    QStringLiteral("panes_images"),      QStringLiteral("constructions_arc"),
    QStringLiteral("constructions_calculation"), QStringLiteral("constructions_calculationU"),
    QStringLiteral("LogoCD"),            QStringLiteral("constructions_panes"),
    QStringLiteral("constructions_spanels"), QStringLiteral("constructions_nopanes"),
};

// The key index of the sets that the main data module keeps sorted.
const std::pair<const char *, const char *> SetIndexes[] = {
    {"profsys", "ORDERID"}, {"furn", "SortID;ID"},       {"articuls", "ORDERID;ID"},
    {"panetypes", "SortID;ID"}, {"LamTypes", "SortID;ID"}, {"t_pricl", "SortID;ID"},
    {"t_rassh", "SortID;ID"},  {"curarticuls", "SORTID"},
};

// A stored table's layout wins over an in-memory one of the same name. A name known to neither
// raises with the file and table, so a misspelt element stops the load.
FieldDefList FixtureFields(const QString &Set, const QString &File)
{
    if (FindStoredTable(Set)) {
        FieldDefList defs = StoredTableFields(Set);
        // The order number the main data module works out for every order.
        if (Set.compare(QLatin1String("offers"), Qt::CaseInsensitive) == 0)
            defs.Add(QStringLiteral("No"), FieldType::WideString, 80);
        return defs;
    }
    if (IsMemoryDataSet(Set))
        return MemoryDataSetFields(Set);
    throw EFixtureError(FixturePlace(File, Set) + QStringLiteral(": no such table"));
}

// The stock of ready-made constructions, empty. Its table is one the main
// data module adds at start-up, which the fixture's databases never ran.
FieldDefList StockFields()
{
    FieldDefList defs;
    for (const char *name : {"ID", "PID", "FID", "H", "W"})
        defs.Add(QString::fromLatin1(name), FieldType::Integer);
    defs.Add(QStringLiteral("MODELNAME"), FieldType::WideString, 80);
    for (const char *name : {"QP", "QPO", "Q"})
        defs.Add(QString::fromLatin1(name), FieldType::Integer);
    defs.Add(QStringLiteral("ZREM"), FieldType::WideString, 80);
    return defs;
}

} // namespace

// The order matters: the copies and indexes look up sets that the two table files bring, and Bind
// comes last because it looks up each set and document the environment uses and raises for a
// missing one.
CalcFixture::CalcFixture()
{
    LoadTables(QStringLiteral("catalogue.xml"), false);
    LoadTables(QStringLiteral("main_data.xml"), false);
    // The unfiltered copies of the catalogue: the fixture has one system, so
    // they hold the same rows.
    for (const char *name : {"panetypes", "t_pricl", "t_rassh"}) {
        DataSet &source = Set(QString::fromLatin1(name));
        DataSet &copy = NewSet(QString::fromLatin1(name) + QStringLiteral("_copy"), source.FieldDefs());
        for (source.First(); !source.Eof(); source.Next()) {
            copy.Append();
            // Copying by position works because the copy was created from the source's own field
            // definitions.
            for (int i = 0; i < source.FieldCount(); ++i)
                copy.Fields().At(i)->SetValue(source.Fields().At(i)->Value());
            copy.Post();
        }
    }
    for (const QString &name : ResultSets)
        NewSet(name, MemoryDataSetFields(name));
    NewSet(QStringLiteral("OstConstructions"), StockFields());
    // Sorting is set once the rows are in. The _copy sets are not listed, so they get no index
    // here.
    for (const auto &[set, index] : SetIndexes)
        Set(QString::fromLatin1(set)).SetIndexFieldNames(QString::fromLatin1(index));

    FSettings = std::make_unique<FixtureSettings>(FixtureFile(QStringLiteral("settings.xml")));
    LoadDocuments();
    LoadPanelState(FPanel, FixtureFile(QStringLiteral("panel.xml")));
    FConfig = std::make_unique<TECXMLParser>();
    // The FixtureFile is a temporary that ends with this statement, so its tree is copied into a
    // parser the fixture owns.
    FConfig->Root()->CopyFrom(&FixtureFile(QStringLiteral("config.xml")).Root());
    Bind();
}

CalcFixture::~CalcFixture() = default;

// The set itself is handed out, with one cursor and one index shared by whoever asks for it, so
// moving or re-sorting it in one place shows in another.
DataSet &CalcFixture::Set(const QString &Name) const
{
    const auto found = FSets.find(Key(Name));
    if (found == FSets.end())
        throw EFixtureError(QStringLiteral("the fixture has no data set %1").arg(Name));
    return *found->second;
}

// Gives the names as they were spelt when the sets were made, in the order of the upper-case keys.
QStringList CalcFixture::SetNames() const
{
    QStringList names;
    for (const auto &[key, set] : FSets)
        names << set->Name();
    return names;
}

TECXMLParser &CalcFixture::Document(const QString &Name) const
{
    const auto found = FDocuments.find(Key(Name));
    if (found == FDocuments.end())
        throw EFixtureError(QStringLiteral("the fixture has no document %1").arg(Name));
    return *found->second;
}

// Rows go onto the same DataSet objects, so the environment's bindings stay valid. The _copy sets
// were filled once in the constructor and do not take up rows added to their sources here.
void CalcFixture::AddTables(const QString &FileName)
{
    LoadTables(FileName, true);
}

void CalcFixture::ListCatalogueInPanel(FixturePanel &Panel)
{
    Panel.SetItems(PanelSelector::ProfSys, {QStringLiteral("SYS60")});
    Panel.SetItems(PanelSelector::Furn, {QStringLiteral("FURN1")});
    Panel.SetItems(PanelSelector::LamColor, {QStringLiteral("Без цвета"), QStringLiteral("Золотой дуб")});
    Panel.SetItems(PanelSelector::LamSide, {QStringLiteral("Наружная"), QStringLiteral("Внутренняя")});
    Panel.SetItems(PanelSelector::ConstrType, {QStringLiteral("Окно")});
    Panel.SetItems(PanelSelector::Seal, {QStringLiteral("Уплотнитель черный")});
    Panel.SetItems(PanelSelector::Decor, {QStringLiteral("Без декора")});
    // The flag goes to this fixture's own settings, whichever panel was passed.
    FSettings->Set(QStringLiteral("Flag"), 7, true);
}

void CalcFixture::LoadPanelVariant(const QString &FileName)
{
    LoadPanelState(FPanel, FixtureFile(FileName));
}

const TXMLItem &CalcFixture::Config() const
{
    return *FConfig->Root();
}

// Top-level elements with a whole number for a name fill the level of that number; the others fill
// the root item of the same name. An element 6 goes to LevelItem(6), while 10 or -1 raises. The
// fixture's Config is put in after the loop, over one the model file may hold, and the raise to
// level 9 comes last, when its input is complete.
std::unique_ptr<TZkImage> CalcFixture::RaiseModel(const QString &Name) const
{
    const FixtureFile file(QStringLiteral("models/") + Name + QStringLiteral(".xml"));
    auto image = std::make_unique<TZkImage>();
    const TXMLItem &root = file.Root();
    for (int i = 0; i < root.Count(); ++i) {
        const TXMLItem *part = root.SubItems(i);
        bool isLevel = false;
        const int level = part->Name().toInt(&isLevel);
        if (isLevel && (level < 0 || level > 9))
            throw EFixtureError(QStringLiteral("fixture %1: no level %2").arg(file.Name(), part->Name()));
        TXMLItem *target = isLevel ? image->LevelItem(level) : image->Root()->NamedItem(part->Name());
        target->CopyFrom(part);
    }
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Config());
    image->SetLevel(9);
    return image;
}

const QStringList &CalcFixture::ModelNames()
{
    static const QStringList names = {
        QStringLiteral("base_window"),  QStringLiteral("impost_window"), QStringLiteral("arch_window"),
        QStringLiteral("shtulp_window"), QStringLiteral("bars_window"),
    };
    return names;
}

void CalcFixture::LoadTables(const QString &FileName, bool Append)
{
    const FixtureFile file(FileName);
    const TXMLItem &root = file.Root();
    for (int i = 0; i < root.Count(); ++i) {
        const TXMLItem *table = root.SubItems(i);
        const QString name = table->Name();
        const bool loaded = FSets.count(Key(name)) > 0;
        // With Append false a repeated table raises, even within one file, because its first
        // element has already put it in FSets. With Append true the rows join the existing set.
        if (loaded && !Append)
            throw EFixtureError(FixturePlace(FileName, name) + QStringLiteral(": the table is given twice"));
        DataSet &set = loaded ? Set(name) : NewSet(name, FixtureFields(name, FileName));
        AppendFixtureRows(set, *table, FileName);
    }
}

// An entry with the same key is replaced and its set destroyed, so this must not be called for a
// set that is already bound.
DataSet &CalcFixture::NewSet(const QString &Name, const FieldDefList &Defs)
{
    auto set = std::make_unique<DataSet>();
    set->SetName(Name);
    set->FieldDefs() = Defs;
    set->CreateDataSet();
    // Taken before the move: the map takes over the pointer while the DataSet stays where it is on
    // the heap, so the reference holds.
    DataSet &created = *set;
    FSets[Key(Name)] = std::move(set);
    return created;
}

void CalcFixture::LoadDocuments()
{
    const FixtureFile file(QStringLiteral("documents.xml"));
    const TXMLItem &root = file.Root();
    for (int i = 0; i < root.Count(); ++i) {
        const TXMLItem *holder = root.SubItems(i);
        if (!CalcEnvironment::DocumentNames().contains(holder->Name(), Qt::CaseInsensitive))
            throw EFixtureError(QStringLiteral("fixture %1: no document %2").arg(file.Name(), holder->Name()));
        // The holder element just names the document; its single child becomes the document's
        // root, name included. With no child or with two there would be no one root to take.
        if (holder->Count() != 1)
            throw EFixtureError(QStringLiteral("fixture %1: %2 holds one root").arg(file.Name(), holder->Name()));
        auto document = std::make_unique<TECXMLParser>();
        document->Root()->CopyFrom(holder->SubItems(0));
        FDocuments[Key(holder->Name())] = std::move(document);
    }
}

void CalcFixture::Bind()
{
    for (const QString &name : CalcEnvironment::DataSetNames())
        FEnvironment.BindDataSet(name, &Set(name));
    for (const QString &name : CalcEnvironment::DocumentNames())
        FEnvironment.BindDocument(name, &Document(name));
    FEnvironment.BindSettings(FSettings.get());
}

// FModule comes from Databases and FDmr from FModule, which relies on their order of declaration
// in the class: members are built in that order and destroyed in reverse.
FixtureCalculation::FixtureCalculation(CalcFixture &Fixture)
    : FFixture(Fixture)
    , FModule(Databases.Module())
    , FDmr(std::make_unique<TDMr>(*FModule))
{
    CalcState &state = Calc();
    // Reset comes before the bindings and the session flags so that it cannot undo them.
    state.Reset();
    state.BindEnvironment(&Fixture.Environment());
    state.BindPanel(&Fixture.Panel());
    state.BindDesigner(&Designer);
    state.ConstrSessionActive = true;
    state.CalcCurrent = false;
    DMr = FDmr.get();
    // Answers OK without showing anything, so a test does not wait for a user. The handler it
    // replaces is kept for the destructor.
    FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Shown << Text;
        return int(mrOk);
    });
}

// The handler captures this, and Calc() and DMr point at members and at the fixture, so both are
// undone here, before the members are destroyed.
FixtureCalculation::~FixtureCalculation()
{
    SetMessageDialogHandler(FPreviousDialog);
    ReturnCalcStateToFresh();
}

// The loops that empty the tables read the counts left by the last calculation, so CalcRootNames
// and ConstrCount are cleared after their loops, not before.
void ReturnCalcStateToFresh()
{
    DMr = nullptr;
    CalcState &state = Calc();
    state.Hooks = CalcHooks();
    state.CalcCurrent = false;
    state.PriceValid = false;
    state.MatPriceSum = state.MatCostSum = state.MatWeightSum = 0;
    state.ConstrSessionActive = false;
    state.CollectRefusals = false;
    // Runs one slot past the number of names, capped at MaxSlot: with three names, slots 0 to 4
    // are emptied.
    for (int k = 0; k <= state.CalcRootNames.size() + 1 && k <= CalcState::MaxSlot; ++k) {
        state.CalcRootVars[k].clear();
        state.CalcRootReq[k] = ttipr();
    }
    state.CalcRootNames.clear();
    state.CurrentSlot = -1;
    for (int k = 0; k <= state.SashCount; ++k)
        state.SashTable[k] = SashRecord();
    for (int k = 1; k <= state.ConstrCount; ++k)
        state.ConstrTable[k] = ConstrRecord();
    state.ConstrCount = 0;
    state.PaneCount = 0;
    state.CalcSpisok = MaterialList();
    state.FullSpisok = MaterialList();
    state.MountingTotal = state.TotalArea = state.XG = state.YG = 0;
    state.SizeCaption.clear();
    state.CalcPanes.Clear();
    state.CalcElements = ElementRegistry();
    state.LineModel = TLineModel();
    // Walks the reset points by their integer values, so a point added to CalcResetPoint is
    // covered only if it stands between these two.
    for (int point = int(CalcResetPoint::FrameCellZero); point <= int(CalcResetPoint::Registry); ++point)
        state.ResetAt(CalcResetPoint(point));
    state.CalcXML.Clear();
    state.KomplSnapshot.clear();
    state.ProductImage = nullptr;
    state.ShapeCoef = state.MarginCoef = 1;
    state.ProductQty = 1;
    state.ColorChoice = state.ColorSideA = state.ColorSideB = state.ColorCode = 0;
    state.CV = state.CN = state.ColorMass = state.DrawingColor = 0;
    state.WindowUnitCount = 0;
    state.BaseGroupMargins.Fill(0);
    state.GroupPurchaseDiscounts.Fill(0);
    state.SetGroupMargins.Fill(0);
    state.IncGroupMargins.Fill(0);
    state.GroupMargins.Fill(0);
    // A calculation empties the sash sides by their count; a test that fills
    // the list to its bound reads the entries past it too.
    state.SashSideList.Fill(SashSideRecord());
    state.BindDesigner(nullptr);
    state.BindPanel(nullptr);
    state.BindEnvironment(nullptr);
    state.Reset();
}

namespace {

// Each test starts on the calculation state of a fresh program, whatever the
// tests before it in the same process left behind.
class FreshCalcState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ReturnCalcStateToFresh(); }
};

// The constant exists for its initialiser, which registers the listener before the tests run.
// Append hands the listener to GoogleTest, which deletes it.
[[maybe_unused]] const bool FreshCalcStateListens = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCalcState);
    return true;
}();

} // namespace

// Model owns the image because the designer holds just a bare pointer to it. CalcCurrent is
// cleared so that an earlier result does not count as current.
void FixtureCalculation::Calculate(std::unique_ptr<TZkImage> Image)
{
    Model = std::move(Image);
    Designer.Model = Model.get();
    Calc().ConstrSessionActive = true;
    Calc().CalcCurrent = false;
    CalcProduct();
}

// The in-memory sets and the databases must get the same rows. If the fixture refuses the file,
// the exception leaves the databases and the module untouched; otherwise the module starts again
// last, on the complete data.
void FixtureCalculation::AddTables(const QString &FileName)
{
    FFixture.AddTables(FileName);
    Databases.AppendRows(FileName);
    RestartModule();
}

TDMr &FixtureCalculation::Dmr()
{
    return *FDmr;
}

// The new module is built before the old one is destroyed, and DMr points at the old one until the
// next line, so the two lines belong together. A reference taken from Dmr() earlier is no longer
// valid afterwards.
void FixtureCalculation::RestartModule()
{
    FDmr = std::make_unique<TDMr>(*FModule);
    DMr = FDmr.get();
}

// Every drawing of the fixture's window calculated end to end against its
// golden file in tests/fixtures/calc/golden: the calculation document's
// sections, the product list, the offer list and the panes. The test never
// writes a golden file: when the calculation differs, it names the differing
// items and leaves what it calculated in golden-actual/ beside the test
// binary, to be checked by hand before it replaces a golden file. And the
// base window's model round trip through a constructions row.

#include "calc_fixture.h"
#include "calculated_document.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/pipeline/calc_product.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// --- comparing ----------------------------------------------------------

bool SameValue(const QString &Golden, const QString &Calculated)
{
    if (Golden == Calculated)
        return true;
    bool goldenNumber = false;
    bool calculatedNumber = false;
    const double golden = Golden.toDouble(&goldenNumber);
    const double calculated = Calculated.toDouble(&calculatedNumber);
    return goldenNumber && calculatedNumber && std::abs(golden - calculated) <= 1e-9 * std::max(1.0, std::abs(golden));
}

// The differences of Calculated from Golden, each naming its item by path.
void Compare(const TXMLItem *Golden, const TXMLItem *Calculated, const QString &Path, QStringList &Differences)
{
    if (!SameValue(Golden->Text(), Calculated->Text()))
        Differences << QStringLiteral("%1: golden \"%2\", calculated \"%3\"").arg(Path, Golden->Text(), Calculated->Text());
    const int common = std::min(Golden->Count(), Calculated->Count());
    for (int i = 0; i < common; ++i) {
        const TXMLItem *golden = Golden->SubItems(i);
        const TXMLItem *calculated = Calculated->SubItems(i);
        if (golden->Name() != calculated->Name())
            Differences << QStringLiteral("%1/%2: the calculation has %3 in its place").arg(Path, golden->Name(), calculated->Name());
        else
            Compare(golden, calculated, Path + QLatin1Char('/') + golden->Name(), Differences);
    }
    for (int i = common; i < Golden->Count(); ++i)
        Differences << QStringLiteral("%1/%2: missing from the calculation").arg(Path, Golden->SubItems(i)->Name());
    for (int i = common; i < Calculated->Count(); ++i)
        Differences << QStringLiteral("%1/%2: not in the golden file").arg(Path, Calculated->SubItems(i)->Name());
}

// Leaves the calculated document where a developer finds it.
QString KeepActual(const QString &Name, const QByteArray &Calculated)
{
    QDir().mkpath(QStringLiteral("golden-actual"));
    QFile file(QStringLiteral("golden-actual/") + Name + QStringLiteral(".xml"));
    if (file.open(QIODevice::WriteOnly))
        file.write(Calculated);
    return QFileInfo(file).absoluteFilePath();
}

// Fails naming every differing item (the first 30) of the calculation
// against golden/<Name>.xml.
void ExpectGolden(const QString &Name, const QByteArray &Calculated)
{
    TECXMLParser calculated;
    calculated.LoadFromBytes(Calculated);
    const QString fileName = QStringLiteral("golden/") + Name + QStringLiteral(".xml");
    QStringList differences;
    try {
        const FixtureFile golden(fileName);
        Compare(&golden.Root(), calculated.Root(), Name, differences);
    } catch (const EFixtureError &error) {
        differences << error.Message();
    }
    if (differences.isEmpty())
        return;
    const QString kept = KeepActual(Name, Calculated);
    ADD_FAILURE() << "the calculation differs from " << fileName.toStdString() << " (calculated: "
                  << kept.toStdString() << "):\n"
                  << differences.mid(0, 30).join(QLatin1Char('\n')).toStdString()
                  << (differences.size() > 30 ? "\n..." : "");
}

// --- the variants -------------------------------------------------------

struct Variant {
    const char *Golden;
    const char *Model;
    const char *PanelFile; // a panel variant, or none
    const char *Tables;    // further catalogue rows, or none
};

// The base window itself is held against the hand-worked bill of
// base_window.expected.xml by the product calculation's own test.
const Variant Variants[] = {
    {"impost_window", "impost_window", nullptr, nullptr},
    {"arch_window", "arch_window", nullptr, nullptr},
    {"shtulp_window", "shtulp_window", nullptr, nullptr},
    {"bars_window", "bars_window", nullptr, nullptr},
    {"laminated", "base_window", "panel_laminated.xml", nullptr},
    {"full_catalogue", "base_window", nullptr, "catalogue_roots.xml"},
};

void PrintTo(const Variant &Value, std::ostream *Out)
{
    *Out << Value.Golden;
}

class CalcGoldenTest : public ::testing::TestWithParam<Variant> {
protected:
    CalcFixture Fixture;
};

TEST_P(CalcGoldenTest, CalculatesToItsGoldenFile)
{
    const Variant &variant = GetParam();
    if (variant.PanelFile)
        Fixture.LoadPanelVariant(QString::fromLatin1(variant.PanelFile));
    FixtureCalculation calculation(Fixture);
    if (variant.Tables)
        calculation.AddTables(QString::fromLatin1(variant.Tables));
    calculation.Calculate(Fixture.RaiseModel(QString::fromLatin1(variant.Model)));
    ASSERT_TRUE(Calc().CalcCurrent);
    ExpectGolden(QString::fromLatin1(variant.Golden), CalculatedDocument());
}

INSTANTIATE_TEST_SUITE_P(Variants, CalcGoldenTest, ::testing::ValuesIn(Variants),
                         [](const ::testing::TestParamInfo<Variant> &Info) { return std::string(Info.param.Golden); });

// --- the model round trip -----------------------------------------------

// The lists a recalculation must give again: the product list, the offer
// list and the panes.
QByteArray CalculatedLists()
{
    TECXMLParser calculated;
    calculated.LoadFromBytes(CalculatedDocument());
    calculated.Root()->Delete(QStringLiteral("CalcXML"));
    return calculated.SaveToBytes();
}

class ModelRoundTripTest : public ::testing::Test {
protected:
    ModelRoundTripTest()
    {
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        // The panel's selectors list the fixture's catalogue, so the reader
        // finds the document's selections again.
        FixturePanel &panel = Fixture.Panel();
        Fixture.ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
        // The panel lists the profile system's main profiles again.
        DataSet &mainProfiles = Fixture.Set(QStringLiteral("curarticuls"));
        panel.OnFilterArticuls = [&mainProfiles, rows = mainProfiles.SaveToBytes()] { mainProfiles.LoadFromBytes(rows); };
    }
    ~ModelRoundTripTest() override
    {
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
    }

    CalcFixture Fixture;
};

// The base window calculated, its model document stored compressed in its
// constructions row, read back into the panel and the designer and
// recalculated gives the same lists.
TEST_F(ModelRoundTripTest, StoredModelRecalculatesToTheSameLists)
{
    FixtureCalculation calculation(Fixture);
    calculation.Calculate(Fixture.RaiseModel(QStringLiteral("base_window")));
    const QByteArray before = CalculatedLists();

    TECXMLParser written;
    SaveModelToXML(Fixture.Panel(), calculation.Designer, written);
    const QString orders = QStringLiteral("BROFFERS.FDB");
    calculation.Databases.Execute(orders, QStringLiteral("update constructions set MODEL = ? where ID = 1"),
                                  {CompressBytes(written.SaveToBytes())});

    FbConnection base;
    base.SetDatabaseName(calculation.Databases.Path(orders));
    base.SetUserName(QStringLiteral("SYSDBA"));
    const QByteArray blob =
        FbSelectValue(base.DefaultTransaction(), QStringLiteral("select MODEL from constructions where ID = 1"))
            .toByteArray();
    base.Close();
    TECXMLParser read;
    ReadModelDocument(blob, read);

    calculation.Model = std::make_unique<TZkImage>();
    calculation.Designer.Model = calculation.Model.get();
    // The loader ends the construction session after its recalculation,
    // so the lists are taken inside it, as the session's own step does.
    QByteArray after;
    ModelLoad().Hooks.MakeRecalc = [&after] {
        Calc().CalcCurrent = false;
        CalcProduct();
        after = CalculatedLists();
    };
    LoadModelFromXML(Fixture.Panel(), calculation.Designer, &read);
    ASSERT_FALSE(after.isEmpty());

    TECXMLParser first;
    first.LoadFromBytes(before);
    TECXMLParser again;
    again.LoadFromBytes(after);
    QStringList differences;
    Compare(first.Root(), again.Root(), QStringLiteral("Calculated"), differences);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// An imported purchase price reaches the next calculation: the calculation
// fixture's frame profile priced from a sheet, with a margin of coefficient
// 2, in the base window the session calculates once the editor has closed.

#include "price_sheet_support.h"

#include "calc/state/calc_state.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/import_prices_f.h"
#include "calc_fixture.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/office/office_suite.h"
#include "foundation/process_flags.h"
#include "foundation/utils/stored_values.h"
#include "model/zk_image.h"

#include "common/widget_support.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PriceImportCalcTest : public ::testing::Test {
protected:
    // The office starts before any database is attached, so that it holds
    // none of the engine's files.
    static void SetUpTestSuite()
    {
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        if (OfficeInstalled())
            OfficeContext(true);
    }
    static void TearDownTestSuite() { ShutdownOffice(); }

    void SetUp() override
    {
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; the price import needs LibreOffice Calc";
        Flags().ObjectPrices = true;
    }
    void TearDown() override
    {
        Flags().ObjectPrices = false;
        CatalogueSlots() = {};
    }

    // The prices of the base window's frame rows, calculated afresh.
    QList<double> FramePrices()
    {
        Run.Calculate(Fixture.RaiseModel(QStringLiteral("base_window")));
        QList<double> prices;
        const MaterialList &rows = Calc().CalcSpisok;
        for (int r = 0; r <= rows.Last; ++r)
            if (rows.Rows[size_t(r)].prof == QLatin1String("R60"))
                prices << rows.Rows[size_t(r)].prize;
        return prices;
    }

    CalcFixture Fixture;
    FixtureCalculation Run{Fixture};
};

} // namespace

TEST_F(PriceImportCalcTest, AnImportedPriceReachesTheFrameRowsAfterTheEditorCloses)
{
    const QList<double> before = FramePrices();
    ASSERT_FALSE(before.isEmpty());
    for (const double price : before)
        EXPECT_EQ(price, 10);

    // One currency at the rate 1 and the margin 2, which the frame's price row names.
    const QString prices = QStringLiteral("BRPRICES.FDB");
    Run.Databases.Execute(prices,
                          QStringLiteral("update or insert into currency (id, name, c1, c2, c3) values (1, 'UAH', ?, ?, ?) "
                                         "matching (id)"),
                          {EncodeStoredValue(1), EncodeStoredValue(1), EncodeStoredValue(1)});
    Run.Databases.Execute(prices,
                          QStringLiteral("update or insert into margins (id, name, zvalue) values (1, 'x2', ?) matching (id)"),
                          {EncodeStoredValue(2)});
    Run.Databases.Execute(prices,
                          QStringLiteral("update or insert into matprices (id, c_id, m_id) values (1, 1, 1) matching (id)"));
    QTemporaryDir files;
    const QString sheet = files.filePath(QStringLiteral("supplier.ods"));
    WritePriceSheets(sheet, {{{QStringLiteral("C2"), QStringLiteral("R60")}, {QStringLiteral("H2"), 6.0}}});

    RegisterPriceImport();
    const std::unique_ptr<TBRSRV> module = Run.Databases.Module();
    {
        SettingsValues settings;
        TConfigF window(*module, settings);
        window.FilterCheckBox->setChecked(true);
        DMC->OpenDialog2 = [sheet] { return sheet; };
        WhenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TImportPricesF *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        });
        window.Action(QStringLiteral("ImportPricesFromXLSA"))->trigger();
        EXPECT_GT(window.WriteCount(), 0);
    }
    delete DMC;
    DMC = nullptr;

    // The session builds its calculation base again after the editor wrote.
    Run.RestartModule();
    const QList<double> after = FramePrices();
    ASSERT_EQ(after.size(), before.size());
    for (const double price : after)
        EXPECT_EQ(price, 12);
}

// Prices recalculated in the catalogue window reach the next calculation:
// the calculation fixture's frame profile R60 given a purchase price and a
// margin, recalculated, and the base window calculated again.
#include "calc_fixture.h"

#include "calc/pipeline/calc_product.h"
#include "calc/state/calc_state.h"
#include "catalogue/ui/config_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/process_flags.h"
#include "foundation/utils/stored_values.h"
#include "model/zk_image.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The price of a metre of every frame row of the last calculation.
QList<double> FramePrices()
{
    QList<double> prices;
    const MaterialList &rows = Calc().CalcSpisok;
    for (int r = 0; r <= rows.Last; ++r) {
        if (rows.Rows[size_t(r)].prof == QLatin1String("R60"))
            prices << rows.Rows[size_t(r)].prize;
    }
    return prices;
}

} // namespace

TEST(PriceRecalcCalcTest, RecalculatedFramePricesReachTheNextCalculation)
{
    CalcFixture fixture;
    FixtureCalculation run{fixture};
    run.Model = fixture.RaiseModel(QStringLiteral("base_window"));
    run.Designer.Model = run.Model.get();
    CalcProduct();
    ASSERT_FALSE(FramePrices().isEmpty());
    for (const double price : FramePrices())
        EXPECT_EQ(price, 10);

    // Object 1 is R60: 6 in the first currency at rate 1, margin 2.
    const QString prices = QStringLiteral("BRPRICES.FDB");
    const double one = EncodeStoredValue(1);
    run.Databases.Execute(prices, QStringLiteral("insert into currency (id, name, c1, c2, c3, o1, o2, o3) values (1, 'Курс', ?, ?, ?, ?, ?, ?)"),
                          {one, one, one, one, one, one});
    run.Databases.Execute(prices, QStringLiteral("insert into margins (id, name, zvalue) values (1, 'Наценка', ?)"),
                          {EncodeStoredValue(2)});
    run.Databases.Execute(prices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1) values (1, 1, 1, ?)"),
                          {EncodeStoredValue(6)});
    {
        const bool objectPrices = Flags().ObjectPrices;
        Flags().ObjectPrices = true;
        std::unique_ptr<TBRSRV> module = run.Databases.Module();
        SettingsValues settings;
        auto window = std::make_unique<TConfigF>(*module, settings);
        const auto close = qScopeGuard([&] {
            window.reset();
            delete DMC;
            DMC = nullptr;
            Flags().ObjectPrices = objectPrices;
        });
        window->Action(QStringLiteral("RecalcGoodsA"))->trigger();
        ASSERT_GT(window->WriteCount(), 0);
    }
    // The session builds its calculation base again after the window's writes.
    run.RestartModule();
    run.Calculate(fixture.RaiseModel(QStringLiteral("base_window")));
    ASSERT_FALSE(FramePrices().isEmpty());
    for (const double price : FramePrices())
        EXPECT_EQ(price, 12);
}

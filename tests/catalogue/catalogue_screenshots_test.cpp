#include "catalogue/ui/config_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "fixture_databases.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTabWidget>

#include <gtest/gtest.h>

// The editor on its objects page over the calculation fixture's catalogue.
TEST(CatalogueScreenshots, ObjectsPage)
{
    FixtureDatabases databases;
    const std::unique_ptr<TBRSRV> module = databases.Module();
    SettingsValues settings;
    Flags().ObjectPrices = true;
    {
        TConfigF window(*module, settings);
        TTempConfigF panels([&window](const QString &Name) { return window.Source(Name); }, QStringList());
        window.resize(1280, 800);
        window.PageControlGlobal->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabSheetGoods")));
        window.FilterCheckBox->setChecked(true);
        window.show();
        QApplication::processEvents();
        EXPECT_GT(window.Source(QStringLiteral("ds_goods"))->GetDataSet()->RecordCount(), 0);
        const QImage shot = SaveScreenshot(window, QStringLiteral("catalogue.png"));
        EXPECT_EQ(shot.size(), QSize(1280, 800));
    }
    delete DMC;
    DMC = nullptr;
    Flags().ObjectPrices = false;
}

/*
 * Shows the editor window over the fixture databases, saves pictures of some of its pages and
 * checks a few facts that prove the pages are filled. Both tests set a process-wide flag, build
 * the window inside an inner block, and after that block remove the global data module and reset
 * the flag. This order matters, because whatever stays behind is carried into the next test of the
 * same process.
 */
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "fixture_databases.h"
#include "foundation/process_flags.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

// The editor on its objects page over the calculation fixture's catalogue.
TEST(CatalogueScreenshots, ObjectsPage)
{
    FixtureDatabases databases;
    // Declared after the databases, so it is destroyed before them.
    const std::unique_ptr<TBRSRV> module = databases.Module();
    SettingsValues settings;
    Flags().ObjectPrices = true;
    {
        TConfigF window(*module, settings);
        // The function refers to the window, so the panels are declared after it and are destroyed
        // first.
        TTempConfigF panels([&window](const QString &Name) { return window.Source(Name); }, QStringList());
        window.resize(1280, 800);
        window.PageControlGlobal->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabSheetGoods")));
        window.FilterCheckBox->setChecked(true);
        window.show();
        // Showing only queues the layout and paint events; they have to run before the picture is
        // taken.
        QApplication::processEvents();
        EXPECT_GT(window.Source(QStringLiteral("ds_goods"))->GetDataSet()->RecordCount(), 0);
        const QImage shot = SaveScreenshot(window, QStringLiteral("catalogue.png"));
        EXPECT_EQ(shot.size(), QSize(1280, 800));
    }
    delete DMC;
    // The pointer is global, so it is cleared for the test that follows.
    DMC = nullptr;
    Flags().ObjectPrices = false;
}

TEST(CatalogueScreenshots, FittingsGridPage)
{
    FixtureDatabases databases;
    // The object's name w11 is also the name of the spin box that shows its price, which is how
    // the two are matched below.
    databases.Execute(QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("insert into goods (id, pid, mat_name) values (900, 0, 'w11')"));
    databases.Execute(QStringLiteral("BRPRICES.FDB"), QStringLiteral("insert into matprices (id, p_in) values (900, ?)"),
                      {EncodeStoredValue(500)});
    const std::unique_ptr<TBRSRV> module = databases.Module();
    SettingsValues settings;
    Flags().ObjectPrices = true;
    {
        TConfigF window(*module, settings);
        TTempConfigF panels([&window](const QString &Name) { return window.Source(Name); }, QStringList());
        window.resize(1280, 800);
        // Called before the page is selected, so that the grid is there to be shown.
        window.ShowFittingsGridIfStored();
        window.PageControlGlobal->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabFS")));
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.findChild<QSpinBox *>(QStringLiteral("w11"))->value(), 500);
        SaveScreenshot(window, QStringLiteral("catalogue_fittings_grid.png"));
        window.PageControlGlobal->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabSheetGoods")));
        // Prepares the menu's items, which has to happen before it is shown.
        window.FillMenuPopup();
        // Unlike exec, popup returns at once, so the test can go on to photograph the open menu.
        window.FillMenu->popup(window.mapToGlobal(QPoint(300, 120)));
        QApplication::processEvents();
        SaveScreenshot(*window.FillMenu, QStringLiteral("catalogue_fill_menu.png"));
        window.FillMenu->hide();
    }
    delete DMC;
    DMC = nullptr;
    Flags().ObjectPrices = false;
}

/*
 * Opens the object editor on object 10 with its content tab in front, saves pictures of both tabs
 * and of the condition builder, and checks the number of links and the size of the window.
 */
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/constr_conf_expr_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "fixture_databases.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"

#include "common/widget_support.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <gtest/gtest.h>

// The object editor on the fixture's sash assembly, on its content tab.
TEST(ObjectEditorScreenshots, ContentTab)
{
    FixtureDatabases databases;
    const std::unique_ptr<TBRSRV> module = databases.Module();
    SettingsValues settings;
    // Set before the forms are built and put back at the end, because the flag outlives this test.
    Flags().ObjectPrices = true;
    {
        // The block destroys the forms before the catalogue module they use is deleted.
        TConfigF window(*module, settings);
        TEditObjectF editor(*module, &window);
        editor.LoadGood(10);
        editor.PageControl1->setCurrentWidget(editor.findChild<QWidget *>(QStringLiteral("TabSheetLinks")));
        editor.show();
        // Lets the pending show and layout events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(editor.Links->RecordCount(), 2);
        const QImage shot = SaveScreenshot(editor, QStringLiteral("object_editor.png"));
        EXPECT_EQ(shot.size(), QSize(1000, 700));
        editor.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        SaveScreenshot(editor, QStringLiteral("object_editor_main.png"));
        TConstrConfExprF builder;
        SaveScreenshot(builder, QStringLiteral("constr_conf_expr.png"));
    }
    // DMC has to go while the access module below it still exists.
    delete DMC;
    DMC = nullptr;
    Flags().ObjectPrices = false;
}

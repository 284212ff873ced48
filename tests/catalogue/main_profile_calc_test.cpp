// A main profile edited in the catalogue window reaches the working session:
// the calculation fixture's frame R60, changed in its editor, is what the
// main data module holds once the window has closed.

#include "../data/data_test_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_articul_f.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "fixture_databases.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

// Holds a data module on the fixture databases and publishes it through the globals BRSRV and DM,
// as the session would have it.
class MainProfileCalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler answers each message with OK, so no dialog waits for a user. It captures
        // this and has to be replaced before the fixture goes.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Messages << Text;
            return mrOk;
        });
        RegisterRecordEditors();
        Module = LoggedInModule();
        BRSRV = Module.get();
        // The fixture's databases meet the main data module for the first time.
        Module->SetBaseVersion(0);
        Module->ResetSchemaVersionCache();
        // TDM is built on the module, so the module and its global come first.
        Dm = std::make_unique<TDM>(*Module);
        DM = Dm.get();
    }
    void TearDown() override
    {
        // Takes things down in reverse: the data module goes first, then the clear thread is
        // waited for, and only then is the module destroyed.
        DM = nullptr;
        Dm.reset();
        WaitForClearThread();
        TDM::Hooks() = {};
        BRSRV = nullptr;
        Module.reset();
        CatalogueSlots() = {};
        SetMessageDialogHandler(FPrevious);
    }

    QVariant SessionValue(const char *Field)
    {
        DataSet &profiles = *Dm->articuls;
        // Without a filter R60 is found whatever the session currently shows.
        profiles.SetFiltered(false);
        return profiles.Lookup(QStringLiteral("ARTICUL"), QStringLiteral("R60"), QString::fromLatin1(Field));
    }

    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDM> Dm;
    QStringList Messages;

private:
    MessageDialogHandler FPrevious;
};

TEST_F(MainProfileCalcTest, TheEditedFrameReachesTheSessionAfterTheWindowCloses)
{
    ASSERT_EQ(SessionValue("W6").toInt(), 0);
    // Set up before the window opens, since ShowConfigWindow returns only after this code has
    // closed it.
    WhenModal([](QWidget *Modal) {
        auto *window = qobject_cast<TConfigF *>(Modal);
        ASSERT_NE(window, nullptr);
        DataSet &profiles = *window->Source(QStringLiteral("ds_articuls"))->GetDataSet();
        profiles.SetFiltered(false);
        ASSERT_TRUE(profiles.Locate(QStringLiteral("ARTICUL"), QStringLiteral("R60")));
        profiles.Edit();
        {
            // The block ends the editor before the window it belongs to is closed.
            TEditArticulF editor(profiles, window);
            profiles.FieldByName(QStringLiteral("W6"))->SetAsInteger(24);
            // Only the window's construction type is left out.
            editor.findChild<QCheckBox *>(QStringLiteral("CT"))->setChecked(false);
            editor.findChild<QCheckBox *>(QStringLiteral("CT1"))->setChecked(false);
            EXPECT_TRUE(editor.BitBtn1Click());
        }
        window->reject();
    });
    // The window is rejected, yet the result is above 0, because the edit was already written.
    EXPECT_GT(ShowConfigWindow(*Module, Dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(SessionValue("W6").toInt(), 24);
    // With no type ticked, the ID list stores "n" while the position list in PARENT1 starts with
    // "x".
    EXPECT_EQ(SessionValue("CONSTRTYPES_ID").toString(), QStringLiteral("n"));
    EXPECT_TRUE(SessionValue("PARENT1").toString().startsWith(QStringLiteral("x-")));
}

} // namespace

#include "../data/dm/dm_test_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_opening.h"
#include "data/dmc/dmc.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

// The catalogue editor over a working session's main data module, which
// reloads its calculation base after the editor changed the catalogue.
class CalcBaseTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Catalogue, QStringLiteral("insert into lamtypes (id, name, code) values (31, 'Дуб', 12)"));
        Start();
        DM = dm.get();
        TDM::Hooks().ShowProgress = [this](const QString &) { ++refreshes; };
    }
    void TearDown() override
    {
        DM = nullptr;
        DMTest::TearDown();
    }

    QString SessionName() const
    {
        dm->LamTypes->SetFiltered(false);
        return dm->LamTypes->Lookup(QStringLiteral("ID"), 31, QStringLiteral("NAME")).toString();
    }

    int refreshes = 0;
};

TEST_F(CalcBaseTest, ALaminationTypeRenamedInTheEditorReachesTheSessionAfterClose)
{
    const QString marker = dm->LoadedUpdateMarker;
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        ASSERT_NE(window, nullptr);
        DataSet &types = *window->Source(QStringLiteral("ds_lamtypes"))->GetDataSet();
        ASSERT_TRUE(types.Locate(QStringLiteral("ID"), 31));
        types.Edit();
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дуб мореный"));
        types.Post();
        types.ApplyUpdates(0);
        window->reject();
    });
    EXPECT_GT(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб мореный"));
    EXPECT_EQ(dm->LoadedUpdateMarker, marker);
    EXPECT_EQ(DMC, nullptr);
}

TEST_F(CalcBaseTest, ClosingWithoutAChangeReloadsNothing)
{
    WhenModal([](QWidget *modal) { qobject_cast<TConfigF *>(modal)->reject(); });
    EXPECT_EQ(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Выйти из конфигуратора?")));
}

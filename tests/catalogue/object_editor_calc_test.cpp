// An object edited in the catalogue window reaches the next calculation:
// the calculation fixture's sash container, whose hinge set and handle links
// are changed in the object editor and walked by the calculation module that
// the session builds again once the window has written.

#include "calc/datamodule/dmr.h"
#include "calc/state/calc_state.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "fixture_databases.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr int SashContainer = 10;
constexpr int HandleLink = 1;
constexpr int HingeSetLink = 2;

class ObjectEditorCalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calc().Reset();
        Calc().ProductQty = 1;
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Messages << Text;
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(FPrevious);
        // The window's catalogue module lives on the access module.
        delete DMC;
        DMC = nullptr;
        Module.reset();
        CatalogueSlots() = {};
        Calc().Reset();
    }

    // The opening sash's rows as "object quantity x count", as the
    // calculation walks the container.
    QStringList SashRows(TDMr &Module)
    {
        ttipr req;
        req.vh = QStringLiteral("*");
        req.a1 = 90;
        req.a2 = 90;
        req.nor = 1;
        req.nos = 1;
        MaterialList list;
        QStringList vars{QStringLiteral("*КОДОТКРЫВАНИЯ=1")};
        Module.GetMatList(list.Rows, list.Last, QStringLiteral("СтворкаВСборе"), vars, 1, req.a1, req.a2, QString(), req.vh, true, req.pid, req.cid, req.nor, req.nos, req.nop,
                          req.nok, false, req.pt, req.redid);
        QStringList rows;
        for (int r = 0; r <= list.Last; ++r) {
            const matlist &row = list.Rows[size_t(r)];
            rows << QStringLiteral("%1 %2x%3").arg(row.prof).arg(row.qty).arg(row.znach);
        }
        return rows;
    }

    static void SetLink(DataSet &Links, int ID, const char *Field, const QString &Value)
    {
        ASSERT_TRUE(Links.Locate(QStringLiteral("ID"), ID)) << ID;
        Links.Edit();
        Links.FieldByName(QString::fromLatin1(Field))->SetAsString(Value);
        Links.Post();
    }

    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> Module = Databases.Module();
    QStringList Messages;

private:
    MessageDialogHandler FPrevious;
};

TEST_F(ObjectEditorCalcTest, AnEditedHingeQuantityAndHandleConditionReachTheRecreatedCalculation)
{
    auto calculation = std::make_unique<TDMr>(*Module);
    ASSERT_EQ(SashRows(*calculation), (QStringList{QStringLiteral("Ручка 1x1"), QStringLiteral("Петля 2x1")}));

    SettingsValues settings;
    TConfigF window(*Module, settings);
    {
        TEditObjectF editor(*Module, &window);
        editor.LoadGood(SashContainer);
        SetLink(*editor.Links, HingeSetLink, "PARAMS", QStringLiteral("3"));
        SetLink(*editor.Links, HandleLink, "CONFEXPR", QStringLiteral("1=0"));
        editor.OKButton->click();
        ASSERT_EQ(editor.result(), QDialog::Accepted) << Messages.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_GT(window.WriteCount(), 0);

    // The running calculation keeps the catalogue it loaded until the
    // session builds it again after the window's writes.
    EXPECT_EQ(SashRows(*calculation), (QStringList{QStringLiteral("Ручка 1x1"), QStringLiteral("Петля 2x1")}));
    calculation = std::make_unique<TDMr>(*Module);
    EXPECT_EQ(SashRows(*calculation), QStringList{QStringLiteral("Петля 3x1")});
}

} // namespace

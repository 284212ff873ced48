/*
 * Opens the real dictionary window through the pricing panel's ShowList and checks both what the
 * window shows and what comes back. A small prompt object passes the panel's request on to
 * PickDescriptionWithDictionary. The callback given to WhenModal plays the user while the window
 * is open, so it has to be registered before ShowList is called. After ShowList returns, the
 * choice is read from the combo box and from the recorded OnChange senders.
 */
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/description_picker.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DictionaryPrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &Items, TECXMLParser &Params) override
    {
        return PickDescriptionWithDictionary(Items, Params);
    }
    void ShowHelp(int) override {}
};

} // namespace

// The panel's picker parameters as the dictionary window reads them.
TEST(DescriptionPicker, ShowsTheSearchAndTheDescriptionAndHandsBackTheChoice)
{
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    // setPath only affects QSettings objects created later, so it comes before the panel and the
    // window are made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.filePath(QStringLiteral("user")));
    DataSet systems;
    systems.SetName(QStringLiteral("profsys"));
    systems.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    systems.FieldDefs().Add(QStringLiteral("PROFNAME"), FieldType::String, 40);
    systems.FieldDefs().Add(QStringLiteral("DSC_TEXT"), FieldType::String, 200);
    systems.CreateDataSet();
    for (int id : {1, 2}) {
        AppendRecord(systems, [&] {
            systems.FieldByName(QStringLiteral("ID"))->SetValue(id);
            systems.FieldByName(QStringLiteral("PROFNAME"))->SetValue(QStringLiteral("S%1").arg(id));
            systems.FieldByName(QStringLiteral("DSC_TEXT"))->SetValue(QStringLiteral("System %1").arg(id));
        });
    }
    // Starts on ID 1, so that S2 at the end has to come from the move to ID 2 in the callback.
    systems.First();
    CalcState state;
    DictionaryPrompt prompt;
    PricingPanel panel(state, prompt);
    panel.ComboBoxPS.SetItems({QStringLiteral("S1"), QStringLiteral("S2")});
    panel.ComboBoxPS.SetItemIndex(0);
    QList<PanelControl *> senders;
    // Assigned after SetItemIndex, so the initial selection is not among the senders.
    panel.ComboBoxPS.OnChange = [&](PanelControl *Sender) { senders << Sender; };

    // Both flags start opposite to what is expected, so a callback that never runs fails the test.
    bool searchShown = false, treeShown = true;
    QString described;
    WhenModal([&](QWidget *modal) {
        auto *form = qobject_cast<TzkDictFormF *>(modal);
        ASSERT_NE(form, nullptr);
        searchShown = form->PanelSearch->isVisibleTo(form);
        treeShown = form->PanelTree->isVisibleTo(form);
        described = form->DBMemoDSC->DataLink().FieldName();
        // Moving the cursor of the dataset is the choice itself; OK then accepts the current
        // record.
        systems.Locate(QStringLiteral("ID"), 2);
        form->BitBtnOk->click();
    });
    panel.ShowList(panel.ComboBoxPS, systems, QStringLiteral("PROFNAME"), QString(), QStringLiteral("DSC_TEXT"));
    EXPECT_TRUE(searchShown);
    EXPECT_FALSE(treeShown);
    EXPECT_EQ(described, QStringLiteral("DSC_TEXT"));
    EXPECT_EQ(panel.ComboBoxPS.Text(), QStringLiteral("S2"));
    EXPECT_EQ(senders, QList<PanelControl *>({nullptr}));
}

// What the lists of a real session show a user: every column that shows in
// a grid or a picker has a caption, never the name of its field.

#include "shell/login_f.h"

#include "shell_test_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/panel_session.h"
#include "shell/work_session.h"

#include <QDialog>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The columns that show under their field's name (a grid without columns
// shows nothing to judge).
QStringList RawColumns(const DBGrid &Grid)
{
    if (Grid.ColumnCount() == 0)
        return {QStringLiteral("no columns")};
    QStringList raw;
    for (int position = 0; position < Grid.ColumnCount(); ++position) {
        const QString name = Grid.ColumnField(position)->FieldName();
        if (Grid.ColumnVisible(name) && Grid.ColumnCaption(name).compare(name, Qt::CaseInsensitive) == 0)
            raw << name;
    }
    return raw;
}

// The raw columns of the grids of the picker that Open shows.
QStringList PickerRawColumns(const std::function<void()> &Open)
{
    QStringList raw;
    int grids = 0;
    WhenModalShows<QDialog>([&](QDialog *picker) {
        for (const DBGrid *grid : picker->findChildren<DBGrid *>())
            if (grid->isVisibleTo(picker)) {
                raw << RawColumns(*grid);
                ++grids;
            }
        picker->reject();
    });
    Open();
    EXPECT_GT(grids, 0) << "no list in the picker";
    return raw;
}

// A grid of the session's calculation panel, on its data set as the panel
// shows it.
QStringList PanelGridRawColumns(const char *Name, DataSet &Shown)
{
    auto *grid = CalcPanelForm()->findChild<DBGrid *>(QString::fromLatin1(Name));
    if (!grid)
        return {QStringLiteral("no grid ") + QString::fromLatin1(Name)};
    if (!grid->GetDataSet())
        grid->GetDataSource()->SetDataSet(&Shown);
    return RawColumns(*grid);
}

} // namespace

TEST(ColumnCaptions, NoListOfTheSessionShowsAFieldName)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    bool walked = false;
    WhenModalShows<TViewOffersF>([&walked](TViewOffersF *session) {
        struct List {
            const char *Name;
            std::function<QStringList()> RawColumns;
        };
        const List lists[] = {
            {"orders", [session] { return RawColumns(*session->cxGridOffers); }},
            {"batches",
             [session] {
                 session->PageControl1->setCurrentWidget(session->PartsTab);
                 return RawColumns(*session->cxGridParts);
             }},
            {"order search",
             [] {
                 const Field *client = DM->offers->FieldByName(QStringLiteral("ClientName"));
                 return client->DisplayLabel() == client->FieldName() ? QStringList{client->FieldName()}
                                                                     : QStringList();
             }},
            {"articles", [] { return PanelGridRawColumns("DBGrid2", Calc().Environment().curarticuls()); }},
            {"clients",
             [] {
                 return PickerRawColumns(
                     [] { ShowDictFrm(nullptr, DM->Clients, false, nullptr, QStringLiteral("clients"), false); });
             }},
            {"accessories", [] { return PickerRawColumns([] { Ctrl->BitBtnAddKomplClick(&Ctrl->BitBtnAddKompl); }); }},
        };
        for (const List &list : lists)
            EXPECT_EQ(list.RawColumns().join(QStringLiteral(", ")).toStdString(), "") << list.Name;
        walked = true;
        session->done(QDialog::Accepted);
    });
    MessageLog messages;
    login.Window().ConnectA->trigger();
    EXPECT_TRUE(walked);
    WaitForClearThread();
    FreeBRSRV();
}

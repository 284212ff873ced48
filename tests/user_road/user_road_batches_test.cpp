// An order in a dated production batch of each of the five batch levels
// goes through the day's work as an order outside a batch does: a position
// added through the designer and one deleted, a client chosen, the orders
// recalculated together, split, and saved as offer files that another office
// loads and archives.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/dict_u.h"
#include "foundation/xml/xml_item.h"
#include "offers/ui/dev_nest_f.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/report/report_preview.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The count runs through the whole test: one order, one batch and one offer file for each level.
// In the test's ID list, the order of a level sits at index level - 1.
constexpr int Levels = 5;

// The batch table and the order's batch column of a level (1 to 5).
QString BatchTable(int Level)
{
    // The first table has no number and the later ones lag one behind their level: level 2 is
    // parts1, level 5 is parts4.
    return Level == 1 ? QStringLiteral("parts") : QStringLiteral("parts%1").arg(Level - 1);
}

QString BatchColumn(int Level)
{
    // The same shift, with the number inside the name: level 1 gives partid, level 3 gives
    // part2id.
    return Level == 1 ? QStringLiteral("partid") : QStringLiteral("part%1id").arg(Level - 1);
}

// The user clicks the rows of the orders in the grid, with Ctrl after the first.
void SelectOrders(TViewOffersF &Orders, const QList<int> &IDs)
{
    // Rows left selected by an earlier step would otherwise take part in the next action.
    Orders.cxGridOffers->ClearSelectedRows();
    for (const int id : IDs) {
        // The bookmark is that of the dataset's current record, so Locate has to come first. It
        // also leaves the last order of the list as the current one. A failed assertion ends only
        // this helper; the caller runs on.
        ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id)) << id;
        Orders.cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
    }
}

QString Errors(const QStringList &Texts)
{
    return Texts.join(u'\n');
}

} // namespace

TEST(UserRoadBatches, AnOrderInADatedBatchOfEveryLevelIsChangedRecalculatedSplitAndLoaded)
{
    QTemporaryDir files;
    const QString archive = files.filePath(QStringLiteral("archive"));
    // The files of a save of the five orders, one an order.
    const auto OfferFile = [&files](int Level) {
        // The number is padded to four digits, so level 1 gives level-0001.bxo.
        return files.filePath(QStringLiteral("level-%1.bxo").arg(Level, 4, 10, QLatin1Char('0')));
    };
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    const QString base = login.Folder() + QStringLiteral("BROFFERS.FDB");
    // Reads by the path of the database file, so that what was stored can be checked apart from
    // what the open datasets show.
    const auto stored = [&base](const QString &Sql) { return StoredValue(base, Sql); };
    // Yes is the standing answer. A step whose question wants OK changes it just before its action
    // and puts it back right after.
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        QList<int> ids;
        {
            SCOPED_TRACE("an order with two windows, copied (Скопировать заказ) until there is one for each level");
            AddOrderWithWindow(*orders);
            AddWindowWithImpostAndSash(*orders);
            ids << DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
            for (int copy = 1; copy < Levels; ++copy) {
                // Each copy is made from the first order, so all five start with its two windows.
                SelectOrders(*orders, {ids.first()});
                NamedAction(*orders, "CopyOfferA")->trigger();
                // The copy is taken to be the order with the highest ID. Had the action made none,
                // this would return an ID already in the list, which the next assertion catches.
                const int id = stored(QStringLiteral("select max(id) from offers")).toInt();
                ASSERT_FALSE(ids.contains(id));
                ids << id;
            }
        }
        {
            SCOPED_TRACE("order n goes into a batch of level n dated today");
            for (int level = 1; level <= Levels; ++level) {
                // Batches get 9001 to 9005, a different ID for each level, so a value found in the
                // wrong level's column cannot pass for the right one.
                const int batch = 9000 + level;
                ExecStored(base,
                     QStringLiteral("insert into ") + BatchTable(level) +
                         QStringLiteral(" (id, name, zdate) values (?, ?, ?)"),
                     {batch, QStringLiteral("Batch %1").arg(level), QDate::currentDate().startOfDay()});
                ExecStored(base, QStringLiteral("update offers set ") + BatchColumn(level) + QStringLiteral(" = ? where id = ?"),
                     {batch, ids.at(level - 1)});
            }
            // The batches were written straight into the database, so the orders list has to be
            // read again. Each order must still be found in it.
            NamedAction(*orders, "RefreshA")->trigger();
            for (const int id : ids)
                ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id)) << id;
        }
        for (int level = 1; level <= Levels; ++level) {
            SCOPED_TRACE(QStringLiteral("level %1").arg(level).toStdString());
            const int id = ids.at(level - 1);
            SelectOrders(*orders, {id});
            messages.Texts.clear();
            {
                SCOPED_TRACE("Заказ -> Добавить позиции (Ctrl+D)");
                // Counted before the window is added, because the check below is only that the
                // list of changes has grown.
                const qsizetype records = ChangeActions(base, id).size();
                AddWindowWithImpostAndSash(*orders);
                // The two windows each order started with and the one just added.
                EXPECT_EQ(stored(QStringLiteral("select count(*) from constructions where pid = %1").arg(id)).toInt(), 3);
                EXPECT_GT(ChangeActions(base, id).size(), records);
                EXPECT_EQ(DM->offers->State(), DataSetState::Browse);
            }
            {
                SCOPED_TRACE("Конструкции -> Удалить, OK");
                DM->constructions->First();
                // The ID is kept before the deletion, so that the checks can show that this very
                // position went and not just that one fewer is left.
                const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
                messages.Answer = mrOk;
                NamedAction(*orders, "DeleteConstrA")->trigger();
                messages.Answer = mrYes;
                EXPECT_EQ(stored(QStringLiteral("select count(*) from constructions where pid = %1").arg(id)).toInt(), 2);
                EXPECT_EQ(stored(QStringLiteral("select count(*) from constructions where id = %1").arg(position)).toInt(), 0);
                EXPECT_TRUE(ChangeActions(base, id).endsWith(4));
            }
            {
                SCOPED_TRACE("the client cell's button, Иванов, OK");
                // The handler is set up before the click, since the picker is modal and has to be
                // answered while the click is still being handled.
                WhenModalShows<TDictFrm>([](TDictFrm *picker) {
                    EXPECT_TRUE(DM->Clients->Locate(QStringLiteral("NAME"), QStringLiteral("Иванов Иван Иванович")));
                    picker->ButtonOK->click();
                });
                orders->cxGridOffersDBTableViewOffersClientNamePropertiesButtonClick();
                EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("ClientName"))->AsString(),
                          QStringLiteral("Иванов Иван Иванович"));
                // The field above shows the name in the open dataset; this join shows that the
                // stored order refers to that client.
                EXPECT_EQ(stored(QStringLiteral("select c.name from offers o join clients c on c.id = o.clientid "
                                                "where o.id = %1")
                                     .arg(id))
                              .toString(),
                          QStringLiteral("Иванов Иван Иванович"));
                EXPECT_EQ(DM->offers->State(), DataSetState::Browse);
            }
            // the order stays in its batch
            ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
            EXPECT_EQ(stored(QStringLiteral("select ") + BatchColumn(level) + QStringLiteral(" from offers where id = %1").arg(id))
                          .toInt(),
                      9000 + level);
            // Only messages containing this word fail the step. Others are allowed, and all of
            // them are printed if it fails.
            EXPECT_TRUE(messages.Texts.filter(QStringLiteral("Значение")).isEmpty()) << Errors(messages.Texts).toStdString();
        }
        {
            SCOPED_TRACE("the five orders selected, Заказ -> Пересчитать (Ctrl+R), OK");
            SelectOrders(*orders, ids);
            messages.Texts.clear();
            messages.Answer = mrOk;
            NamedAction(*orders, "RecalcOfA")->trigger();
            messages.Answer = mrYes;
            for (const int id : ids) {
                // the start and the end of the recalculation
                const QList<int> actions = ChangeActions(base, id);
                EXPECT_TRUE(actions.contains(7)) << id;
                EXPECT_TRUE(actions.endsWith(9)) << id;
            }
            EXPECT_TRUE(messages.Texts.filter(QStringLiteral("Значение")).isEmpty()) << Errors(messages.Texts).toStdString();
        }
        {
            SCOPED_TRACE("one position of each order a non-standard kind of its own; the five orders selected, "
                         "Разделить заказы по типам нестандартов, Типы нестандарта объектов, OK");
            for (const int id : ids) {
                // Every position becomes A first, then the one with the highest ID becomes B. With
                // positions 11 and 12, 11 stays A and 12 turns B. In the reverse order the B would
                // be overwritten.
                ExecStored(base, QStringLiteral("update constructions set devname = 'A' where pid = ?"), {id});
                ExecStored(base,
                     QStringLiteral("update constructions set devname = 'B' where id = "
                                    "(select max(id) from constructions where pid = ?)"),
                     {id});
            }
            NamedAction(*orders, "RefreshA")->trigger();
            SelectOrders(*orders, ids);
            const int before = stored(QStringLiteral("select count(*) from offers")).toInt();
            messages.Texts.clear();
            WhenModalShows<TDevNestF>([](TDevNestF *criteria) {
                // Of these four boxes only the last stays ticked, so the split does not depend on
                // how the dialog opened.
                criteria->CBX_PS->setChecked(false);
                criteria->CBX_CT->setChecked(false);
                criteria->CBX_LT->setChecked(false);
                criteria->CBX_ON->setChecked(true);
                criteria->BitBtnOk->click();
            });
            NamedAction(*orders, "DevOffersA")->trigger();
            // Each order holds two kinds, so each yields exactly one new order.
            EXPECT_EQ(stored(QStringLiteral("select count(*) from offers")).toInt(), before + Levels)
                << Errors(messages.Texts).toStdString();
            for (int level = 1; level <= Levels; ++level) {
                const int id = ids.at(level - 1);
                EXPECT_EQ(stored(QStringLiteral("select count(*) from constructions where pid = %1").arg(id)).toInt(), 1);
                // the new order holds the other position in the same batch
                EXPECT_EQ(stored(QStringLiteral("select count(*) from offers where ") + BatchColumn(level) +
                                 QStringLiteral(" = %1").arg(9000 + level))
                              .toInt(),
                          2);
            }
            EXPECT_TRUE(messages.Texts.filter(QStringLiteral("Значение")).isEmpty()) << Errors(messages.Texts).toStdString();
        }
        SCOPED_TRACE("the five orders selected, Заказ -> Сохранить (Ctrl+S): a file each");
        // Only the original orders are selected, not those the split created, so five files are
        // expected.
        SelectOrders(*orders, ids);
        // One name is given for all five; the files are looked for later under numbered names made
        // from it.
        PickInFileDialog(files.filePath(QStringLiteral("level.bxo")));
        NamedAction(*orders, "SaveOffersA")->trigger();
    });

    SCOPED_TRACE("in a second data folder with an archive folder, each file: Заказ -> Загрузить заказ (Ctrl+O)");
    FirstStartLogin office;
    ASSERT_TRUE(office.Prepared);
    WalkOrdersWindow(office, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        // Set before the first load, as the archive copies are looked for under this folder.
        DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("SaveDir"))->SetText(archive);
        // The slashes in the format make the subfolders: 5 March 2024 would give /2024.03/05/
        // after the archive folder.
        const QString day = archive + QDate::currentDate().toString(QStringLiteral("/yyyy.MM/dd/"));
        // Both handlers are named objects, so they stay in force for all five loads. The client
        // picker is cancelled, and the order must be loaded all the same.
        const EveryModal<ReportPreviewForm> offer([](ReportPreviewForm *preview) { preview->accept(); });
        const EveryModal<TDictFrm> client([](TDictFrm *picker) { picker->ButtonCancel->click(); });
        for (int n = 1; n <= Levels; ++n) {
            SCOPED_TRACE(QFileInfo(OfferFile(n)).fileName().toStdString());
            messages.Texts.clear();
            // This also checks the save made in the first office: a missing file stops the loads
            // here.
            ASSERT_TRUE(QFileInfo::exists(OfferFile(n)));
            PickInFileDialog(OfferFile(n));
            NamedAction(*orders, "LoadOfferA")->trigger();
            // The second office starts without orders, so after file n the list holds n of them.
            EXPECT_EQ(DM->offers->RecordCount(), n) << Errors(messages.Texts).toStdString();
            EXPECT_TRUE(QFileInfo::exists(day + QFileInfo(OfferFile(n)).fileName())) << Errors(messages.Texts).toStdString();
        }
    });
}

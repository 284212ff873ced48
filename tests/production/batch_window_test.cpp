// The production batch window over selected orders: its combinations, its
// options per user and page, its first cut number.

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "foundation/utils/registry.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "production/batch_options.h"
#include "platform/ui/db_controls.h"
#include "production/ui/add_to_man_f.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QSpinBox>

namespace {

// Orders 1 and 2 with constructions of one profile system, type and seal:
// 11 a rectangle of the graphic editor, 12 an arched one, 21 a polygon and
// 22 another rectangle of the same colour.
class BatchWindowTest : public DMTest {
protected:
    // Catalogue and order rows are written before Start(). The window also needs the global DM and
    // BRSRV pointers, so they are set here and cleared in TearDown() before the objects behind
    // them go.
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Catalogue, QStringLiteral("insert into profsys (id, profname) values (901, 'ПВХ-70')"));
        Exec(Catalogue, QStringLiteral("insert into constrtypes (id, name) values (801, 'Окно')"));
        Exec(Catalogue, QStringLiteral("insert into utypes (id, name) values (701, 'Чёрный')"));
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (?, 0, ?, ?)");
        Exec(Orders, order, {1, 10, QStringLiteral("N1")});
        Exec(Orders, order, {2, 20, QStringLiteral("N2")});
        // Each row gives id, pid, u90, arka, qq, qs and psid. The angle flags decide the shape:
        // 0,0 is a rectangle, 1,1 an arch and 1,0 a polygon. qq and qs are the two quantities that
        // the list shows per combination.
        for (const QVariantList &row : QList<QVariantList>{{11, 1, 0, 0, 2, 4, 901}, {12, 1, 1, 1, 1, 1, 901},
                                                           {21, 2, 1, 0, 3, 0, 901}, {22, 2, 0, 0, 1, 2, 901}})
            Exec(Orders,
                 QStringLiteral("insert into constructions (id, pid, pos, mt, u90, arka, qq, qs, q, psid, ctid, utypeid, "
                                "colorname) values (?, ?, 'K', 7, ?, ?, ?, ?, 1, ?, 801, 701, 'Белый')"),
                 row);
        Start();
        DM = dm.get();
        BRSRV = module.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID > 0"));
        dm->offers->Close();
        dm->offers->Open();
        // Reads selected at each call, so a test can change the selection after setup. Locating
        // the orders moves the current record of offers, so a test that depends on the current
        // order must position it itself.
        TDM::Hooks().SelectedOfferRows = [this] {
            QList<quint64> rows;
            for (const int id : selected) {
                dm->offers->Locate(QStringLiteral("ID"), id);
                rows << dm->offers->GetBookmark();
            }
            return rows;
        };
    }
    void TearDown() override
    {
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    // Builds a new window on each call, so options and the first cut number are read afresh.
    // PageName decides the registry key: "OTab" leads to the key ending in "_OTab".
    std::unique_ptr<TAddToManf> Window(const QString &BatchName = QString())
    {
        BatchWindowContext context;
        context.BatchName = BatchName;
        context.CalendarDate = QDate(2026, 3, 2);
        context.PageName = QStringLiteral("OTab");
        return std::make_unique<TAddToManf>(context);
    }
    // Reads the texts of the combination list in the order shown.
    QStringList Lines(const TAddToManf &Window) const
    {
        QStringList lines;
        for (int i = 0; i < Window.CheckListBoxOptConstrs->count(); ++i)
            lines << Window.CheckListBoxOptConstrs->item(i)->text();
        return lines;
    }

    QList<int> selected{1, 2};
};

TEST_F(BatchWindowTest, TheCombinationsOfTheSelectedOrdersAreListedByName)
{
    auto window = Window();
    window->RefreshOffers(true);
    // Rectangles 11 and 22 come from different orders but share all their values, so they make one
    // line: 2 + 1 = 3 pieces, and 4 + 2 = 6 in brackets. The lines are sorted by name, not by
    // order or construction.
    EXPECT_EQ(Lines(*window),
              (QStringList{"ПВХ-70 / Окно / Арочное / Белый / Чёрный - 1 шт. (1 шт.)",
                           "ПВХ-70 / Окно / Многоугольник / Белый / Чёрный - 3 шт. (0 шт.)",
                           "ПВХ-70 / Окно / Прямоугольное / Белый / Чёрный - 3 шт. (6 шт.)"}));
    window->show();
    // The check box is found by object name; number 0 stands for the first line of the list and
    // starts unchecked.
    auto *first = window->findChild<QCheckBox *>(QStringLiteral("CheckBoxL0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), Lines(*window).first());
    EXPECT_FALSE(first->isChecked());

    // the current order alone
    selected = {};
    // Order 2 holds the polygon 21 and the rectangle 22, hence two lines once the selection is
    // ignored.
    dm->offers->Locate(QStringLiteral("ID"), 2);
    window->RefreshOffers(false);
    EXPECT_EQ(Lines(*window).size(), 2);
}

TEST_F(BatchWindowTest, AMissingCatalogueRecordKeepsTheWindowFromOpening)
{
    Exec(Orders, QStringLiteral("update constructions set utypeid = 999 where id = 21"));
    // The change goes straight to the database, so the open data set has to read it again before
    // the window looks at it.
    dm->constructions->Refresh();
    auto window = Window();
    try {
        window->RefreshOffers(true);
        // Reached when no exception came. The handler then checks the exact text, which must name
        // the missing ID.
        FAIL() << "a missing seal type was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Уплотнитель ID 999 не найден в базе!"));
    }
}

TEST_F(BatchWindowTest, OptionsComeFromTheBaseKeyThenThePageKeyAndGoBackToThePageKey)
{
    const QString base = BatchOptionsKey(dm->GetClientID());
    const QString page = base + QStringLiteral("_OTab");
    SaveStringToRegistry(RegistryCurrentUser, base, QStringLiteral("CellCount"), QStringLiteral("30"));
    // The page key is read second, but "x" is no number, so the 30 from the base key stays.
    SaveStringToRegistry(RegistryCurrentUser, page, QStringLiteral("CellCount"), QStringLiteral("x"));
    SaveStringToRegistry(RegistryCurrentUser, page, QStringLiteral("RP_PS"), QStringLiteral("1"));
    {
        // The inner scope matters: the options are written back when the window is destroyed, so
        // the registry can be checked only after the closing brace.
        auto window = Window();
        EXPECT_EQ(window->SpinEdit1->value(), 30);
        EXPECT_FALSE(window->SplitBoxes[0]->isChecked());
        EXPECT_TRUE(window->SplitBoxes[1]->isChecked());
        window->SpinEdit1->setValue(12);
        window->SplitBoxes[1]->setChecked(false);
    }
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, page, QStringLiteral("CellCount")), QStringLiteral("12"));
    // The second box was unchecked, and split values are stored inverted, so it is saved as "1".
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, page, QStringLiteral("RP_CT")), QStringLiteral("1"));
    // Saving goes to the page key alone; the base key keeps its 30.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, base, QStringLiteral("CellCount")), QStringLiteral("30"));
}

TEST_F(BatchWindowTest, TheFirstCutFollowsTheBatchsLatestJob)
{
    // A batch without history starts at 1.
    EXPECT_EQ(Window(QStringLiteral("П5"))->SpinEdit4->value(), 1);
    Exec(Orders, QStringLiteral("insert into opthistory (name, sn, zdate) values ('П5', 3, '2026-03-01')"));
    Exec(Orders, QStringLiteral("insert into opthistory (name, sn, zdate) values ('П5', 6, '2026-03-02')"));
    Exec(Orders, QStringLiteral("insert into opthistory (name, sn, zdate) values ('П6', 9, '2026-03-03')"));
    // The latest job of П5 has number 6, so the next cut is 7. The 9 belongs to П6 and must not
    // count, though its date is later.
    EXPECT_EQ(Window(QStringLiteral("П5"))->SpinEdit4->value(), 7);
}

TEST_F(BatchWindowTest, F1ShowsTheWindowsHelpAndBackspaceForgetsTheWorkshop)
{
    int topic = 0;
    OffersHooks().ShowHelpTopic = [&topic](int Topic) { topic = Topic; };
    auto window = Window();
    // Help answers to the release of F1, while the workshop box below is sent a key press.
    // sendEvent delivers at once, so the result can be checked on the next lines.
    QKeyEvent f1(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &f1);
    // The hook holds a reference to the local topic, so it is dropped as soon as the key has been
    // handled.
    OffersHooks() = {};
    EXPECT_EQ(topic, 2050110);

    // The chosen workshop lives in field ID2 of this data set. It is set to 5 first, so that the 0
    // after Backspace is a real change.
    DataSet &ids = *dm->IDTData;
    ASSERT_TRUE(ids.Active());
    ids.Edit();
    ids.FieldByName(QStringLiteral("ID2"))->SetAsInteger(5);
    ids.Post();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(window->AMansComboBox, &backspace);
    EXPECT_EQ(ids.FieldByName(QStringLiteral("ID2"))->AsInteger(), 0);
}

} // namespace

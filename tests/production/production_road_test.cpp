#include "../offers/offers_window_support.h"
#include "../offers/recording_report_host.h"

#include "common/widget_support.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "production/scan_state.h"
#include "calc/product/product_constrs.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "production/ui/add_recyclers_f.h"
#include "production/ui/draft_preview_f.h"
#include "production/ui/rec_form_f.h"
#include "reports/barcode_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The two production windows reached from the orders window as the session
// offers them, used as a new user would: construction 46 of order 1 with its
// profile piece "1A_3", workshop 3 and an area of the tester.
class ProductionRoadTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos) values (46, 1, 'K1')"));
        Exec(Orders, QStringLiteral("insert into barsparams (pid, bid, nor, nos, cq) values (46, '1A_3', 1, 1, 1)"));
        Exec(Orders, QStringLiteral("insert into mans (id, name) values (3, 'Цех 3')"));
        Exec(Catalogue, QStringLiteral("insert into nconfig (id, name, repno) values (1, 'tester', 12)"));
        for (DataSet *dataSet : {DM->mans, DM->NConfig})
            if (dataSet->Active())
                dataSet->Refresh();
        SetOffersReport(&reports);
        StationScanState() = {};
        OffersHooks().ShowRemnantStock = ShowRemnantStockWindow;
        OffersHooks().ShowBarcodeStation = [this] { ShowBarcodeStation(&Window()); };
        ReopenWindow();
        Window().show();
    }
    void TearDown() override
    {
        SetOffersReport(nullptr);
        OffersWindowTest::TearDown();
    }

    // The station opened from the orders window, with the label of position
    // K1 scanned; null when no station shows.
    TDraftPreviewF *OpenStationAndScanTheLabel()
    {
        Window().DraftPreviewA->trigger();
        TDraftPreviewF *station = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<TDraftPreviewF *>(widget); found && found->isVisible())
                station = found;
        if (station) {
            TypeText(station->EditBarCode, IDToBarCodeCRC(QStringLiteral("1A_3"), 2));
            QTest::keyClick(station->EditBarCode, Qt::Key_Return);
        }
        return station;
    }

    RecordingReportHost reports;
};

TEST_F(ProductionRoadTest, RemnantAddedSavedAndRestored)
{
    ASSERT_TRUE(Window().OstProfilesA->isVisible());
    const auto previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrYes);
    });
    const auto input = SetInputQueryHandler([](const QString &, const QString &, QString &) { return false; });
    int added = 0;
    WhenModal([&added](QWidget *modal) {
        auto *window = qobject_cast<TRecFormF *>(modal);
        ASSERT_NE(window, nullptr);
        DM->IDTData->FieldByName(QStringLiteral("ID3"))->SetAsInteger(3);
        DM->IDTData->FieldByName(QStringLiteral("ID4"))->SetAsInteger(10);
        window->MansComboBoxCloseUp();
        window->AddRecA->trigger();
        added = DM->ostprofiles->FieldByName(QStringLiteral("ID"))->AsInteger();
        window->SaveCurrStockA->trigger();
        window->PageControl1->setCurrentIndex(1);
        DM->OstProfilesHistory->First();
        window->LoadFromHistoryA->trigger();
        window->close();
    });
    Window().OstProfilesA->trigger();
    SetInputQueryHandler(input);
    SetMessageDialogHandler(previous);

    ASSERT_GT(added, 0);
    // The saved entry took the proposed name; the restore brought the row back anew.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory where name = 'ручное сохранение'"))
                  .toInt(),
              2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from ostprofiles where pid = 10 and manid = 3")).toInt(),
              1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from ostprofiles where id = ?"), {added}).toInt(), 0);
    EXPECT_EQ(RecFormF, nullptr);
}

TEST_F(ProductionRoadTest, StationShowsTheReportOfAScannedLabel)
{
    ASSERT_TRUE(Window().DraftPreviewA->isVisible());
    TDraftPreviewF *station = OpenStationAndScanTheLabel();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->LabelOffer->text(), DM->offers->FieldByName(QStringLiteral("No"))->AsString() + " - K1");
    EXPECT_EQ(station->ItemType(), 1);
    EXPECT_TRUE(reports.Calls.contains("pages 12"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from nhistory where oid = 1 and cid = 46")).toInt(), 1);
    station->close();
}

// A scan's pass clears what an earlier calculation left in the element
// lists; the report of the item then calculates its constructions into them
// together, and once the scan ends a calculation clears them again.
TEST_F(ProductionRoadTest, TheReportOfAScanKeepsTheElementListsOfItsCalculationsTogether)
{
    RegisterCalcElement(QStringLiteral("Z_1"), 0, 0, 0, 100, 0, 0, 1, 0, 100, QString(), QString(), 1, 0, false);
    QStringList listed;
    bool kept = false;
    reports.OnPages = [&listed, &kept](int) {
        kept = Calc().KeepCalcLists;
        listed = QStringList(Calc().CalcElements.Names.begin(), Calc().CalcElements.Names.end());
    };
    TDraftPreviewF *station = OpenStationAndScanTheLabel();
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(reports.Calls.contains("pages 12"));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(listed.isEmpty()) << listed.join(u' ').toStdString();
    EXPECT_FALSE(Calc().KeepCalcLists);
    station->close();
}

// Recording a pass switches the orders window's warnings off, and an order in
// a batch the lists do not name yet has the batches and orders read again.
TEST_F(ProductionRoadTest, AScanSwitchesTheWarningsOffAndReadsANewBatchAgain)
{
    Exec(Orders, QStringLiteral("insert into parts (id, name) values (9, '')"));
    Exec(Orders, QStringLiteral("update offers set partid = 9 where id = 1"));
    ASSERT_FALSE(DM->Parts_all->Locate(QStringLiteral("ID"), 9));
    Window().CheckBox1->setChecked(true);
    Window().CheckBox1Click();
    ASSERT_TRUE(Calc().ShowCalcWarnings);
    TDraftPreviewF *station = OpenStationAndScanTheLabel();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from nhistory where oid = 1 and cid = 46")).toInt(), 1);
    EXPECT_TRUE(DM->Parts_all->Locate(QStringLiteral("ID"), 9));
    EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_FALSE(Window().CheckBox1->isChecked());
    EXPECT_FALSE(Calc().ShowCalcWarnings);
    station->close();
    Calc().ShowCalcWarnings = true;
}

// Ctrl+L on an order whose position has no stored calculation: the position
// is named and skipped, the three steps of the main button run, and adding
// recalculates the first position and prints the order's offer.
TEST_F(ProductionRoadTest, RealWasteStepsThroughItsMainButtonAndPrintsTheOffer)
{
    OffersHooks().ShowRealWaste = [] {
        TAddRecyclersF form(*DM, QApplication::activeWindow());
        form.exec();
    };
    QList<int> loaded;
    OffersHooks().LoadConstructionFromBase = [&loaded](bool) {
        EXPECT_TRUE(Recalc().AddOffcutsMode);
        loaded << DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    };
    QApplication::processEvents(); // the window reads its list when it first shows
    DM->offers->Close();
    module->FilterOffersByID(1);
    DM->offers->Open();
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(DM->constructions->Locate(QStringLiteral("ID"), 46));
    const QList<quint64> rows{DM->offers->GetBookmark()};
    TDM::Hooks().SelectedOfferRows = [rows] { return rows; };
    const auto previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrOk);
    });
    QStringList steps;
    WhenModal([&steps](QWidget *modal) {
        auto *form = qobject_cast<TAddRecyclersF *>(modal);
        ASSERT_NE(form, nullptr);
        for (int step = 0; step < 3 && form->isVisible(); ++step) {
            steps << form->BitBtn1->defaultAction()->objectName();
            form->BitBtn1->click();
        }
    });
    ASSERT_EQ(Window().AddRecyclersA->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    Window().AddRecyclersA->trigger();
    SetMessageDialogHandler(previous);
    TDM::Hooks().SelectedOfferRows = nullptr;

    EXPECT_EQ(steps, (QStringList{QStringLiteral("GetDataA"), QStringLiteral("OptDataA"),
                                  QStringLiteral("AddSelectedToPosA")}));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("46"))) << messages.first().toStdString();
    EXPECT_EQ(loaded, QList<int>{46});
    EXPECT_EQ(reports.Calls.last(), QStringLiteral("report 5 1 current 5"));
}

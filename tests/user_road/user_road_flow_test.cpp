// A working day that goes on: adding to an order after another was
// recalculated, a start after the office kept report 1's sheet open, the
// barcode station beside the orders grid, the bulk change of an order's
// parameters, the ready-made stock and the sheet-cutting window.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "calc/matlist/form4.h"
#include "data/dm/dm_f.h"
#include "designer/ui/vbm1.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/office/office_suite.h"
#include "foundation/lang/translation.h"
#include "foundation/office/uno_support.h"
#include "offers/ui/ch_params_f.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/add_to_man_f.h"
#include "production/ui/draft_preview_f.h"
#include "reports/barcode_texts.h"
#include "shell/inp_psw_f.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/temp_f.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace css;

namespace {

// The user types Value into the cell of Field in the grid's current row.
void TypeCell(DBGrid &Grid, const char *Field, const QVariant &Value)
{
    DataSetModel &model = *Grid.Model();
    const int row = Grid.View()->currentIndex().row();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.FieldAt(column)->FieldName().compare(QLatin1String(Field), Qt::CaseInsensitive) == 0) {
            EXPECT_TRUE(model.setData(model.index(row, column), Value, Qt::EditRole)) << Field;
            return;
        }
    }
    ADD_FAILURE() << "no column " << Field;
}

// The orders grid as the user reads it: each shown column's field and
// caption, one a line, in the grid's order.
std::string ShownColumnTitles(const DBGrid &Grid)
{
    QStringList titles;
    for (int position = 0; position < Grid.ColumnCount(); ++position) {
        const QString name = Grid.ColumnField(position)->FieldName();
        if (Grid.ColumnVisible(name))
            titles << name + QStringLiteral(": ") + Grid.ColumnCaption(name);
    }
    return titles.join(u'\n').toStdString();
}

// Closes what the user kept open in the office with windows and ends it.
void EndShownOffice()
{
    try {
        const uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(OfficeContext(false));
        const uno::Reference<container::XEnumeration> open = desktop->getComponents()->createEnumeration();
        while (open->hasMoreElements()) {
            const uno::Reference<util::XCloseable> document(open->nextElement(), uno::UNO_QUERY);
            if (document.is())
                document->close(true);
        }
        desktop->terminate();
    } catch (const uno::Exception &) {
        // the office has ended already
    }
    ShutdownOffice();
}

} // namespace

// Order 1 with a window is recalculated (Ctrl+R); a new order (Ctrl+N)
// takes a window (Ctrl+D) as the first one did.
TEST(UserRoadFlow, AfterARecalculationANewOrderTakesAWindow)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        messages.Answer = mrOk;
        NamedAction(*window, "RecalcOfA")->trigger();
        messages.Answer = mrYes;
        messages.Texts.clear();
        NamedAction(*window, "NewOfferA")->trigger();
        AddWindowWithImpostAndSash(*window);
        EXPECT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
        EXPECT_FALSE(messages.Texts.join(u'\n').contains(QStringLiteral("Несовпадение"))) << messages.Texts.join(u'\n').toStdString();
    });
}

// Report 1 leaves its sheet open in the office for the user, who goes on
// with it after the program has ended: the next start logs in all the same.
TEST(UserRoadFlow, AStartAfterReportOneKeptItsSheetOpenLogsIn)
{
    InstallUiHandlers();
    OfficeOptions shown;
    shown.HeadlessOnly = false;
    SetOfficeOptions(shown);
    const auto restore = qScopeGuard([] {
        EndShownOffice();
        OfficeOptions hidden;
        hidden.HeadlessOnly = true;
        SetOfficeOptions(hidden);
    });
    if (!OfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    // the office's own profile, away from the user's
    QTemporaryDir home;
    const QByteArray userHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&userHome] { qputenv("HOME", userHome); });

    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        NamedAction(*window, "SelectAllA")->trigger();
        WhenModalShows<TInpPsw>([](TInpPsw *password) { password->BitBtn1->click(); });
        NamedAction(*window, "Report1A")->trigger();
    });
    bool again = false;
    messages.Texts.clear();
    WalkOrdersWindow(login, [&](TViewOffersF *) { again = true; });
    EXPECT_TRUE(again) << messages.Texts.join(u'\n').toStdString();
}

// K1's frame code at the barcode station, in an order of two windows: the
// pass is recorded and the station shows that construction's drawing alone,
// under the area's name.
TEST(UserRoadFlow, AScanShowsTheConstruction)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        AddWindowWithImpostAndSash(*window);
        ASSERT_EQ(PositionCount(), 2);
        messages.Texts.clear();
        TDraftPreviewF *station = ScanFrameCode(*window, position);
        ASSERT_NE(station, nullptr);
        const auto close = qScopeGuard([station] { station->close(); });
        SaveScreenshot(*station, QStringLiteral("road_station_scan.png"));
        EXPECT_TRUE(station->MemoError->isHidden())
            << station->MemoError->toPlainText().toStdString() << '\n' << messages.Texts.join(u'\n').toStdString();
        const PreparedReport *pages = station->frxReportPreview->Pages();
        ASSERT_NE(pages, nullptr);
        QStringList printed;
        for (const PreparedPage &page : pages->Pages())
            for (const PreparedObject &object : page.Objects)
                printed << object.Text;
        EXPECT_EQ(pages->PageCount(), 1) << printed.join(u'|').toStdString();
        EXPECT_FALSE(printed.filter(QStringLiteral("позиция K1")).isEmpty()) << printed.join(u'|').toStdString();
        EXPECT_TRUE(printed.filter(QStringLiteral("позиция K2")).isEmpty()) << printed.join(u'|').toStdString();
        EXPECT_TRUE(station->LabelOffer->text().endsWith(QStringLiteral(" - K1"))) << station->LabelOffer->text().toStdString();
        // the starter area's name, no timings
        EXPECT_EQ(station->windowTitle(), QStringLiteral("1"));
        EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BROFFERS.FDB"),
                              QStringLiteral("select count(*) from nhistory where cid = %1").arg(position))
                      .toInt(),
                  1);
    });
}

// A new user's first order of two windows through the batch window: a piece
// label of the second window (report 45) scans at the barcode station, which
// records the pass to that piece with its numbers from the bar parameters;
// the fittings cut list (report 51) says that nothing is cut.
TEST(UserRoadFlow, APrintedPieceLabelScansAtTheStation)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        AddWindowWithImpostAndSash(*window);
        ASSERT_EQ(PositionCount(), 2);
        // the order's ID is not its position's, so a code of the order would name another piece
        const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        ASSERT_NE(position, DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger());
        NamedAction(*window, "SelectAllA")->trigger();
        QStringList labels;
        QStringList labelProfiles; // "Profile" of each label, beside its code
        QStringList fittings;
        {
            SCOPED_TRACE("Оптимизировать выделенные заказы, Обработать, Оптимизация: the job's reports");
            // a report that failed would ask to try again: Cancel
            messages.Answer = mrCancel;
            const EveryModal<ReportPreviewForm> reports([&](ReportPreviewForm *preview) {
                QStringList texts, codes, profiles;
                if (const PreparedReport *pages = preview->Preview->Pages())
                    for (const PreparedPage &page : pages->Pages())
                        for (const PreparedObject &object : page.Objects) {
                            texts << object.Text;
                            if (object.Kind == ReportObjectKind::Barcode && object.Name == QStringLiteral("Code"))
                                codes << object.Text;
                            if (object.Name == QStringLiteral("Profile"))
                                profiles << object.Text;
                        }
                if (!codes.isEmpty()) {
                    labels << codes;
                    labelProfiles << profiles;
                }
                if (texts.contains(QStringLiteral("Порезка фурнитуры")))
                    fittings = texts;
                preview->accept();
            });
            WhenModalShows<TAddToManf>([](TAddToManf *batch) {
                batch->MakeBTN->click();
                batch->MakeBTN->click();
                batch->done(QDialog::Rejected);
            });
            NamedAction(*window, "MoveToManA")->trigger();
        }
        ASSERT_FALSE(labels.isEmpty()) << messages.Texts.join(u'\n').toStdString();
        // Each label a piece of its own carries its own code; a bead has no
        // element and a reinforcement carries its profile's: they print none.
        ASSERT_EQ(labelProfiles.size(), labels.size());
        QSet<QString> codes;
        for (int i = 0; i < labels.size(); ++i) {
            const bool own = !labelProfiles[i].contains(QStringLiteral("Армирование")) &&
                             !labelProfiles[i].contains(QStringLiteral("Штапик"));
            EXPECT_EQ(labels[i].isEmpty(), !own) << labelProfiles[i].toStdString();
            if (own) {
                EXPECT_FALSE(codes.contains(labels[i])) << labels[i].toStdString();
                codes.insert(labels[i]);
            }
        }
        EXPECT_TRUE(fittings.contains(QStringLiteral("В задании нет фурнитуры для порезки."))) << fittings.join(u'|').toStdString();
        EXPECT_TRUE(fittings.filter(QStringLiteral("____")).isEmpty()) << fittings.join(u'|').toStdString();
        // a label of the second window's pieces
        QString label, construction, bar, copy;
        for (const QString &text : labels) {
            DecodeBarCode(CheckedBarCode(text), construction, bar, copy);
            if (Base36ToInt(construction) == position) {
                label = text;
                break;
            }
        }
        ASSERT_FALSE(label.isEmpty()) << labels.join(u' ').toStdString();
        const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
        const QString numbers =
            StoredValue(orders, QStringLiteral("select nor || '/' || nos || '/' || cq from barsparams where bid = '%1'")
                                    .arg(construction + QLatin1Char('_') + bar))
                .toString();
        ASSERT_FALSE(numbers.isEmpty()) << label.toStdString();
        messages.Answer = mrYes;
        messages.Texts.clear();
        TDraftPreviewF *station = ScanAtStation(*window, label);
        ASSERT_NE(station, nullptr);
        const auto close = qScopeGuard([station] { station->close(); });
        EXPECT_TRUE(station->MemoError->isHidden())
            << label.toStdString() << ": " << station->MemoError->toPlainText().toStdString() << '\n'
            << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(StoredValue(orders, QStringLiteral("select count(*) from nhistory")).toInt(), 1);
        // the pass takes the piece's frame and sash (a frame of 0 or less
        // kept as 1 minus it) and the label's product copy
        const QStringList kept = numbers.split(u'/');
        const int frame = kept.at(0).toInt();
        EXPECT_EQ(StoredValue(orders, QStringLiteral("select cid || '/' || nor || '/' || nos || '/' || cq from nhistory"))
                      .toString(),
                  QStringLiteral("%1/%2/%3/%4")
                      .arg(position)
                      .arg(frame > 0 ? frame : 1 - frame)
                      .arg(kept.at(1))
                      .arg(Base36ToInt(copy)))
            << label.toStdString() << " " << numbers.toStdString();
    });
}

class UserRoadScan : public ::testing::TestWithParam<const char *> {};

// K1's frame code at the barcode station: the station filters the orders
// list to the scanned order, and the orders grid keeps its columns and
// their captions, also at the next start.
TEST_P(UserRoadScan, TheOrdersGridKeepsItsColumnsAfterAScanAndAtTheNextStart)
{
    const QString language = QString::fromLatin1(GetParam());
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    if (language == QStringLiteral("de"))
        login.Window().DE->trigger();
    MessageLog messages(mrYes);
    std::string before;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        before = ShownColumnTitles(*window->cxGridOffers);
        // none of them shows a bare field name
        for (const QString &title : QString::fromStdString(before).split(u'\n')) {
            const QStringList parts = title.split(QStringLiteral(": "));
            EXPECT_NE(parts.first().toUpper(), parts.last().toUpper()) << title.toStdString();
        }
        TDraftPreviewF *station = ScanFrameCode(*window, position);
        ASSERT_NE(station, nullptr);
        EXPECT_TRUE(station->MemoError->isHidden()) << station->MemoError->toPlainText().toStdString();
        station->close();
        EXPECT_EQ(DM->offers->RecordCount(), 1);
        EXPECT_EQ(ShownColumnTitles(*window->cxGridOffers), before);
        SaveScreenshot(*window, QStringLiteral("road_orders_after_scan_%1.png").arg(language));
    });
    ASSERT_FALSE(before.empty());
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        window->PageControl1->setCurrentWidget(window->OTab);
        EXPECT_EQ(ShownColumnTitles(*window->cxGridOffers), before);
        SaveScreenshot(*window, QStringLiteral("road_orders_next_start_%1.png").arg(language));
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, UserRoadScan, ::testing::Values("ru", "de"));

// Заказ -> Изменить скидки, опции, параметры заказа (Ctrl+K) on an order
// with a window: the dialog shows the order's panel at once; no designer
// opens on the way.
TEST(UserRoadFlow, TheBulkChangeOfAnOrderShowsItsPanelsWithoutTheDesigner)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        const EveryModal<TForm1> designers([](TForm1 *designer) { LeaveDesigner(*designer); });
        bool shown = false;
        WhenModalShows<TChParamsF>([&](TChParamsF *dialog) {
            shown = true;
            SaveScreenshot(*dialog, QStringLiteral("road_bulk_change.png"));
            dialog->reject();
        });
        NamedAction(*window, "SelectAllA")->trigger();
        NamedAction(*window, "ChOfferParamsA")->trigger();
        EXPECT_TRUE(shown) << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(designers.Count, 0);
    });
}

// Ctrl+K at the next start of the program: the dialog opens as wide as the
// order's panel, its discounts in view.
TEST(UserRoadFlow, TheBulkChangeDialogShowsItsPanelWholeAtTheNextStart)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
    });
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        window->PageControl1->setCurrentWidget(window->OTab);
        bool shown = false;
        WhenModalShows<TChParamsF>([&](TChParamsF *dialog) {
            shown = true;
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            SaveScreenshot(*dialog, QStringLiteral("road_bulk_change_next_start.png"));
            const QWidget *viewport = dialog->ScrollBox->viewport();
            const QList<TCtrl *> panels =
                dialog->ScrollBox->widget()->findChildren<TCtrl *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_EQ(panels.size(), 1);
            EXPECT_FALSE(dialog->ScrollBox->horizontalScrollBar()->isVisible()) << dialog->width();
            const auto *discounts = Named<QWidget>(*panels.first(), "GroupBoxRed");
            ASSERT_NE(discounts, nullptr);
            const QRect place(discounts->mapTo(viewport, QPoint()), discounts->size());
            EXPECT_TRUE(viewport->rect().contains(place)) << dialog->width();
        });
        NamedAction(*window, "SelectAllA")->trigger();
        NamedAction(*window, "ChOfferParamsA")->trigger();
        EXPECT_TRUE(shown) << messages.Texts.join(u'\n').toStdString();
    });
}

// "Готовые изделия": a ready window is put into the stock (Добавить, its
// sizes and quantity typed into the grid, the search switched on); the next
// window drawn for an order is found in the stock.
TEST(UserRoadFlow, AWindowPutIntoTheReadyStockIsFoundByTheNextCalculation)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        int stocked = 0;
        WhenModalShows<TDictFrm>([&](TDictFrm *stock) {
            ASSERT_TRUE(stock->AddCustomer->isEnabled());
            stock->AddCustomer->trigger();
            stocked = DM->OstConstructions->FieldByName(QStringLiteral("ID"))->AsInteger();
            TypeCell(*stock->DBGrid1, "W", 1000);
            TypeCell(*stock->DBGrid1, "H", 1000);
            TypeCell(*stock->DBGrid1, "Q", 1);
            TempF->SpinEdit1->setValue(TempF->SpinEdit1->maximum());
            TempF->SpinEdit3->setValue(TempF->SpinEdit3->maximum());
            TempF->CheckBox2->setChecked(true);
            SaveScreenshot(*stock, QStringLiteral("road_ready_stock.png"));
            stock->ButtonOK->click();
        });
        mainF->Action(QStringLiteral("OstConstructionsA"))->trigger();
        ASSERT_GT(stocked, 0);
        EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BROFFERS.FDB"),
                              QStringLiteral("select Q from OstConstructions where id = %1").arg(stocked))
                      .toInt(),
                  1);
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        messages.Texts.clear();
        AddWindowWithImpostAndSash(*window);
        EXPECT_TRUE(messages.Texts.join(u'\n').contains(
            QStringLiteral("На складе есть подходящая конструкция: ID %1").arg(stocked)))
            << messages.Texts.join(u'\n').toStdString();
    });
}

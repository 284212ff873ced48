// The orders window on the databases of a working session with the real
// main data module, driven through its components by name and by keys.

#include "offers_window_support.h"

#include "foundation/ui/cx_filter_form_f.h"
#include "foundation/ui/dict_u.h"
#include "foundation/utils/registry.h"
#include "offers/offer_layouts.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "platform/whole_file.h"

#include "common/widget_support.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The columns that show on the order grid.
QStringList ShownColumns(const DBGrid &Grid)
{
    QStringList shown;
    for (int position = 0; position < Grid.ColumnCount(); ++position) {
        const QString name = Grid.ColumnField(position)->FieldName();
        if (Grid.ColumnVisible(name))
            shown << name.toUpper();
    }
    return shown;
}

QList<int> ListedIDs()
{
    QList<int> ids;
    const int column = DM->offers->FieldByName(QStringLiteral("ID"))->Index();
    for (int record = 0; record < DM->offers->RecordCount(); ++record)
        ids << DM->offers->ValueAt(record, column).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

int CurrentID()
{
    return DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
}

} // namespace

// Each list tab shows its kind of document and, when the user comes back,
// the order that was current when they left it; the information and log
// tabs leave the list alone.
TEST_F(OffersWindowTest, TabsListTheirKindAndKeepTheirCurrentOrder)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    EXPECT_EQ(ListedIDs(), (QList<int>{1, 2, 4}));
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 2));
    Window().PageControl1->setCurrentWidget(Window().PTab);
    EXPECT_EQ(ListedIDs(), (QList<int>{3}));
    Window().PageControl1->setCurrentWidget(Window().POTab);
    EXPECT_EQ(ListedIDs(), (QList<int>{5}));
    Window().PageControl1->setCurrentWidget(Window().OTab);
    EXPECT_EQ(CurrentID(), 2);
    EXPECT_EQ(Window().TabCurrentOffer[TViewOffersF::OTabPage], 2);

    int reloads = 0;
    QObject::connect(DM->offers, &DataSet::DataSetChanged, &Window(), [&] { ++reloads; });
    Window().PageControl1->setCurrentWidget(Window().TabSheetLog);
    Window().PageControl1->setCurrentWidget(Window().TabSheetInfo);
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(DM->offers->Active());
}

// With the common period on, the period shown on one tab carries over to
// the next; without it every tab brings its own.
TEST_F(OffersWindowTest, CommonPeriodCarriesOverToTheNextTab)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    Window().DTOBegin->setDate(QDate(2021, 3, 4));
    Window().FCommonSettingsCBX->click();
    Window().PageControl1->setCurrentWidget(Window().PTab);
    EXPECT_EQ(Window().DTOBegin->date(), QDate(2021, 3, 4));
    Window().FCommonSettingsCBX->click();
    Window().DTOBegin->setDate(QDate(2022, 5, 6));
    Window().PageControl1->setCurrentWidget(Window().OTab);
    EXPECT_EQ(Window().DTOBegin->date(), QDate(2021, 3, 4));
}

// The search takes the typed text as a bound value: a number also finds
// the order with that ID, quotes find nothing and break nothing.
TEST_F(OffersWindowTest, SearchFindsByNumberClientAndID)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    const struct {
        QString Text;
        QList<int> Found;
    } cases[] = {
        {QStringLiteral("4"), {4}},
        {QStringLiteral("A-7"), {2}},
        {QStringLiteral("Иван"), {1}},
        {QStringLiteral("x\" or \"\"=\""), {}},
        {QStringLiteral("O'B"), {4}},
    };
    for (const auto &c : cases) {
        const auto previous = SetInputQueryHandler([&](const QString &, const QString &, QString &Value) {
            Value = c.Text;
            return true;
        });
        Window().FilterOfferByNoA->trigger();
        SetInputQueryHandler(previous);
        EXPECT_EQ(ListedIDs(), c.Found) << c.Text.toStdString();
        EXPECT_TRUE(Window().LabelGlobalOffersFilter->isVisibleTo(&Window()));
    }
    EXPECT_TRUE(Window().LabelGlobalOffersFilter->text().contains(QStringLiteral("\"O'B\"")));
}

// With server-side filtering the grid's equality criterion reaches the
// order query as a bound value and the red label names it.
TEST_F(OffersWindowTest, ServerSideFilterBindsTheGridsValue)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    Window().FGlobalFilterCBX->click();
    GridFilter &filter = Window().cxGridOffers->Filter();
    filter.Add(QStringLiteral("NOTEXT"), QStringLiteral("A-7'"));
    filter.SetActive(true);
    Window().ApplyFilterA->trigger();
    EXPECT_EQ(ListedIDs(), QList<int>{});
    filter.Clear();
    filter.Add(QStringLiteral("NOTEXT"), QStringLiteral("A-7"));
    Window().ApplyFilterA->trigger();
    EXPECT_EQ(ListedIDs(), QList<int>{2});
    EXPECT_TRUE(Window().LabelGlobalOffersFilter->text().contains(QStringLiteral("= A-7 )")));
}

// Shift on "Применить" gives every tab the default layout and puts the
// order query on the clipboard.
TEST_F(OffersWindowTest, ShiftApplyResetsTheLayoutsAndCopiesTheQuery)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    DBGrid &grid = *Window().cxGridOffers;
    grid.SetColumnVisible(QStringLiteral("ZREM"), false);
    grid.SetColumnVisible(QStringLiteral("PAY1"), true);
    Window().PageControl1->setCurrentWidget(Window().PTab);
    Window().PageControl1->setCurrentWidget(Window().OTab);
    ASSERT_FALSE(ShownColumns(grid).contains(QStringLiteral("ZREM")));
    QGuiApplication::clipboard()->clear();

    QTest::mouseClick(Window().BitBtnApply, Qt::LeftButton, Qt::ShiftModifier);

    const QStringList defaults = ShownColumns(grid);
    EXPECT_TRUE(defaults.contains(QStringLiteral("ZREM")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("PAY1")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), BRSRV->OffersSQL);
    Window().PageControl1->setCurrentWidget(Window().PTab);
    EXPECT_EQ(ShownColumns(grid), defaults);
}

// A stored layout that shows no column, one that is no layout at all, and
// one with every field shown at its own place (what a reopened list left
// before the grid kept its columns) bring the default columns.
TEST_F(OffersWindowTest, LayoutWithoutVisibleColumnsOrInFieldOrderComesUpAsTheDefault)
{
    DBGrid &grid = *Window().cxGridOffers;
    Window().PageControl1->setCurrentWidget(Window().OTab);
    Window().ResetSettings1();
    const QStringList defaults = ShownColumns(grid);
    const QStringList fields = grid.ColumnFieldNames();
    LayoutStore::Values hiddenValues;
    LayoutStore::Values fieldOrderValues;
    for (int index = 0; index < fields.size(); ++index) {
        hiddenValues.append({QStringLiteral("V_") + fields.at(index), QStringLiteral("0")});
        fieldOrderValues.append({QStringLiteral("P_") + fields.at(index), QString::number(index)});
        fieldOrderValues.append({QStringLiteral("V_") + fields.at(index), QStringLiteral("1")});
    }
    LayoutBytes hidden;
    hidden.SetValues(LayoutBytes::Key(), hiddenValues);
    LayoutBytes fieldOrder;
    fieldOrder.SetValues(LayoutBytes::Key(), fieldOrderValues);
    for (const QString &stored : {hidden.ToHex(), QStringLiteral("0A0B0C"), fieldOrder.ToHex()}) {
        ReopenWindow([&] {
            SaveStringToRegistry(RegistryCurrentUser, OffersRegistryKey(),
                                 OfferTabLayoutName(TViewOffersF::POTabPage), stored);
        });
        Window().PageControl1->setCurrentWidget(Window().POTab);
        EXPECT_EQ(ShownColumns(*Window().cxGridOffers), defaults) << stored.left(40).toStdString();
    }
}

// The orders list reopened from outside the window (the barcode station
// filters it to the scanned order) keeps the grid's columns and captions.
TEST_F(OffersWindowTest, TheListReopenedFromOutsideKeepsTheColumns)
{
    DBGrid &grid = *Window().cxGridOffers;
    Window().PageControl1->setCurrentWidget(Window().OTab);
    grid.MoveColumn(QStringLiteral("ZREM"), 0);
    grid.SetColumnWidth(QStringLiteral("ZREM"), 171);
    const QStringList shown = ShownColumns(grid);
    QStringList captions;
    for (const QString &name : shown)
        captions << grid.ColumnCaption(name);
    DM->offers->Close();
    BRSRV->FilterOffersByID(2);
    DM->offers->Open();
    EXPECT_EQ(ListedIDs(), QList<int>{2});
    EXPECT_EQ(ShownColumns(grid), shown);
    QStringList after;
    for (const QString &name : shown)
        after << grid.ColumnCaption(name);
    EXPECT_EQ(after, captions);
    EXPECT_EQ(grid.ColumnWidth(QStringLiteral("ZREM")), 171);
}

// A batch panel stored far too low comes up at a fifth of its tab.
TEST_F(OffersWindowTest, BatchPanelHeightIsClampedToItsTab)
{
    ReopenWindow([] {
        SaveStringToRegistry(RegistryCurrentUser, OffersRegistryKey(), QStringLiteral("PanelPartsHeight"),
                             QStringLiteral("5"));
    });
    Window().resize(1280, 800);
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    Window().show();
    QApplication::processEvents();
    QApplication::processEvents();
    const int tab = Window().PartsTab->height();
    ASSERT_GT(tab, 300);
    EXPECT_EQ(Window().PanelParts->height(), qRound(tab * 0.2));
}

// Each grid's header menu gets the three layout items once, however often
// it opens; a right click on the column titles reaches the header's
// viewport, as a mouse's event does.
TEST_F(OffersWindowTest, HeaderMenuGetsTheLayoutItemsOnce)
{
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    Window().show();
    for (int grid : {1, 2}) {
        QWidget *titles =
            (grid == 1 ? Window().cxGridOffers : Window().cxGridParts)->View()->horizontalHeader()->viewport();
        for (int shown = 0; shown < 2; ++shown) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), titles->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(titles, &event);
            EXPECT_TRUE(Window().HeaderMenu(grid)->isVisible()) << grid;
            Window().HeaderMenu(grid)->close();
        }
        const QStringList layoutItems = {QStringLiteral("Сохранить настройки"), QStringLiteral("Загрузить настройки"),
                                         QStringLiteral("Сбросить настройки")};
        QStringList items;
        for (const QAction *item : Window().HeaderMenu(grid)->actions())
            if (layoutItems.contains(item->text()))
                items << item->text();
        EXPECT_EQ(items, layoutItems) << grid;
    }
}

// Ctrl+F in a grid opens the search form on that grid.
TEST_F(OffersWindowTest, CtrlFSearchesTheGridItIsTypedIn)
{
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    for (DBGrid *grid : {Window().cxGridParts, Window().cxGridOffers}) {
        DBGrid *searched = nullptr;
        WhenModal([&](QWidget *modal) {
            auto *form = qobject_cast<TCxFilterFormF *>(modal);
            ASSERT_NE(form, nullptr);
            searched = form->Grid;
            form->reject();
        });
        QTest::keyClick(grid->View(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(searched, grid);
    }
}

// The category actions open the menu named after their Tag.
TEST_F(OffersWindowTest, CategoryActionsOpenTheirMenus)
{
    for (QAction *category : {Window().SOffersA, Window().SConstrA, Window().StatusA}) {
        category->trigger();
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr) << category->objectName().toStdString();
        EXPECT_EQ(shown->objectName(),
                  QStringLiteral("S") + QString::number(-category->property("Tag").toInt()));
        shown->close();
    }
    EXPECT_FALSE(Window().SReqA->isVisible());
    EXPECT_FALSE(Window().SReqA->isEnabled());
}

// Closing asks first; Cancel keeps the window open.
TEST_F(OffersWindowTest, ClosingAsksFirst)
{
    Window().show();
    for (const auto &[answer, open] : {std::pair{mrCancel, true}, std::pair{mrOk, false}}) {
        const auto previous = SetMessageDialogHandler([answer](const QString &, TMsgDlgType, TMsgDlgButtons) {
            return int(answer);
        });
        Window().close();
        SetMessageDialogHandler(previous);
        EXPECT_EQ(Window().isVisible(), open);
    }
}

// The support folder's offer files go only once they have loaded: one that
// failed or was declined stays for another try.
TEST_F(OffersWindowTest, SupportFilesGoOnlyAfterTheyLoaded)
{
    QTemporaryDir support;
    QDir(support.path()).mkdir(QStringLiteral("sub"));
    const QStringList files = {support.filePath(QStringLiteral("loaded.bxo")),
                               support.filePath(QStringLiteral("sub/declined.bxo")),
                               support.filePath(QStringLiteral("failed.bxo"))};
    for (const QString &file : files) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    QStringList loaded;
    ReopenWindow([&] {
        OffersHooks().GetSupportValue = [&] { return QString(QStringLiteral("=") + support.path()); };
        OffersHooks().LoadOfferFromXMLFile = [&](const QString &File) {
            loaded << QFileInfo(File).fileName();
            if (File.endsWith(QLatin1String("failed.bxo")))
                throw EFileError(QStringLiteral("{Файл поврежден}"));
            return File.endsWith(QLatin1String("loaded.bxo"));
        };
    });
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("declined.bxo"), QStringLiteral("failed.bxo"),
                                   QStringLiteral("loaded.bxo")}));
    EXPECT_FALSE(QFile::exists(files.at(0)));
    EXPECT_TRUE(QFile::exists(files.at(1)));
    EXPECT_TRUE(QFile::exists(files.at(2)));
    EXPECT_EQ(Window().PageControl1->currentWidget(), Window().OTab);
}

// The offer button runs the standard report the options choose.
TEST_F(OffersWindowTest, OfferButtonFollowsTheChosenForm)
{
    for (const auto &[form, report] : {std::pair{0, "StandartReport_5"}, std::pair{1, "StandartReport_6"},
                                       std::pair{2, "StandartReport_25"}}) {
        ReopenWindow([form] {
            OffersHooks().LoadOptions = [form] {
                ViewOffersOptions options;
                options.DNoForm = form;
                return options;
            };
        });
        EXPECT_EQ(Window().BitBtnOffer->property("Action").toString(), QLatin1String(report)) << form;
    }
}

// The strip shows the current order's positions with their drawings, moves
// the current position both ways, and Enter on it opens that position.
TEST_F(OffersWindowTest, PositionStripShowsDrawingsAndOpensThePositionByEnterOrADoubleClick)
{
    QImage drawing(40, 30, QImage::Format_RGB32);
    drawing.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    drawing.save(&buffer, "PNG");
    ReopenWindow([&] {
        for (const auto &[id, pos] : {std::pair{11, "K1"}, std::pair{12, "K2"}})
            Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, constr) values (?, 1, ?, ?)"),
                 {id, QString::fromLatin1(pos), png});
    });
    QList<int> opened;
    OffersHooks().LoadConstructionFromBase = [&opened](bool) {
        opened << DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    };
    Window().PageControl1->setCurrentWidget(Window().OTab);
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 1));
    QListView &strip = *Window().DBCtrlGrid1;
    ASSERT_EQ(strip.model()->rowCount(), 2);

    strip.setCurrentIndex(strip.model()->index(1, strip.modelColumn()));
    EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 12);
    DM->constructions->First();
    EXPECT_EQ(strip.currentIndex().row(), 0);

    strip.resize(600, 150);
    strip.doItemsLayout();
    const QImage shown = strip.viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(red, 200);

    strip.setFocus();
    QTest::keyClick(&strip, Qt::Key_Return);
    EXPECT_EQ(opened, QList<int>{11});

    // A double click on a drawing opens its position.
    const QPoint second = strip.visualRect(strip.model()->index(1, strip.modelColumn())).center();
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(strip.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(opened, (QList<int>{11, 12}));
}

// Batch names sort by the number they start with: 2 and 2a before 12.
TEST_F(OffersWindowTest, BatchGridSortsNamesByTheirNumbers)
{
    for (const auto &[id, name] : {std::pair{1, "12"}, std::pair{2, "2a"}, std::pair{3, "2"}})
        Exec(Orders, QStringLiteral("insert into parts (id, name) values (?, ?)"), {id, QString::fromLatin1(name)});
    DM->parts->Close();
    DM->parts->Open();
    Window().cxGridParts->SortByField(QStringLiteral("NAME"), false);
    QStringList names;
    for (DM->parts->First(); !DM->parts->Eof(); DM->parts->Next())
        names << DM->parts->FieldByName(QStringLiteral("NAME"))->AsString();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.last(), QStringLiteral("12"));
}

// The client cell of the current order carries its picker's button; the
// client chosen there becomes the order's.
TEST_F(OffersWindowTest, TheClientCellsButtonFollowsTheCurrentOrderAndPicksItsClient)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    DBGrid &grid = *Window().cxGridOffers;
    // The one row whose client cell holds the button (-1 for none, -2 for several).
    const auto buttonRow = [&grid] {
        const int column = grid.Model()->ColumnOf(QStringLiteral("ClientName"));
        int found = -1;
        for (int row = 0; row < grid.Model()->rowCount(); ++row)
            if (QWidget *cell = grid.View()->indexWidget(grid.Model()->index(row, column)))
                if (cell->parentWidget() == grid.View()->viewport() &&
                    cell->findChild<QToolButton *>(QStringLiteral("ClientNameButton")))
                    found = found == -1 ? row : -2;
        return found;
    };
    for (const int id : {4, 2, 1, 2}) {
        ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
        EXPECT_EQ(buttonRow(), grid.Model()->CurrentRow()) << id;
    }
    Window().RefreshA->trigger();
    EXPECT_EQ(buttonRow(), grid.Model()->CurrentRow()) << "after a refresh";
    auto *button = grid.View()->findChild<QToolButton *>(QStringLiteral("ClientNameButton"));
    ASSERT_NE(button, nullptr);
    bool picked = false;
    WhenModalShows<TDictFrm>([&picked](TDictFrm *picker) {
        picked = DM->Clients->Locate(QStringLiteral("ID"), 18);
        picker->ButtonOK->click();
    });
    button->click();
    EXPECT_TRUE(picked);
    EXPECT_EQ(CurrentID(), 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select clientid from offers where id = 2")).toInt(), 18);
}

// A name typed without the extension is asked about as the spreadsheet it
// becomes: an earlier export of that name is replaced only when the user
// agrees, and stays as it was when the user declines.
TEST_F(OffersWindowTest, TheGridExportAsksBeforeReplacingTheSpreadsheetOfTheTypedName)
{
    QTemporaryDir folder;
    const QString earlier = folder.filePath(QStringLiteral("orders.xls"));
    SaveWholeFile(earlier, QByteArray("the export of last week"));

    QString asked;
    WhenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        WhenModalShows<QMessageBox>([&](QMessageBox *question) {
            asked = question->text();
            // declined, the save dialog stays open for another name
            WhenModalShows<QFileDialog>([](QFileDialog *again) { again->reject(); });
            question->button(QMessageBox::No)->click();
        });
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(folder.filePath(QStringLiteral("orders")));
        static_cast<QDialog *>(dialog)->accept();
    });
    Window().ExportGridToExcelA->trigger();
    EXPECT_TRUE(asked.contains(QStringLiteral("orders.xls"))) << asked.toStdString();
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the export of last week"));
}

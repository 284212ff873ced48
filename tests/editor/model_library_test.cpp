// The model library of the control form on the main data module of a
// working session: seeding, preview, load, save and delete.

#include "../data/dm/dm_test_support.h"
#include "common/widget_support.h"
#include "editor/zk_image_control_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Drives the model library of the control form through its tabs, grid, actions and keys, on a
// working data session. The fixture wires the form's session hooks to the session's MODELS data
// set and id reservation, answers dialogs from its own fields, and records what was asked. Each
// test brings up the model tab before it touches the library, since showing it is what fills an
// empty one; then it picks a record and loads, saves or deletes it. Results are checked against
// the data set, the stored table and the editor's model. The order of these names is also the
// order of the first grid rows, so tests use one index for both.
const QStringList StarterNames = {QStringLiteral("ББ окно справа"), QStringLiteral("ББ окно слева"),
                                  QStringLiteral("ББ два окна"), QStringLiteral("Арка с импостом")};
// The built-in models and the starter windows of the resources.
constexpr int SeededCount = 13;

// The hooks and the dialog handlers live outside the fixture, so whatever SetUp installs has to be
// taken back in TearDown or it would leak into the next test. Tests steer the dialogs through
// Confirm and Answer and read back messages and Proposed.
class ModelLibraryTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        // Starts from empty hooks, so StartLibraryModel stays unset unless a test assigns it. The
        // two lambdas read dm and module when they are called, not here.
        ZkImageControlSessionHooks() = {};
        ZkImageControlSessionHooks().Models = [this] { return dm->Models; };
        ZkImageControlSessionHooks().ReserveModelId = [this] { return module->ReserveUId(QStringLiteral("models")); };
        // Confirmations take the test's answer; other messages are noted.
        FOldMessages = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
            // The text is kept for confirmations as well, which is why a test clears messages
            // before it counts or compares them.
            messages << Text;
            return Type == TMsgDlgType::mtConfirmation ? Confirm : int(mrOk);
        });
        FOldInput = SetInputQueryHandler([this](const QString &, const QString &, QString &Value) {
            // Records the form's own suggestion before Answer overwrites it. A null Answer plays
            // the user cancelling the query; an empty but non-null string would count as accepted.
            Proposed << Value;
            if (Answer.isNull())
                return false;
            Value = Answer;
            return true;
        });
        Host = std::make_unique<QWidget>();
        // The layout makes Host the parent of Form, so Form is a plain pointer that dies with Host
        // and must not be deleted separately.
        Form = new TZkImageControlF;
        auto *layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Form);
        Host->resize(1003, 700);
        // The widgets need real geometry before a test can click a cell, so the window is shown
        // and the pending layout events are run here.
        Host->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The form goes first, while the hooks, the handlers and the data module it was built on
        // still exist. The hooks and handlers hold this fixture's address, so they are dropped
        // before the base class closes the session.
        Host.reset();
        ZkImageControlSessionHooks() = {};
        SetMessageDialogHandler(FOldMessages);
        SetInputQueryHandler(FOldInput);
        DMTest::TearDown();
    }

    // Choosing the page that is already current sends no change signal in Qt. To have the tab
    // shown a second time, a test must be on another page first, by switching itself or through a
    // load, which ends on TabSheetL9.
    void ShowModelTab() { Form->PageControl1->setCurrentWidget(Form->TabSheetModel); }

    DataSet &Models() { return *dm->Models; }

    // Walks the shared data set and leaves it past the last record, so a test has to locate or
    // click a record again before it reads fields.
    QStringList Names()
    {
        QStringList names;
        for (Models().First(); !Models().Eof(); Models().Next())
            names << Models().FieldByName(QStringLiteral("NAME"))->AsString();
        return names;
    }

    // Asks the table by SQL instead of the open data set, so a record that exists only in the data
    // set is not counted.
    int StoredCount() { return Committed(Personal, QStringLiteral("select count(*) from MODELS")).toInt(); }

    // Sends a real mouse click to the centre of the row's NAME cell, so the grid itself moves the
    // data set to that record. The column is looked up by name because its position is the grid's
    // business. The row has to lie within the visible part of the grid.
    void ClickRow(int Row)
    {
        QTableView *view = Form->DBGrid1->View();
        const QRect cell = view->visualRect(view->model()->index(Row, Form->DBGrid1->ColumnPosition(QStringLiteral("NAME"))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The first level 0 contour of the model in the editor, not of the one in the preview.
    ConturPoints Frame() { return ReadContur(Item(Form->ZkImage->LevelItem(0), mn::Conturs)->SubItems(0)); }

    // A node of the tests' own in the editor's configuration: if loading replaced the
    // configuration, its text would be lost.
    TXMLItem *Marker() { return Item(Item(Form->ZkImage->Root(), mn::Config), ModelName("Marker")); }

    std::unique_ptr<QWidget> Host;
    TZkImageControlF *Form = nullptr;
    int Confirm = mrOk;
    // Null by default, so a test that sets no answer cancels every name query.
    QString Answer;
    QStringList Proposed;

private:
    MessageDialogHandler FOldMessages;
    InputQueryHandler FOldInput;
};

TEST_F(ModelLibraryTest, AnEmptyLibraryGetsTheStarterModelsThenTheStarterWindowsOnce)
{
    ShowModelTab();
    EXPECT_EQ(Names().mid(0, 4), StarterNames);
    EXPECT_EQ(Names().size(), SeededCount);
    EXPECT_EQ(StoredCount(), SeededCount);
    // A set drops duplicates, so reaching the full count proves that the ids are all different.
    QSet<int> ids;
    for (Models().First(); !Models().Eof(); Models().Next())
        ids << Models().FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(ids.size(), SeededCount);
    EXPECT_FALSE(ids.contains(0));

    // Leaves the tab and returns, which gives the seeding a second chance to run; the count must
    // not grow.
    Form->PageControl1->setCurrentWidget(Form->TabSheetL0);
    ShowModelTab();
    EXPECT_EQ(StoredCount(), SeededCount);
    EXPECT_TRUE(Form->DBGrid1->ColumnVisible(QStringLiteral("NAME")));
    EXPECT_FALSE(Form->DBGrid1->ColumnVisible(QStringLiteral("DATA")));
    EXPECT_EQ(Form->DBGrid1->ColumnCaption(QStringLiteral("NAME")), QStringLiteral("Наименование"));
}

TEST_F(ModelLibraryTest, StarterModelsKeepTheirShapesAndDivisions)
{
    ShowModelTab();
    ASSERT_TRUE(Models().Locate(QStringLiteral("NAME"), StarterNames[1]));
    TZkImage model;
    LoadFromBlob(*model.Data(), *Models().FieldByName(QStringLiteral("DATA")), 0, 0, 0);
    const ConturPoints frame = ReadContur(Item(model.LevelItem(0), mn::Conturs)->SubItems(0));
    ASSERT_EQ(frame.size(), 6u);
    EXPECT_EQ(frame[3].X, 2100);
    const TXMLItem *divisions = Item(model.LevelItem(0), mn::Lines);
    ASSERT_EQ(divisions->Count(), 1);
    EXPECT_EQ(Int(divisions->SubItems(0), ModelName("AlMode")), 3);
    EXPECT_EQ(Txt(model.GetConfigRecord(divisions->SubItems(0)), ModelName("DName")), QStringLiteral("p_h"));
    // Sash codes are keyed by the index of the level 2 field, so this is the code of the second
    // field.
    EXPECT_EQ(Int(Item(model.LevelItem(2), mn::SashCodes), ModelName(SKey(1))), 10);
    EXPECT_EQ(Item(model.LevelItem(3), mn::Lines)->Count(), 1);
}

// The balcony blocks are built off screen, yet their bound lines are placed
// as they are built: the division on the joint of door and window, the
// door's impost level with the bottom of the window's frame, each drawn
// where it lies. (The session's configuration gives the bars no widths, so
// a bound line lies on its target.) The door's sash then holds two fields.
TEST_F(ModelLibraryTest, BalconyBlocksPlaceTheirBoundLinesAsTheyAreBuilt)
{
    ShowModelTab();
    // Each row gives an index into StarterNames, the left and right X of the door's frame, and the
    // number of level 5 fields. The door adds two fields and each window one: one window gives 1 +
    // 2 = 3, two windows give 2 + 2 = 4.
    const struct {
        int Model;
        double DoorLeft, DoorRight;
        int Fields;
    } blocks[] = {{0, 0, 700, 3}, {1, 1400, 2100, 3}, {2, 1000, 1700, 4}};
    for (const auto &block : blocks) {
        SCOPED_TRACE(StarterNames[block.Model].toStdString());
        ASSERT_TRUE(Models().Locate(QStringLiteral("NAME"), StarterNames[block.Model]));
        TZkImage model;
        LoadFromBlob(*model.Data(), *Models().FieldByName(QStringLiteral("DATA")), 0, 0, 0);
        const TXMLItem *divisions = Item(model.LevelItem(0), mn::Lines);
        for (int i = 0; i < divisions->Count(); ++i) {
            const TXMLItem *division = divisions->SubItems(i);
            EXPECT_TRUE(Bool(division, mn::AlPos));
            EXPECT_EQ(Num(division, mn::XN), Num(division, mn::X1));
            EXPECT_EQ(Num(division, mn::XK), Num(division, mn::X1));
        }
        const TXMLItem *imposts = Item(model.LevelItem(3), mn::Lines);
        ASSERT_EQ(imposts->Count(), 1);
        const TXMLItem *impost = imposts->SubItems(0);
        EXPECT_EQ(Int(impost, mn::AlType), 10);
        EXPECT_TRUE(Bool(impost, mn::AlPos));
        EXPECT_EQ(Num(impost, mn::Y1), 700);
        EXPECT_EQ(Num(impost, mn::YN), 700);
        EXPECT_EQ(Num(impost, mn::YK), 700);

        const TXMLItem *frames = Item(model.LevelItem(1), mn::Conturs);
        // The order of the level 1 frames is left open: one frame with exactly the door's bounds
        // is enough. For the third block that is X 1000 to 1700 and Y 0 to 2100.
        bool door = false;
        for (int i = 0; i < frames->Count(); ++i) {
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            GetConturBounds(frames->SubItems(i), minX, minY, maxX, maxY, false);
            door = door || (minX == block.DoorLeft && maxX == block.DoorRight && minY == 0 && maxY == 2100);
        }
        EXPECT_TRUE(door);
        EXPECT_EQ(Item(model.LevelItem(5), mn::Conturs)->Count(), block.Fields);
    }
}

// The user loads each starter model, takes its bound lines out (the
// windows' divisions and the door's impost, the arch's impost) and saves it
// under the starter's own name: showing the tab again leaves every record
// as stored, the user's and the starters'.
TEST_F(ModelLibraryTest, AModelTheUserSavesUnderAStartersNameStaysAsSaved)
{
    ShowModelTab();
    for (int starter = 0; starter < StarterNames.size(); ++starter) {
        // The user's copies pile up during the loop under the same names, so the name is checked
        // after the click to be sure that the row is still a starter's.
        ClickRow(starter);
        ASSERT_EQ(Models().FieldByName(QStringLiteral("NAME"))->AsString(), StarterNames[starter]);
        Form->Action(QStringLiteral("LoadModelA"))->trigger();
        for (const int level : {0, 1, 3})
            Item(Form->ZkImage->LevelItem(level), mn::Lines)->Clear();
        Form->ZkImage->SetLevel(9);
        Answer = StarterNames[starter];
        Form->Action(QStringLiteral("SaveModelA"))->trigger();
        // The load left the editor on another page, so this shows the tab anew in every round,
        // with one more copy in the library each time.
        ShowModelTab();
    }
    ASSERT_EQ(StoredCount(), SeededCount + StarterNames.size());
    // Keyed by ID because each starter name now belongs to two records.
    QMap<int, QByteArray> stored;
    for (Models().First(); !Models().Eof(); Models().Next())
        stored[Models().FieldByName(QStringLiteral("ID"))->AsInteger()] =
            Models().FieldByName(QStringLiteral("DATA"))->AsBytes();

    Form->PageControl1->setCurrentWidget(Form->TabSheetL0);
    ShowModelTab();
    EXPECT_EQ(StoredCount(), SeededCount + StarterNames.size());
    for (Models().First(); !Models().Eof(); Models().Next()) {
        const int id = Models().FieldByName(QStringLiteral("ID"))->AsInteger();
        EXPECT_EQ(Models().FieldByName(QStringLiteral("DATA"))->AsBytes(), stored.value(id)) << id;
    }
    // The copies took the ids right after the seeded ones: with 13 seeded and 4 starters, 14 to
    // 17. The empty line lists show that the bound lines were not put back.
    for (int id = SeededCount + 1; id <= SeededCount + int(StarterNames.size()); ++id) {
        ASSERT_TRUE(Models().Locate(QStringLiteral("ID"), id));
        TZkImage own;
        LoadFromBlob(*own.Data(), *Models().FieldByName(QStringLiteral("DATA")), 0, 0, 0);
        for (const int level : {0, 1, 3})
            EXPECT_EQ(Item(own.LevelItem(level), mn::Lines)->Count(), 0) << id << " level " << level;
    }
}

// A starter window's openings sit on the fields its name gives: the sash
// codes of the document name fields left to right, then top to bottom.
TEST_F(ModelLibraryTest, StarterWindowsOpenTheFieldsTheirNamesGive)
{
    ShowModelTab();
    struct Field {
        double X, Y;
        int Code;
    };
    // Each opening is a point inside the field that should open, with its sash code. In the 2100
    // wide window, X 350 and 1750 fall in the outer fields, and the middle one must stay closed.
    const struct {
        const char *Name;
        int Fields;
        std::vector<Field> Opened;
    } windows[] = {
        {"Окно глухое 800 x 1200", 1, {}},
        {"Окно: глухое + поворотно-откидное 1200 x 1400", 2, {{900, 700, 10}}},
        {"Окно трехстворчатое: створки по краям 2100 x 1400", 3,
         {{350, 700, 9}, {1750, 700, 10}}},
        {"Окно с откидной фрамугой 900 x 2000", 2, {{450, 750, 9}, {450, 1750, 8}}},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.Name);
        ASSERT_TRUE(Models().Locate(QStringLiteral("NAME"), QString::fromUtf8(window.Name)));
        TZkImage model;
        LoadFromBlob(*model.Data(), *Models().FieldByName(QStringLiteral("DATA")), 0, 0, 0);
        TXMLItem *fields = Item(model.LevelItem(2), mn::Conturs);
        ASSERT_EQ(fields->Count(), window.Fields);
        int opened = 0;
        for (int i = 0; i < fields->Count(); ++i) {
            const int code = Int(Item(model.LevelItem(2), mn::SashCodes), ModelName(SKey(i)));
            // Code 0 means that the field does not open, so it is not counted.
            if (code == 0)
                continue;
            ++opened;
            const ConturPoints field = ReadContur(fields->SubItems(i));
            // Tests the point against the field's bounding box. The comparisons are strict, so a
            // point on a shared edge would belong to neither field. The limits start far outside
            // any window, so the first vertex replaces them.
            const auto inside = [&field](const Field &f) {
                double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
                for (const ConturVertex &p : field) {
                    left = std::min(left, p.X);
                    right = std::max(right, p.X);
                    bottom = std::min(bottom, p.Y);
                    top = std::max(top, p.Y);
                }
                return f.X > left && f.X < right && f.Y > bottom && f.Y < top;
            };
            EXPECT_TRUE(std::any_of(window.Opened.begin(), window.Opened.end(),
                                    [&](const Field &f) { return f.Code == code && inside(f); }))
                << "field " << i << " code " << code;
        }
        // The loop only shows that each opened field was expected; the count shows that no
        // expected one is missing.
        EXPECT_EQ(opened, int(window.Opened.size()));
    }
}

TEST_F(ModelLibraryTest, LoadingKeepsTheEditorsConfigAndTheDoubleClickLoadsAlike)
{
    ShowModelTab();
    ClickRow(3);
    // Set after the seeding and the row click, so the check below concerns the load alone.
    Marker()->SetText(QStringLiteral("chosen after seeding"));
    Form->Action(QStringLiteral("LoadModelA"))->trigger();
    ASSERT_EQ(Frame().size(), 4u);
    EXPECT_EQ(Frame()[1].R, 800);
    EXPECT_EQ(Marker()->Text(), QStringLiteral("chosen after seeding"));
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheetL9);
    EXPECT_EQ(Form->ZkImage->Level(), 9);
    const QByteArray loaded = Form->ZkImage->Data()->SaveToBytes();

    ShowModelTab();
    ClickRow(0);
    ClickRow(3);
    QTest::mouseDClick(Form->ZkImageModelI, Qt::LeftButton);
    EXPECT_EQ(Form->ZkImage->Data()->SaveToBytes(), loaded);

    // Cancel leaves the editor's model.
    Confirm = mrCancel;
    // Another record than the loaded one is chosen, so a load that ignored the cancel would change
    // the bytes.
    ClickRow(0);
    Form->Action(QStringLiteral("LoadModelA"))->trigger();
    EXPECT_EQ(Form->ZkImage->Data()->SaveToBytes(), loaded);
}

// The session's start of the next construction runs only once the user
// confirmed, and the loaded model keeps the configuration it set.
TEST_F(ModelLibraryTest, AConfirmedLoadStartsTheNextConstructionFirst)
{
    int started = 0;
    // The hook refers to the local counter and is valid only during this test; TearDown removes
    // it. It writes the marker so that the check below can tell whether the load overwrote the
    // configuration set here.
    ZkImageControlSessionHooks().StartLibraryModel = [&] {
        ++started;
        Marker()->SetText(QStringLiteral("the next construction's"));
    };
    ShowModelTab();
    ClickRow(3);
    Confirm = mrCancel;
    Form->Action(QStringLiteral("LoadModelA"))->trigger();
    EXPECT_EQ(started, 0);
    Confirm = mrOk;
    Form->Action(QStringLiteral("LoadModelA"))->trigger();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Marker()->Text(), QStringLiteral("the next construction's"));
    EXPECT_EQ(Frame().size(), 4u);
}

TEST_F(ModelLibraryTest, AGridClickShowsThePreviewAgainOverATemplateSketch)
{
    ShowModelTab();
    ClickRow(1);
    const QImage preview = Form->ZkImageModelI->pixmap().toImage();
    Form->SG1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    Form->PopupMenuModels->findChild<QAction *>(QStringLiteral("F1"))->trigger();
    EXPECT_NE(Form->ZkImageModelI->pixmap().toImage(), preview);
    // The row is already the current one, so the data set does not move: the click itself has to
    // bring the preview back.
    ClickRow(1);
    EXPECT_EQ(Form->ZkImageModelI->pixmap().toImage(), preview);
}

TEST_F(ModelLibraryTest, SavedModelsLoadBackEqual)
{
    ShowModelTab();
    Answer = QStringLiteral("Окно на кухню");
    Form->Action(QStringLiteral("SaveModelA"))->trigger();
    // The suggested name carries the reserved number, here 13 + 1 = 14, so the id is known before
    // the name is asked for.
    EXPECT_EQ(Proposed, QStringList{QStringLiteral("Модель %1").arg(SeededCount + 1)});
    EXPECT_EQ(StoredCount(), SeededCount + 1);
    // Read without locating anything: after a save the new record is the current one.
    EXPECT_EQ(Models().FieldByName(QStringLiteral("ID"))->AsInteger(), SeededCount + 1);
    EXPECT_EQ(Models().FieldByName(QStringLiteral("NAME"))->AsString(), Answer);
    TECXMLParser stored;
    LoadFromBlob(stored, *Models().FieldByName(QStringLiteral("DATA")), 0, 0, 0);
    EXPECT_EQ(stored.SaveToBytes(), Form->ZkImage->Data()->SaveToBytes());

    // A null answer cancels the query, and no record may be left behind.
    Answer = QString();
    Form->Action(QStringLiteral("SaveModelA"))->trigger();
    EXPECT_EQ(StoredCount(), SeededCount + 1);
}

TEST_F(ModelLibraryTest, ASaveWithoutAnIdIsRefusedBeforeAnythingIsWritten)
{
    ShowModelTab();
    Answer = QStringLiteral("Без номера");
    // Two ways to get no id: a reservation that answers -1, and the real one after its generator
    // is gone. The second drops the generator on each call, so it is meant to be called once per
    // save.
    const std::vector<std::function<int()>> reservations = {
        [] { return -1; },
        [this] {
            Exec(Personal, QStringLiteral("drop generator MODELS_ID"));
            return module->ReserveUId(QStringLiteral("models"));
        },
    };
    for (const auto &reserve : reservations) {
        ZkImageControlSessionHooks().ReserveModelId = reserve;
        messages.clear();
        Form->Action(QStringLiteral("SaveModelA"))->trigger();
        EXPECT_EQ(messages.size(), 1);
        // No name was proposed, so the refusal comes before the query. The record count of the
        // data set is checked beside the table's, since a half-made record could remain in just
        // one of them.
        EXPECT_TRUE(Proposed.isEmpty());
        EXPECT_EQ(Models().RecordCount(), SeededCount);
        EXPECT_EQ(StoredCount(), SeededCount);
    }
}

TEST_F(ModelLibraryTest, DeletingAsksWithTheModelsName)
{
    ShowModelTab();
    ClickRow(2);
    messages.clear();
    Confirm = mrCancel;
    Form->Action(QStringLiteral("DeleteModelA"))->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Удалить модель \"ББ два окна\" из базы?")});
    EXPECT_EQ(StoredCount(), SeededCount);
    // The grid's Delete key deletes the model, not the editor's selection.
    Confirm = mrOk;
    // Gives the editor a selection of its own. If the key reached the editor's delete command,
    // this selection would be at stake; it must still be 1 afterwards.
    Form->ZkImage->SetSelectType(1);
    Form->DBGrid1->View()->setFocus();
    QTest::keyClick(Form->DBGrid1->View(), Qt::Key_Delete);
    EXPECT_EQ(StoredCount(), SeededCount - 1);
    EXPECT_EQ(Form->ZkImage->SelectType(), 1);
    EXPECT_FALSE(Names().contains(StarterNames[2]));
}

using ModelLibraryScreenshots = ModelLibraryTest;

// The alias gives this test a suite name of its own while it shares the fixture, so it can be
// filtered apart from the others.
TEST_F(ModelLibraryScreenshots, ModelTab)
{
    ShowModelTab();
    ClickRow(2);
    Form->SG1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    Form->PopupMenuModels->findChild<QAction *>(QStringLiteral("POL1"))->trigger();
    // setRangeSelected adds to the existing selection. Without the clearing, F1 would also apply
    // to the two cells of row 0 that just took POL1.
    Form->SG1->clearSelection();
    Form->SG1->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 0), true);
    Form->PopupMenuModels->findChild<QAction *>(QStringLiteral("F1"))->trigger();
    // Cleared once more so that no selection highlight shows in the picture; the events run next
    // let the repaint happen before it is taken.
    Form->SG1->clearSelection();
    QApplication::processEvents();
    SaveScreenshot(*Host, QStringLiteral("zk_model_tab.png"));
}

} // namespace

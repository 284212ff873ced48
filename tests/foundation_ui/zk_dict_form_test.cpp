/*
 * Tests a modal dictionary picker over a small in-memory catalogue of folders and items. Because
 * the dialog blocks its caller, a test first hands WhenModal a handler that checks and clicks
 * inside the form, then calls ShowDictionary, which returns the picked ID or -1 after a cancel.
 * Options travel in through an XML parameter tree, and the selected rows come back through the
 * same tree. Checks placed after the call cover what outlives the form: the result, the filter
 * state, the caller's panel and the registry.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/graphic_support.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// Gives a 160 by 120 PNG of a framed pane: a rectangle from x = 20 to 140 filled with the colour
// and split in half by a line at x = 80.
QByteArray Picture(const QColor &colour)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkGray, 6));
    painter.setBrush(colour);
    painter.drawRect(20, 10, 120, 100);
    painter.drawLine(80, 10, 80, 110);
    // Painting has to end before the image is encoded, and before the painter's target goes away.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A small catalogue of additions: folders and items with ID, PID, NAME,
// ARTICUL, a picture IMG and a description TEXTDSC.
struct Catalogue {
    // Folder 3 has parent 1, so the tree shows three top-level folders: 1, 2 and 4.
    std::unique_ptr<DataSet> Folders = MakeItems({{1, QStringLiteral("Подоконники"), {}, 0},
                                                  {2, QStringLiteral("Отливы"), {}, 0},
                                                  {3, QStringLiteral("Белые"), {}, 1},
                                                  {4, QStringLiteral("Москитные сетки"), {}, 0}},
                                                 QStringLiteral("komplcat"));
    std::unique_ptr<DataSet> Items = std::make_unique<DataSet>();

    // Fields are added before CreateDataSet builds the set from them; visibility and titles are
    // set afterwards on the finished fields.
    Catalogue()
    {
        Items->SetName(QStringLiteral("kompl"));
        Items->AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
        Items->AddField(std::make_unique<Field>(QStringLiteral("PID"), FieldType::Integer));
        Items->AddField(std::make_unique<Field>(QStringLiteral("NAME"), FieldType::WideString, 60));
        Items->AddField(std::make_unique<Field>(QStringLiteral("ARTICUL"), FieldType::WideString, 20));
        Items->AddField(std::make_unique<Field>(QStringLiteral("PRICE"), FieldType::Float));
        Items->AddField(std::make_unique<TEnhBlobField>(QStringLiteral("IMG")));
        Items->AddField(std::make_unique<BlobField>(QStringLiteral("TEXTDSC"), FieldType::WideMemo));
        Items->CreateDataSet();
        // PID, IMG and TEXTDSC feed the folder filter and the description panel, so they are kept
        // out of the grid's initial columns.
        Items->FieldByName(QStringLiteral("PID"))->SetVisible(false);
        Items->FieldByName(QStringLiteral("IMG"))->SetVisible(false);
        Items->FieldByName(QStringLiteral("TEXTDSC"))->SetVisible(false);
        Items->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Наименование"));
        Items->FieldByName(QStringLiteral("ARTICUL"))->SetDisplayLabel(QStringLiteral("Артикул"));
        Items->FieldByName(QStringLiteral("PRICE"))->SetDisplayLabel(QStringLiteral("Цена"));
        // The values are chosen for the tests: folder 2 holds exactly items 4 and 5, "200" occurs
        // in items 1 and 5, and item 3 has "AB" in its name but "ab" in its article to show that
        // case is ignored.
        const struct {
            int id, pid;
            const char *name, *articul;
            double price;
            QColor colour;
            const char *text;
        } rows[] = {
            {1, 1, "Подоконник 200 мм", "PD-200", 12.5, QColor(240, 240, 240), "Подоконник ПВХ, ширина 200 мм, белый."},
            {2, 1, "Подоконник 300 мм", "PD-300", 17.0, QColor(240, 240, 240), "Подоконник ПВХ, ширина 300 мм."},
            {3, 3, "Подоконник AB 250", "ab-250", 15.2, QColor(250, 250, 235), "Белый глянцевый подоконник."},
            {4, 2, "Отлив оцинкованный 150", "OT-150", 6.4, QColor(180, 180, 190), "Отлив из оцинкованной стали."},
            {5, 2, "Отлив коричневый 200", "OTB-200", 8.1, QColor(120, 80, 50), "Отлив с полимерным покрытием."},
            {6, 4, "Сетка рамочная", "MS-01", 22.0, QColor(90, 90, 90), "Москитная сетка на раме, крепление Z."},
        };
        for (const auto &row : rows) {
            Items->Append();
            Items->FieldByName(QStringLiteral("ID"))->SetAsInteger(row.id);
            Items->FieldByName(QStringLiteral("PID"))->SetAsInteger(row.pid);
            Items->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(row.name));
            Items->FieldByName(QStringLiteral("ARTICUL"))->SetAsString(QString::fromUtf8(row.articul));
            Items->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(row.price);
            Items->FieldByName(QStringLiteral("IMG"))->SetAsBytes(Picture(row.colour));
            Items->FieldByName(QStringLiteral("TEXTDSC"))->SetAsString(QString::fromUtf8(row.text));
            Items->Post();
        }
        Items->MergeChangeLog();
        // Appending leaves the last item current, so the cursor goes back to item 1 for tests that
        // don't locate a record themselves.
        Items->First();
    }
};

// Googletest builds a new fixture object for each test, so filters, cursor moves and selections
// made on the catalogue don't carry over to the next one.
class ZkDictTest : public UiTest {
protected:
    // Gives null when the modal widget is of another class. The handlers use the result directly,
    // so the picker itself must be the active modal window.
    static TzkDictFormF *Frm(QWidget *modal) { return qobject_cast<TzkDictFormF *>(modal); }
    // Reads the names through the grid's model, so the list holds the rows left by the folder and
    // search filters, in the order shown.
    static QStringList Names(TzkDictFormF *form)
    {
        QStringList names;
        DataSetModel *model = form->cxGridDBTableView->Model();
        const int column = model->ColumnOf(QStringLiteral("NAME"));
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row, column), Qt::DisplayRole).toString();
        return names;
    }
    // A plain click on the first row starts a new selection and Ctrl adds the others. Rows have to
    // be distinct, since a repeated first row would be clicked without Ctrl and start over, and
    // they must be in view to be hit.
    static void SelectRows(TzkDictFormF *form, const QList<int> &rows)
    {
        QTableView *view = form->cxGridDBTableView->View();
        for (int row : rows)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, row == rows.first() ? Qt::NoModifier : Qt::ControlModifier,
                              view->visualRect(view->model()->index(row, 2)).center());
    }

    Catalogue catalogue;
};

TEST_F(ZkDictTest, WithoutAParameterTreeItPicksTheCurrentRecord)
{
    // With no folders and no parameters, OK should return the ID of the record that was current
    // before the opening.
    catalogue.Items->Locate(QStringLiteral("ID"), 4);
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        EXPECT_EQ(form->size(), QSize(854, 471));
        // Widgets are looked up by object name, which also finds those inside hidden panels.
        for (const char *name : {"PanelTree", "MasterTree", "Panel1", "CheckBoxFA", "Splitter1", "PanelGrid",
                                 "cxGridDBTableView", "Splitter2", "PanelDSC", "DBImageDSC", "DBMemoDSC", "PanelSearch",
                                 "rgStart", "rgin", "SearchEdit", "Panel2", "Panel4", "BitBtnOk", "BitBtn2"})
            EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
        // The tree stays hidden without a folder set, and the search panel without a MainFilter
        // parameter.
        EXPECT_TRUE(form->PanelTree->isHidden());
        EXPECT_TRUE(form->PanelSearch->isHidden());
        form->BitBtnOk->click();
    });
    EXPECT_EQ(ShowDictionary(nullptr, catalogue.Items.get(), nullptr), 4);
    WhenModal([](QWidget *modal) { Frm(modal)->BitBtn2->click(); });
    EXPECT_EQ(ShowDictionary(nullptr, catalogue.Items.get(), nullptr), -1);
}

TEST_F(ZkDictTest, FoldersFilterTheRecordsUntilTheBoxIsTicked)
{
    TECXMLParser params;
    // PIDFilter names the item field that is compared with the ID of the chosen folder.
    params.Root()->NamedItem(QStringLiteral("PIDFilter"))->SetText(QStringLiteral("PID"));
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        // The box starts ticked, which means no folder filter: all six items are listed although a
        // folder set is given.
        EXPECT_TRUE(form->CheckBoxFA->isChecked());
        EXPECT_EQ(Names(form).size(), 6);
        // PID is hidden at first but can still be brought in by the user, unlike the picture
        // column.
        EXPECT_TRUE(form->cxGridDBTableView->ColumnCustomizable(QStringLiteral("PID")));
        EXPECT_FALSE(form->cxGridDBTableView->ColumnCustomizable(QStringLiteral("IMG")));
        QTreeWidget *tree = form->MasterTree;
        // Index 1 counts top-level folders, and folder 3 is nested, so this is folder 2. The
        // rectangle is reused for the later click, which works because the tree is not scrolled or
        // expanded in between.
        const QRect folder = tree->visualItemRect(tree->topLevelItem(1)); // "Отливы"
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, folder.center());
        // Choosing a folder unticks the box by itself and leaves the items whose PID is 2.
        EXPECT_FALSE(form->CheckBoxFA->isChecked());
        EXPECT_EQ(Names(form), (QStringList{QStringLiteral("Отлив оцинкованный 150"), QStringLiteral("Отлив коричневый 200")}));
        form->CheckBoxFA->click();
        EXPECT_EQ(Names(form).size(), 6);
        // Filtering that reacted just to a change of the current folder could miss this click.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, folder.center()); // the same folder again
        EXPECT_EQ(Names(form).size(), 2);
        form->BitBtn2->click();
    });
    EXPECT_EQ(ShowDictionary(catalogue.Folders.get(), catalogue.Items.get(), &params), -1);
    // The folder filter was active when the form closed, so this shows that closing takes it off
    // the caller's data set.
    EXPECT_EQ(catalogue.Items->RecordCount(), 6);
}

TEST_F(ZkDictTest, SearchBoxMatchesAnyListedFieldFromTheStartOrAnywhere)
{
    TECXMLParser params;
    // Each child of MainFilter names one searched field; a record stays when at least one of them
    // matches.
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New(QStringLiteral("F"))->SetText(QStringLiteral("NAME"));
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New(QStringLiteral("F"))->SetText(QStringLiteral("ARTICUL"));
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        EXPECT_FALSE(form->PanelSearch->isHidden());
        TypeText(form->SearchEdit, QStringLiteral("ab"));
        EXPECT_EQ(Names(form), (QStringList{QStringLiteral("Подоконник AB 250")})); // article ab-250, name "AB"
        form->SearchEdit->setText(QStringLiteral("200"));
        EXPECT_EQ(Names(form).size(), 2); // "Подоконник 200 мм" (PD-200), "Отлив коричневый 200" (OTB-200)
        // Switches from matching anywhere to matching the start. Items 1 and 5 contain "200", but
        // further along in the text.
        form->rgStart->click();
        EXPECT_EQ(Names(form), QStringList()); // no name or article starts with 200
        // These are Cyrillic letters, so the names "Отлив..." match in spite of the case, while
        // the Latin articles "OT-150" and "OTB-200" play no part.
        form->SearchEdit->setText(QStringLiteral("от"));
        EXPECT_EQ(Names(form).size(), 2);
        form->BitBtn2->click();
    });
    ShowDictionary(catalogue.Folders.get(), catalogue.Items.get(), &params);
}

// The search of one opening does not hide records in the next, whose box starts empty.
TEST_F(ZkDictTest, TheNextOpeningStartsWithoutTheLastSearch)
{
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New(QStringLiteral("F"))->SetText(QStringLiteral("NAME"));
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        TypeText(form->SearchEdit, QStringLiteral("отлив"));
        EXPECT_EQ(Names(form).size(), 2);
        // The form is closed with the search still in force, leaving two of six records shown.
        form->BitBtn2->click();
    });
    ShowDictionary(nullptr, catalogue.Items.get(), &params);
    // The second opening has a search box again and the third has no parameters at all; both must
    // list six records. The cast gives the two list elements one type, without which the loop's
    // list could not be deduced.
    for (TECXMLParser *next : {&params, static_cast<TECXMLParser *>(nullptr)}) {
        WhenModal([](QWidget *modal) {
            TzkDictFormF *form = Frm(modal);
            EXPECT_TRUE(form->SearchEdit->text().isEmpty());
            EXPECT_EQ(Names(form).size(), 6);
            form->BitBtn2->click();
        });
        ShowDictionary(nullptr, catalogue.Items.get(), next);
    }
}

TEST_F(ZkDictTest, MultiSelectFillsSelectedRows)
{
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("MultiSelect"))->SetAsBoolean(true);
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        // Rows 1, 3 and 4 count from zero and hold IDs 2, 4 and 5. The row clicked last becomes
        // current, hence the result 5.
        SelectRows(form, {1, 3, 4});
        form->BitBtnOk->click();
    });
    EXPECT_EQ(ShowDictionary(nullptr, catalogue.Items.get(), &params), 5);
    // The pointer is used again after the second opening, so the picker has to refill this element
    // and not replace it.
    TXMLItem *selected = params.Root()->NamedItem(QStringLiteral("SelectedRows"));
    ASSERT_EQ(selected->Count(), 3);
    EXPECT_EQ(selected->SubItems(0)->AsInteger(), 2);
    EXPECT_EQ(selected->SubItems(2)->AsInteger(), 5);

    catalogue.Items->Locate(QStringLiteral("ID"), 6);
    WhenModal([](QWidget *modal) {
        // With nothing selected, OK takes the current record, 6, as the selection. The count of 1
        // shows that the three earlier IDs were cleared and not added to.
        Frm(modal)->cxGridDBTableView->ClearSelectedRows();
        Frm(modal)->BitBtnOk->click();
    });
    EXPECT_EQ(ShowDictionary(nullptr, catalogue.Items.get(), &params), 6);
    ASSERT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->SubItems(0)->AsInteger(), 6);
}

TEST_F(ZkDictTest, DoubleClickRunsTheCallersHandlerAndDisablesOK)
{
    int runs = 0;
    DictionaryCallbacks callbacks;
    // The handler takes the place of picking: it runs once per double click, OK is disabled from
    // then on, and the form stays open until it is cancelled.
    callbacks.DblClick = [&] { ++runs; };
    WhenModal([&](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        QTableView *view = form->cxGridDBTableView->View();
        const QPoint cell = view->visualRect(view->model()->index(0, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(form->BitBtnOk->isEnabled());
        form->BitBtn2->click();
    });
    EXPECT_EQ(ShowDictionary(nullptr, catalogue.Items.get(), nullptr, callbacks), -1);
}

TEST_F(ZkDictTest, CallersPanelShowsOnTopAndColumnButtonsRunTheirHandlers)
{
    QWidget caller;
    // The panel belongs to the caller and starts hidden; the picker borrows it while it is open.
    auto *panel = new QWidget(&caller);
    panel->setObjectName(QStringLiteral("CallersFilter"));
    panel->hide();
    TECXMLParser params;
    // The path Columns / field / Property turns a column into one with a button. "Articul" matches
    // the field ARTICUL regardless of case, and the handler is registered under the same spelling
    // as the parameter.
    params.Root()->NamedItem(QStringLiteral("Columns"))->NamedItem(QStringLiteral("Articul"))
        ->NamedItem(QStringLiteral("Property"))->SetText(QStringLiteral("buttonedit"));
    QStringList clicks;
    DictionaryCallbacks callbacks;
    callbacks.TopFilterPanel = panel;
    callbacks.PropertyClick.insert(QStringLiteral("Articul"), [&] { clicks << QStringLiteral("Articul"); });
    WhenModal([&](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        EXPECT_EQ(panel->parentWidget(), form->PanelGrid);
        EXPECT_TRUE(panel->isVisible());
        QTableView *view = form->cxGridDBTableView->View();
        const int articul = form->cxGridDBTableView->Model()->ColumnOf(QStringLiteral("ARTICUL"));
        const QRect cell = view->visualRect(view->model()->index(0, articul));
        // The button sits at the right end of the cell, so 8 pixels from the right edge hits it,
        // while 8 pixels from the left edge lands on plain text.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 8, cell.center().y()));
        EXPECT_EQ(clicks, QStringList{QStringLiteral("Articul")});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
        EXPECT_EQ(clicks.size(), 1); // the cell itself is no button
        form->BitBtn2->click();
    });
    ShowDictionary(nullptr, catalogue.Items.get(), &params, callbacks);
    // The panel must return to its parent before the form is gone, because Qt destroys children
    // together with their parent.
    EXPECT_EQ(panel->parentWidget(), &caller);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(ZkDictTest, PositionAndLayoutAreKeptPerDataSet)
{
    // Position and column layout are kept under separate keys, both ending in the data set's name,
    // "kompl".
    const QString position = QStringLiteral("Software\\Qel\\zkDictFormP\\kompl");
    const QString layout = QStringLiteral("Software\\Qel\\zkDictForm\\kompl");
    // A stored layout naming a field the data set no longer has, and a position with a bad value.
    SaveStringsToRegistry(RegistryCurrentUser, layout,
                          {{QStringLiteral("W_OLDNAME"), QStringLiteral("90")}, {QStringLiteral("P_OLDNAME"), QStringLiteral("0")},
                           {QStringLiteral("W_NAME"), QStringLiteral("230")}});
    SaveStringsToRegistry(RegistryCurrentUser, position,
                          {{QStringLiteral("Left"), QStringLiteral("15")}, {QStringLiteral("Top"), QStringLiteral("25")},
                           {QStringLiteral("Width"), QStringLiteral("широко")}});
    WhenModal([](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        // Left and Top are applied even though Width can't be read.
        EXPECT_EQ(form->pos(), QPoint(15, 25));
        EXPECT_EQ(form->size(), QSize(854, 471)); // the width did not read: the designed size stays
        // A stored column without a matching field is ignored, so the grid reports no position for
        // it.
        EXPECT_EQ(form->cxGridDBTableView->ColumnPosition(QStringLiteral("OLDNAME")), -1);
        EXPECT_TRUE(form->cxGridDBTableView->ColumnVisible(QStringLiteral("NAME")));
        // Maximized just before closing, so that the state is written on the way out and read by
        // the next opening.
        form->setWindowState(Qt::WindowMaximized);
        form->BitBtn2->click();
    });
    ShowDictionary(nullptr, catalogue.Items.get(), nullptr);
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, position, QStringLiteral("WindowState")), QStringLiteral("1"));
    EXPECT_FALSE(LoadStringFromRegistry(RegistryCurrentUser, layout, QStringLiteral("W_NAME")).isEmpty());
    bool maximized = false;
    WhenModal([&](QWidget *modal) {
        // Copied to a local inside the handler, because the form exists only while the call is
        // running.
        maximized = modal->windowState() & Qt::WindowMaximized;
        Frm(modal)->BitBtn2->click();
    });
    ShowDictionary(nullptr, catalogue.Items.get(), nullptr);
    EXPECT_TRUE(maximized);
}

// The picker at its designed size over the catalogue, for a person to look at.
TEST_F(ZkDictTest, Screenshot)
{
    // Turns on the search box, the folder filter and both description fields together, so that the
    // picture shows every panel of the form.
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New(QStringLiteral("F"))->SetText(QStringLiteral("NAME"));
    params.Root()->NamedItem(QStringLiteral("PIDFilter"))->SetText(QStringLiteral("PID"));
    params.Root()->NamedItem(QStringLiteral("DSC_IMG"))->SetText(QStringLiteral("IMG"));
    params.Root()->NamedItem(QStringLiteral("DSC_TEXT"))->SetText(QStringLiteral("TEXTDSC"));
    catalogue.Items->Locate(QStringLiteral("ID"), 2);
    QImage shot;
    WhenModal([&](QWidget *modal) {
        TzkDictFormF *form = Frm(modal);
        // Opens folder 1 so that the nested folder 3 can be seen.
        form->MasterTree->expandItem(form->MasterTree->topLevelItem(0));
        // Lets pending layout and paint events run before the form is captured.
        QTest::qWait(50);
        EXPECT_FALSE(form->PanelDSC->isHidden());
        shot = form->grab().toImage();
        form->BitBtn2->click();
    });
    ShowDictionary(catalogue.Folders.get(), catalogue.Items.get(), &params);
    // An image that was never filled has size 0 by 0 and stops the test here. The equality needs a
    // device pixel ratio of 1, as grab() scales its result by that ratio.
    ASSERT_EQ(shot.size(), QSize(854, 471));
    // Saving an image does not create missing directories, so the path is made first.
    QDir().mkpath(QStringLiteral(BRELMOX_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(BRELMOX_SCREENSHOT_DIR "/zk_dict_form.png")));
}

} // namespace

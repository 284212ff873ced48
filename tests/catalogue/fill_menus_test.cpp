// The catalogue window's fill menus, price commands and small services on
// embedded databases, driven by objectName and keys.
#include "config_window_support.h"

#include "catalogue/kuparams_buffer.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Answers the input boxes of the fill commands from a queue. A test fills Answers before the
// command runs; each box takes the first entry, and its suggestion goes to Asked. An empty queue
// means Cancel, so a box that a test did not plan for is dismissed instead of waiting for a user.
class FillMenusTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        // The handler in force is kept and put back in TearDown, because this one captures the
        // fixture and must not be called once that is gone.
        FPreviousInput = SetInputQueryHandler([this](const QString &, const QString &, QString &Value) {
            Asked << Value;
            if (Answers.isEmpty())
                return false;
            Value = Answers.takeFirst();
            return true;
        });
    }
    void TearDown() override
    {
        SetInputQueryHandler(FPreviousInput);
        ConfigWindowTest::TearDown();
    }

    // Extra continues the column list and so starts with a comma, and Values needs one entry per
    // column it names. With ", sp1" and one value the statement ends in "mat_name, sp1) values (?,
    // 0, ?, ?)"; with neither it ends in "mat_name) values (?, 0, ?)".
    void AddObject(int ID, const QString &Name, const QString &Extra = QString(), const QVariantList &Values = {})
    {
        Exec(dbCatalogue,
             QStringLiteral("insert into goods (id, pid, mat_name") + Extra + QStringLiteral(") values (?, 0, ?") +
                 QString(QStringLiteral(", ?")).repeated(int(Values.size())) + u')',
             QVariantList{ID, Name} + Values);
    }

    // Opens the window with every object listed.
    TConfigF &OpenAll()
    {
        Open();
        window->FilterCheckBox->setChecked(true);
        return *window;
    }

    // Replaces the selection: Locate moves the data set to each row, whose bookmark is then added,
    // so the cursor ends on the last id given. A missing id stops this helper but not the test,
    // and the ids before it stay selected.
    void Select(TvDBGrid &Grid, DataSet &Data, const QList<int> &IDs)
    {
        Grid.ClearSelectedRows();
        for (const int id : IDs) {
            ASSERT_TRUE(Data.Locate(QStringLiteral("ID"), id)) << id;
            Grid.SelectBookmark(Data.GetBookmark(), true);
        }
    }

    // Dereferences the lookup unchecked, so Name must be the object name of a grid in a window
    // that is already open.
    TvDBGrid &Grid(const char *Name) { return *window->findChild<TvDBGrid *>(QString::fromLatin1(Name)); }

    // A failed ASSERT_NE returns from Click alone, so the test goes on and its later expectations
    // may fail too; the item's name in the first message tells the cause.
    void Click(const char *Item)
    {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(Item));
        ASSERT_NE(action, nullptr) << Item;
        action->trigger();
    }

    QVariant Goods(int ID, const char *Field)
    {
        return Stored(QStringLiteral("select ") + QString::fromLatin1(Field) + QStringLiteral(" from goods where id = ?"),
                      {ID});
    }

    QStringList Asked;
    QStringList Answers;

private:
    InputQueryHandler FPreviousInput;
};

} // namespace

TEST_F(FillMenusTest, F3RepeatsTheLastItemOnTheRowsThenSelected)
{
    for (int id : {1, 2, 3})
        AddObject(id, QStringLiteral("P%1").arg(id));
    OpenAll();
    // Keys reach the window's shortcuts while it is the active one.
    window->show();
    QApplication::setActiveWindow(window.get());
    DataSet &goods = Data("ds_goods");
    // Nothing to repeat yet.
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_TRUE(Asked.isEmpty());

    Select(*window->VDBGrid1, goods, {1, 2});
    Answers << QStringLiteral("2.5");
    Click("FillMAT_WEIGHT");
    EXPECT_EQ(Goods(1, "mat_weight").toDouble(), 2.5);
    EXPECT_EQ(Goods(2, "mat_weight").toDouble(), 2.5);
    EXPECT_TRUE(Goods(3, "mat_weight").isNull());
    EXPECT_EQ(window->LastMenuItem->shortcut(), QKeySequence(Qt::Key_F3));
    // The fill has to keep the selection, so that another item can be applied to the same rows.
    EXPECT_EQ(window->VDBGrid1->SelectedRows().size(), 2);
    EXPECT_TRUE(Messages.contains(QStringLiteral("Операция выполнена")));

    Select(*window->VDBGrid1, goods, {3});
    Answers << QStringLiteral("4");
    // The progress window had the focus for a while.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_F3);
    // F3 repeats the item and not its value: a second box opens and takes 4. The row selected by
    // then receives it, while object 1 keeps its 2.5.
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(Goods(3, "mat_weight").toDouble(), 4);
    EXPECT_EQ(Goods(1, "mat_weight").toDouble(), 2.5);
    EXPECT_GT(window->WriteCount(), 0);
}

TEST_F(FillMenusTest, ValueTemplatesAndListAnswersWriteEverySelectedObject)
{
    AddObject(1, QStringLiteral("Рама"), QStringLiteral(", sp1"), {QStringLiteral("1,2")});
    AddObject(2, QStringLiteral("Створка"));
    OpenAll();
    Select(*window->VDBGrid1, Data("ds_goods"), {1, 2});
    window->FillMenuPopup();
    // The bracketed field is filled in row by row, so one template gives a different text for each
    // of the two objects.
    window->SetGoodValue(QStringLiteral("SP2"), QStringLiteral("[MAT_NAME] new"));
    EXPECT_EQ(Goods(1, "sp2").toString(), QStringLiteral("Рама new"));
    EXPECT_EQ(Goods(2, "sp2").toString(), QStringLiteral("Створка new"));

    Answers << QStringLiteral("3");
    // One answer extends the comma-separated list of both objects: 1,2 becomes 1,2,3, and the
    // empty field becomes 3 without a leading comma.
    window->EnterAndAddGoodValue(QStringLiteral("SP1"));
    EXPECT_EQ(Goods(1, "sp1").toString(), QStringLiteral("1,2,3"));
    EXPECT_EQ(Goods(2, "sp1").toString(), QStringLiteral("3"));

    // Three lines, no leading break; Cancel at any line writes nothing.
    Answers << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c");
    // Three boxes serve both selected objects together. If the lines were asked per object, the
    // second object would find the queue empty and be cancelled.
    window->EnterAndSetMultiGoodValue(3, QStringLiteral("OfferRem"));
    EXPECT_EQ(Goods(2, "offerrem").toString(), QStringLiteral("a\r\nb\r\nc"));
    // The queue is empty after x, so the second box is cancelled and the text of the earlier call
    // has to stay whole.
    Answers << QStringLiteral("x");
    window->EnterAndSetMultiGoodValue(3, QStringLiteral("OfferRem"));
    EXPECT_EQ(Goods(2, "offerrem").toString(), QStringLiteral("a\r\nb\r\nc"));
}

TEST_F(FillMenusTest, ArticlesFromNamesAndABadNumberOfBlanks)
{
    AddObject(1, QStringLiteral("Профиль рамы KBE 58"));
    AddObject(2, QStringLiteral("Рама"));
    OpenAll();
    Select(*window->VDBGrid1, Data("ds_goods"), {1, 2});
    Answers << QStringLiteral("два");
    Click("N79");
    EXPECT_TRUE(Messages.value(0).contains(QStringLiteral("два"))) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(Goods(1, "articul").isNull());
    EXPECT_TRUE(window->VDBGrid1->isEnabled());

    // The number counts words from the right: with 2, "Профиль рамы KBE 58" gives "KBE 58". A name
    // with fewer words, such as "Рама", is taken whole.
    Answers << QStringLiteral("2");
    Click("N79");
    EXPECT_EQ(Goods(1, "articul").toString(), QStringLiteral("KBE 58"));
    EXPECT_EQ(Goods(2, "articul").toString(), QStringLiteral("Рама"));
    EXPECT_EQ(window->VDBGrid1->SelectedRows().size(), 2);
}

TEST_F(FillMenusTest, DiscountGroupItemsWriteTheirCodes)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name) values (1, 0, 'Подоконник')"));
    Open();
    window->FilterCheckBoxK->setChecked(true);
    DataSet &kompl = Data("ds_kompl");
    Select(*window->VDBGridKompl, kompl, {1});
    const auto demont = [this] { return Stored(QStringLiteral("select demont from kompl where id = 1")).toInt(); };
    // The items write to the same row in turn and their codes differ, so an item that writes
    // nothing is caught by the code the previous one left.
    for (const auto &[item, code] : {std::pair{"KR0", -3}, std::pair{"KR1", -1}, std::pair{"KR3", -2},
                                     std::pair{"KR4", -5}, std::pair{"KR9", -10}}) {
        Click(item);
        EXPECT_EQ(demont(), code) << item;
    }
}

TEST_F(FillMenusTest, TheObjectTypeMenuSetsTheGroup)
{
    AddObject(1, QStringLiteral("Пленка"));
    OpenAll();
    Select(*window->VDBGrid1, Data("ds_goods"), {1});
    Click("RMI6_2");
    EXPECT_EQ(Goods(1, "zgroup").toInt(), 2);
    // The row is not selected again, so this click also relies on the selection having outlived
    // the first one.
    Click("RMI6_6");
    EXPECT_EQ(Goods(1, "zgroup").toInt(), 6);
}

TEST_F(FillMenusTest, GlassUnitsGetTheirContentAndTheirThickness)
{
    // The or_id ties this glass unit to object 10, whose links are its content. A w of 0 counts as
    // not set, while the 30 of the next row counts as set.
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, pid, name, w, or_id) values (1, '', '4-16-4', 0, 10)"));
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, pid, name, w) values (2, '', '4-10-4', 30)"));
    AddObject(10, QStringLiteral("4-16-4"));
    AddObject(11, QStringLiteral("Стекло 4"));
    AddObject(12, QStringLiteral("Рамка 16"));
    AddObject(13, QStringLiteral("Пакет"));
    AddObject(14, QStringLiteral("Герметик"));
    AddObject(15, QStringLiteral("Стекло 5"));
    // Old content of object 10: "Пакет" and "Герметик" are to stay, while "Стекло 5" has to give
    // way, since the name 4-16-4 calls for "Стекло 4" twice and "Рамка 16" once.
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype) values (1, 10, 13, 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype) values (2, 10, 14, 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype) values (3, 10, 15, 0)"));
    OpenAll();
    DataSet &panes = Data("ds_panetypes");
    Select(Grid("VDBGridPanes"), panes, {1});
    Click("FillDetailsA");
    QStringList members = Stored(QStringLiteral("select list(g.mat_name, ',') from links l join goods g on "
                                                "g.id = l.g_id where l.g_pid = 10"))
                              .toString()
                              .split(u',');
    // LIST without a sorted source promises no order, so the names are sorted before they are
    // compared.
    members.sort();
    // The glass and frames of the old content go, the rest stays, the unit's own come in.
    EXPECT_EQ(members, (QStringList{QStringLiteral("Герметик"), QStringLiteral("Пакет"), QStringLiteral("Рамка 16"),
                                    QStringLiteral("Стекло 4"), QStringLiteral("Стекло 4")}));

    // Shift and a double click on the bar: the unset thickness from the name, the set one kept.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    QWidget *bar = window->findChild<QWidget *>(QStringLiteral("Panel22"));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QApplication::sendEvent(bar, &click);
    // The unset thickness becomes 4 + 16 + 4 = 24. The name of the second unit adds up to 18, so
    // its 30 shows that a set value is not recalculated.
    EXPECT_EQ(Stored(QStringLiteral("select w from panetypes where id = 1")).toInt(), 24);
    EXPECT_EQ(Stored(QStringLiteral("select w from panetypes where id = 2")).toInt(), 30);
}

TEST_F(FillMenusTest, TheUniversalParameterBufferPastesAsOftenAsAsked)
{
    OpenAll();
    DataSet params;
    params.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    params.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    params.FieldDefs().Add(QStringLiteral("ZTYPE"), FieldType::Integer);
    params.CreateDataSet();
    for (const auto &[id, name] : {std::pair{1, "Ширина"}, std::pair{2, "Цвет"}, std::pair{3, "Глубина"}}) {
        params.Append();
        params.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        params.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
        params.FieldByName(QStringLiteral("ZTYPE"))->SetAsInteger(id * 10);
        params.Post();
    }
    TvDBGrid grid;
    DataSource source;
    source.SetDataSet(&params);
    grid.SetDataSource(&source);
    grid.SetMultiSelect(true);
    // Selected in reverse, so that the pasted rows can tell the order of the grid from the order
    // of selection.
    Select(grid, params, {3, 1});
    window->CopyKUParamsToBuf(params, grid);
    EXPECT_EQ(Messages.last(), QStringLiteral("Выделенные строки скопированы в буфер."));
    // A value that does not convert is left out of the pasted row.
    KUParamsBuffer().Root()->SubItems(0)->NamedItem(QStringLiteral("ZTYPE"))->SetText(QStringLiteral("x"));
    window->PasteKUParamsFromBuf(params);
    window->PasteKUParamsFromBuf(params);
    // 3 rows and two pastes of 2 make 7. A wrong count ends the test here, because the loop below
    // starts at record 4 and relies on the pasted rows lying at the end.
    ASSERT_EQ(params.RecordCount(), 7);
    QStringList pasted;
    for (params.SetRecNo(4); !params.Eof(); params.Next())
        pasted << params.FieldByName(QStringLiteral("NAME"))->AsString() + u'/' +
                      params.FieldByName(QStringLiteral("ZTYPE"))->AsString();
    // Rows go in the grid's order.
    EXPECT_EQ(pasted, (QStringList{QStringLiteral("Ширина/"), QStringLiteral("Глубина/30"), QStringLiteral("Ширина/"),
                                   QStringLiteral("Глубина/30")}));
    EXPECT_EQ(Messages.count(QStringLiteral("Вставить строки из буфера?")), 2);
}

TEST_F(FillMenusTest, ArticlesDifferingInCaseAreDuplicates)
{
    AddObject(1, QStringLiteral("A"), QStringLiteral(", articul"), {QStringLiteral("kbe-58")});
    AddObject(2, QStringLiteral("B"), QStringLiteral(", articul"), {QStringLiteral("KBE-58")});
    // This pair differs in case alone as well, yet the expected log has no line for it. The pair
    // kbe-58 and KBE-58 gives one line, not one per object.
    AddObject(3, QStringLiteral("C"), QStringLiteral(", articul"), {QStringLiteral("xxx")});
    AddObject(4, QStringLiteral("D"), QStringLiteral(", articul"), {QStringLiteral("XXX")});
    AddObject(5, QStringLiteral("E"), QStringLiteral(", articul"), {QStringLiteral("R60")});
    OpenAll();
    Click("CheckDA");
    EXPECT_EQ(window->Memo1->toPlainText(),
              QStringLiteral("Поиск дублей артикулов.\nДубль артикула: \"KBE-58\" !\n\nОперация выполнена."));
}

TEST_F(FillMenusTest, TheLinkTreeEndsOnObjectsThatContainEachOther)
{
    AddObject(1, QStringLiteral("A"), QStringLiteral(", params"), {QStringLiteral("Длина")});
    AddObject(2, QStringLiteral("B"));
    AddObject(3, QStringLiteral("C"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params, confexpr) values (1, 1, 2, 0, 'L=1', '[Q]>1')"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params) values (2, 2, 1, 0, '')"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, confexpr) values (3, 1, 3, 1, '1=1')"));
    RegisterObjectEditor();
    OpenAll();
    QString shown;
    // The handler keeps the tree as XML text. It refers to the local variable shown, so the guard
    // below removes it however the test ends, and does so before shown is destroyed.
    TECXMLParser::SetShowHandler([&shown](TECXMLParser &Tree) { shown = QString::fromUtf8(Tree.SaveToBytes()); });
    const auto reset = qScopeGuard([] { TECXMLParser::SetShowHandler({}); });
    Select(*window->VDBGrid1, Data("ds_goods"), {1});
    Trigger("TreeA");
    // A holds B (which holds A again, not expanded) and is substituted by C, a leaf.
    EXPECT_TRUE(shown.contains(QStringLiteral("<B>L=1 // [[Q]&gt;1]")) || shown.contains(QStringLiteral("<B>L=1 // [[Q]>1]")))
        << shown.toStdString();
    // Closing tags begin with </ and do not match, so this counts openings: the root and the A
    // inside B. Expanding that inner A would lead to B again and so on without end.
    EXPECT_EQ(shown.count(QStringLiteral("<A")), 2) << shown.toStdString();
    // A link with a condition but no parameters shows the condition alone, without the // that
    // separates the two on B.
    EXPECT_TRUE(shown.contains(QStringLiteral("<C>[1=1]</C>"))) << shown.toStdString();
}

TEST_F(FillMenusTest, TheOrderNumeratorTakesOnlyAWholeNumber)
{
    Exec(dbOrders, QStringLiteral("set generator offersno_id to 17"));
    OpenAll();
    auto *numerator = window->findChild<QPushButton *>(QStringLiteral("Button1"));
    // A step of 0 reads the generator without drawing a number, so looking at it does not disturb
    // the values being compared.
    const auto stored = [this] {
        return Committed(dbOrders, QStringLiteral("select gen_id(offersno_id, 0) from rdb$database")).toLongLong();
    };
    const qint64 before = stored();
    Answers << QStringLiteral("12a");
    numerator->click();
    EXPECT_EQ(before, 17);
    EXPECT_EQ(Asked.value(0), QStringLiteral("17"));
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("12a"))) << Messages.join(u'|').toStdString();
    EXPECT_EQ(stored(), before);
    Answers << QStringLiteral("4711");
    numerator->click();
    EXPECT_EQ(stored(), 4711);
    EXPECT_TRUE(numerator->text().endsWith(QStringLiteral("4711"))) << numerator->text().toStdString();
}

TEST_F(FillMenusTest, ADeletedDealerClientLeavesTheListInMemoryOnly)
{
    OpenAll();
    DataSet &clients = Data("ds_baseclients");
    clients.Append();
    clients.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    clients.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дилер"));
    clients.Post();
    window->DeleteRecord(*window->Source(QStringLiteral("ds_baseclients")));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Удалить \"Дилер\" из базы?")});
    EXPECT_TRUE(clients.IsEmpty());
}

TEST_F(FillMenusTest, SelectAllAndTheSubstitutionIDsOfGlassUnits)
{
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, pid, name, w) values (1, '', '4-16-4', 24)"));
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, pid, name, w) values (2, '', '6-12-4-12-6', 40)"));
    OpenAll();
    Trigger("PanesSelectAllA");
    EXPECT_EQ(Grid("VDBGridPanes").SelectedRows().size(), 2);
    Click("ID1");
    EXPECT_EQ(Messages.value(0), QStringLiteral("Заполнить ID для замены стеклопакетов?"));
    // Every second number, the frame between two panes, drops out: 4-16-4 becomes 4-4 and
    // 6-12-4-12-6 becomes 6-4-6.
    EXPECT_EQ(Stored(QStringLiteral("select ex_id from panetypes where id = 1")).toString(), QStringLiteral("4-4"));
    EXPECT_EQ(Stored(QStringLiteral("select ex_id from panetypes where id = 2")).toString(), QStringLiteral("6-4-6"));
}

TEST_F(FillMenusTest, EveryFillItemNamesAFieldOfItsList)
{
    OpenAll();
    // A lambda cannot refer to itself by name in its own initializer when declared with auto, so
    // it is handed in as Self to descend into submenus. The return type is written out because the
    // recursive call needs it before it could be deduced.
    const auto check = [this](QMenu *Menu, const char *Source, const auto &Self) -> void {
        for (QAction *action : Menu->actions()) {
            if (action->menu()) {
                Self(action->menu(), Source, Self);
                continue;
            }
            const QString field = action->property("Field").toString();
            // An item without a Field property gives an empty string and is passed over. For the
            // others EXPECT_NE lets the walk go on, so one run reports all the wrong names.
            if (!field.isEmpty()) {
                EXPECT_NE(Data(Source).FindField(field), nullptr) << Source << ": " << field.toStdString();
            }
        }
    };
    check(window->FillMenu, "ds_goods", check);
    check(window->FillMenuKompl, "ds_kompl", check);
    check(window->FillMenuPanes, "ds_panetypes", check);
    check(window->FillMenuLamTypes, "ds_lamtypes", check);
}

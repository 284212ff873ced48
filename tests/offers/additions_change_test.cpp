/*
 * Checks changing the additions of several order positions at once, against a real test database.
 * AdditionsChange first creates its lists, then fills changekompl from the positions of the
 * selected orders; a test edits or marks those rows, or adds rows to addkompl, and WriteBack puts
 * the result into the stored models. RestoreCurrent then returns to the order and position that
 * were current. The hooks set by the fixture supply the selected rows and replace the loading of a
 * construction, so the tests can count loads and read the models back from the database.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/additions_change.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// Order 1 with position 11: additions 1 "Отлив" and 2 "Сетка", one pane
// with two glazing bars of "Раскладка"; order 2 with position 12, which has
// neither. The session's loader is played by a stand-in that lists the
// stored model's additions in curkompl.
class AdditionsChangeTest : public DMTest {
protected:
    // The orders and positions are inserted before Start and the filter is applied before offers
    // is reopened. The bookmarks are taken last, since they have to belong to the data set as it
    // is now open.
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (1, 0, 10)"));
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (2, 0, 20)"));
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, model) values (?, ?, 'K1', ?)");
        Exec(Orders, position, {11, 1, Model(true)});
        Exec(Orders, position, {12, 2, Model(false)});
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        // The order of the bookmarks is the order of work: position 11 is handled before position
        // 12, which the test with the lock relies on.
        for (const int id : {1, 2}) {
            EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            rows << dm->offers->GetBookmark();
        }
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        OffersHooks().LoadConstructionFromBase = [this](bool) { ListStoredAdditions(); };
    }
    void TearDown() override
    {
        // The loader hook holds a pointer to this fixture, so it is removed before the base class
        // takes the data module down.
        OffersHooks() = {};
        DMTest::TearDown();
    }

    // Builds the stored form of a model. With Full false, only the empty path down to XMLConstruct
    // exists, so the code under test also meets a position without additions, panes or bars.
    static QByteArray Model(bool Full)
    {
        TECXMLParser model;
        TXMLItem *root = model.Root();
        root->SetName(QStringLiteral("BrelmoxModelFile"));
        TXMLItem *construct = root->NamedItem(QStringLiteral("ImgParam"))
                                  ->NamedItem(QStringLiteral("ModelParam"))
                                  ->NamedItem(QStringLiteral("XMLConstruct"));
        if (Full) {
            const QStringList names = {QStringLiteral("Отлив"), QStringLiteral("Сетка")};
            for (int n = 0; n < names.size(); ++n) {
                TXMLItem *addition = root->NamedItem(QStringLiteral("KOMPL"))->New(QStringLiteral("R") + QString::number(n + 1));
                addition->NamedItem(QStringLiteral("NO"))->SetAsInteger(n + 1);
                addition->NamedItem(QStringLiteral("NAME"))->SetText(names[n]);
            }
            TXMLItem *panes = construct->NamedItem(QStringLiteral("6"));
            panes->NamedItem(QStringLiteral("Conturs"))->New()->SetText(QStringLiteral("pane"));
            // Both bars have number 7 and therefore the same name under PParams/C7, so they must
            // show up as a single row in the list.
            for (int i = 0; i < 2; ++i)
                panes->NamedItem(QStringLiteral("Lines"))->New()->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(7);
            construct->NamedItem(QStringLiteral("PParams"))->NamedItem(QStringLiteral("C7"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Раскладка"));
        }
        return model.SaveToBytesCompressed(0, 0, 0);
    }
    // Reads the model of whichever record is current in constructions, so the caller must have
    // moved there first. The list is emptied before it is filled, or additions of the previous
    // position would be counted for this one.
    void ListStoredAdditions()
    {
        ++loads;
        // Both flags together mean that closing the construction stores it. Plain listing must
        // leave this counter at 0.
        if (Recalc().SilentRecalc && Recalc().ConstructionChanged)
            ++saving;
        TECXMLParser model;
        ReadModelDocument(dm->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
        DataSet &additions = *dm->curkompl;
        EmptyClientDataSet(additions);
        TXMLItem *kompl = model.Root()->NamedItem(QStringLiteral("KOMPL"));
        for (int i = 0; i < kompl->Count(); ++i) {
            AppendRecord(additions, [&] {
                additions.FieldByName(QStringLiteral("NO"))->SetAsInteger(kompl->SubItems(i)->NamedItem(QStringLiteral("NO"))->AsInteger());
                additions.FieldByName(QStringLiteral("NAME"))->SetAsString(kompl->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text());
            });
        }
    }
    // The returned root belongs to Model, so the caller's parser has to live as long as the
    // pointer is used. The bytes are read as committed data, which shows what was really stored
    // and not what is still pending.
    TXMLItem *Stored(TECXMLParser &Model, int PositionID)
    {
        ReadModelDocument(Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {PositionID}).toByteArray(),
                          Model);
        return Model.Root();
    }
    void Mark(int No, const char *Field, const QVariant &Value)
    {
        DataSet &list = *dm->changekompl;
        // ASSERT_TRUE leaves only this helper, so a missing row is reported as a failure but the
        // calling test carries on.
        ASSERT_TRUE(list.Locate(QStringLiteral("NO"), No));
        list.Edit();
        list.FieldByName(QLatin1String(Field))->SetValue(Value);
        list.Post();
    }

    QList<quint64> rows;
    int loads = 0;
    int saving = 0; // loads whose closing saves the position
};

// Additions keep their own numbers, while the glazing bars of a position appear as one extra row
// numbered -1.
TEST_F(AdditionsChangeTest, TheListHoldsEveryAdditionAndTheGlazingBarsOfAPosition)
{
    AdditionsChange change(*dm);
    change.CreateLists();
    change.ListSelected();
    DataSet &list = *dm->changekompl;
    QStringList listed;
    for (list.First(); !list.Eof(); list.Next())
        listed << list.FieldByName(QStringLiteral("CID"))->AsString() + u':' + list.FieldByName(QStringLiteral("NO"))->AsString() +
                      u':' + list.FieldByName(QStringLiteral("NAME"))->AsString();
    // position 12 has neither additions nor glazing bars
    EXPECT_EQ(listed, (QStringList{QStringLiteral("11:1:Отлив"), QStringLiteral("11:2:Сетка"), QStringLiteral("11:-1:Раскладка")}));
    // Each of the two selected orders has one position and each is loaded once, including the one
    // that yields no rows.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(saving, 0);
}

TEST_F(AdditionsChangeTest, ThePlanIsWrittenIntoThePositionsItChanges)
{
    AdditionsChange change(*dm);
    // OID and CID name the place that RestoreCurrent goes back to, so they are set before the
    // lists are filled and the current records move.
    change.OID = 1;
    change.CID = 11;
    change.CreateLists();
    change.ListSelected();
    // edited and marked for deletion: replaced
    Mark(1, "NAME", QStringLiteral("Отлив 200"));
    Mark(1, "CH", 1);
    Mark(1, "OK", 1);
    // Row 2 is marked without an edit, so its addition is dropped. Row -1, marked next, does the
    // same for the glazing bars.
    Mark(2, "OK", 1);
    Mark(-1, "OK", 1);
    // The new addition is aimed at position 12, which had no rows in the list, so WriteBack has to
    // visit positions from both lists.
    DataSet &adds = *dm->addkompl;
    AppendRecord(adds, [&] {
        adds.FieldByName(QStringLiteral("NO"))->SetAsInteger(1);
        adds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Подоконник"));
        adds.FieldByName(QStringLiteral("OID"))->SetAsInteger(2);
        adds.FieldByName(QStringLiteral("CID"))->SetAsInteger(12);
        adds.FieldByName(QStringLiteral("OK"))->SetAsInteger(1);
    });
    // Listing has already raised this counter. It is reset so that the check below covers the
    // write-back alone.
    loads = 0;
    change.WriteBack();
    change.RestoreCurrent();

    TECXMLParser first;
    TXMLItem *root = Stored(first, 11);
    TXMLItem *kompl = root->NamedItem(QStringLiteral("KOMPL"));
    // Of the two additions one was replaced and one removed, which leaves exactly one, with the
    // new name.
    ASSERT_EQ(kompl->Count(), 1);
    EXPECT_EQ(kompl->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("Отлив 200"));
    TXMLItem *panes = root->NamedItem(QStringLiteral("ImgParam"))
                          ->NamedItem(QStringLiteral("ModelParam"))
                          ->NamedItem(QStringLiteral("XMLConstruct"))
                          ->NamedItem(QStringLiteral("6"));
    EXPECT_EQ(panes->NamedItem(QStringLiteral("Lines"))->Count(), 0);
    // Only the lines of level 6 go; the pane contour beside them must survive.
    EXPECT_EQ(panes->NamedItem(QStringLiteral("Conturs"))->Count(), 1);
    TECXMLParser second;
    kompl = Stored(second, 12)->NamedItem(QStringLiteral("KOMPL"));
    ASSERT_EQ(kompl->Count(), 1);
    EXPECT_EQ(kompl->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("Подоконник"));
    // each changed position is loaded again to be recalculated and saved
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(saving, 2);
    // The write-back ends on another position, so this holds only because RestoreCurrent moved
    // both data sets back.
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 11);
}

TEST_F(AdditionsChangeTest, APositionLockedByAnotherUserStopsTheWriteBackAfterThoseBefore)
{
    AdditionsChange change(*dm);
    change.OID = 1;
    change.CID = 11;
    change.CreateLists();
    change.ListSelected();
    DataSet &adds = *dm->addkompl;
    // Both positions get the same new addition, so the only difference between them is the lock on
    // the second.
    for (const auto &[order, position] : {std::pair{1, 11}, std::pair{2, 12}}) {
        AppendRecord(adds, [&] {
            adds.FieldByName(QStringLiteral("NO"))->SetAsInteger(3);
            adds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Подоконник"));
            adds.FieldByName(QStringLiteral("OID"))->SetAsInteger(order);
            adds.FieldByName(QStringLiteral("CID"))->SetAsInteger(position);
            adds.FieldByName(QStringLiteral("OK"))->SetAsInteger(1);
        });
    }
    {
        // Another connection holds a change to position 12 until the end of this block, so the
        // write to that record fails while the one to position 11 can go through.
        OtherUserLock lock(folder.Path(Orders), QStringLiteral("update constructions set pos = 'K9' where id = ?"), {12});
        try {
            change.WriteBack();
            ADD_FAILURE() << "the locked position was written";
        } catch (const Exception &error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
        // Called after the error as well, because WriteBack has stopped halfway and has not
        // returned to the starting position.
        change.RestoreCurrent();
    }
    // The names are copied into a list of strings before the parser goes out of scope, so nothing
    // returned points into the model.
    const auto names = [this](int PositionID) {
        TECXMLParser model;
        TXMLItem *kompl = Stored(model, PositionID)->NamedItem(QStringLiteral("KOMPL"));
        QStringList listed;
        for (int i = 0; i < kompl->Count(); ++i)
            listed << kompl->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
        return listed;
    };
    // the position before the locked one is written, the locked one not
    EXPECT_EQ(names(11), (QStringList{QStringLiteral("Отлив"), QStringLiteral("Сетка"), QStringLiteral("Подоконник")}));
    // Position 12 keeps its empty model. There is no rollback over the whole run: what was stored
    // for position 11 before the error stays.
    EXPECT_TRUE(names(12).isEmpty());
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 11);
}

} // namespace

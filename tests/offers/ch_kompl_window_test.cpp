// "{Изменить дополнения в заказе}" from the orders window: the dialog lists
// the additions of the selected orders, takes a new addition as the
// calculation panel posts it, and writes the plan back on OK.

#include "offers_window_support.h"

#include "calc/model_file/model_reader.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/ui/ch_kompl_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/ui/db_grid.h"

#include "common/widget_support.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Order 1 holds position 11, 1200 wide with openings of 500 and 700, the
// additions "Отлив" and "Сетка"; order 2 holds position 21, 1200 wide with
// one opening. The catalogue has the linear addition 501 and the addition
// 502 of a kind still in the making. The session's loader is played by a
// stand-in that lists the stored model's additions in curkompl.
class ChKomplWindowTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, model) values (?, ?, 'K1', ?)");
        // The frame runs from 100 to 1300, so 1200 wide; 100 to 600 and 600 to 1300 give the
        // openings of 500 and 700.
        Exec(Orders, position, {11, 1, Model({{100, 600}, {600, 1300}}, true)});
        Exec(Orders, position, {21, 2, Model({{100, 1300}}, false)});
        const QString addition = QStringLiteral("insert into kompl (id, name, tip) values (?, ?, ?)");
        Exec(Catalogue, addition, {501, QStringLiteral("Подоконник"), 1});
        Exec(Catalogue, addition, {502, QStringLiteral("Маркиза"), 10});
        // The catalogue rows were inserted behind the data set's back, so it is opened anew to
        // read them.
        dm->kompl->Close();
        dm->kompl->Open();
        OffersHooks().LoadConstructionFromBase = [this](bool) { ListStoredAdditions(); };
        Window().PageControl1->setCurrentWidget(Window().OTab);
        Window().cxGridOffers->ClearSelectedRows();
        // Selecting needs a bookmark, and a bookmark needs the row to be current, so the loop ends
        // on order 2. The Locate after it makes order 1 current again, which the first test
        // expects to find restored after the command.
        for (const int id : {1, 2}) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            Window().cxGridOffers->SelectBookmark(dm->offers->GetBookmark(), true);
        }
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    }

    // Builds a stored model holding only what the command needs: the frame's horizontal extent,
    // one contour for each opening and, on request, two additions. The result is compressed, as it
    // is kept in the MODEL field.
    static QByteArray Model(const QList<std::pair<double, double>> &Openings, bool Additions)
    {
        TECXMLParser model;
        TXMLItem *root = model.Root();
        root->SetName(QStringLiteral("BrelmoxModelFile"));
        TXMLItem *construct = root->NamedItem(QStringLiteral("ImgParam"))
                                  ->NamedItem(QStringLiteral("ModelParam"))
                                  ->NamedItem(QStringLiteral("XMLConstruct"));
        TXMLItem *frame = construct->NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("PARAMS"));
        frame->NamedItem(QStringLiteral("XMIN"))->SetAsFloat(100);
        frame->NamedItem(QStringLiteral("XMAX"))->SetAsFloat(1300);
        for (const auto &[x1, x2] : Openings) {
            TXMLItem *contur = construct->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("Conturs"))->New();
            // The four corners go round the rectangle in order. The height of 100 is the same for
            // all openings, so only their widths differ.
            for (const auto &[x, y] : {std::pair{x1, 0.0}, {x2, 0.0}, {x2, 100.0}, {x1, 100.0}}) {
                TXMLItem *vertex = contur->New();
                vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
                vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
            }
        }
        if (Additions) {
            const QStringList names = {QStringLiteral("Отлив"), QStringLiteral("Сетка")};
            for (int n = 0; n < names.size(); ++n) {
                // No PAR1 is written, which is why these two are later listed as "Отлив:" and
                // "Сетка:" with nothing after the colon.
                TXMLItem *item = root->NamedItem(QStringLiteral("KOMPL"))->New(QStringLiteral("R") + QString::number(n + 1));
                item->NamedItem(QStringLiteral("NO"))->SetAsInteger(n + 1);
                item->NamedItem(QStringLiteral("NAME"))->SetText(names[n]);
            }
        }
        return model.SaveToBytesCompressed(0, 0, 0);
    }
    // Reads the model of whichever position is current in constructions, so the caller has to move
    // there first. Each call is counted in loads.
    void ListStoredAdditions()
    {
        ++loads;
        TECXMLParser model;
        ReadModelDocument(dm->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
        DataSet &additions = *dm->curkompl;
        // The list holds one position at a time; without emptying it the additions of the previous
        // position would be mixed in.
        EmptyClientDataSet(additions);
        TXMLItem *kompl = model.Root()->NamedItem(QStringLiteral("KOMPL"));
        for (int i = 0; i < kompl->Count(); ++i) {
            AppendRecord(additions, [&] {
                TXMLItem *item = kompl->SubItems(i);
                additions.FieldByName(QStringLiteral("NO"))->SetAsInteger(item->NamedItem(QStringLiteral("NO"))->AsInteger());
                additions.FieldByName(QStringLiteral("NAME"))->SetAsString(item->NamedItem(QStringLiteral("NAME"))->Text());
                additions.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(item->NamedItem(QStringLiteral("PAR1"))->AsFloat());
            });
        }
    }
    // The calculation panel's addition command as its editor posts a new
    // addition into the shown position's list.
    void PostAddition(int KID, const QString &Name, double Length)
    {
        DataSet &additions = *dm->curkompl;
        additions.Append();
        additions.FieldByName(QStringLiteral("KID"))->SetAsInteger(KID);
        additions.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
        additions.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(Length);
        // The open dialog reacts while this record is posted: the plan is filled when the call
        // returns, and a refusal reaches the caller as an exception.
        additions.Post();
    }
    // "name:PAR1" of the stored additions of a position.
    QStringList Stored(int PositionID)
    {
        TECXMLParser model;
        // The model is fetched by a query of its own instead of from the open data set, so edits
        // that were not written back do not show up.
        ReadModelDocument(Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {PositionID})
                              .toByteArray(),
                          model);
        TXMLItem *kompl = model.Root()->NamedItem(QStringLiteral("KOMPL"));
        QStringList listed;
        for (int i = 0; i < kompl->Count(); ++i)
            listed << kompl->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text() + u':'
                          + kompl->SubItems(i)->NamedItem(QStringLiteral("PAR1"))->Text();
        return listed;
    }
    // Act must end the dialog with a key, because the trigger does not return before the dialog
    // closes.
    void InTheDialog(const std::function<void(TChKomplF &Dialog)> &Act)
    {
        bool shown = false;
        // Has to be arranged before the trigger, which blocks in the modal loop. The failed
        // assertion leaves only this callback, so shown stays false and the check after the
        // trigger reports it too.
        WhenModal([&](QWidget *Modal) {
            auto *dialog = qobject_cast<TChKomplF *>(Modal);
            ASSERT_NE(dialog, nullptr);
            shown = true;
            Act(*dialog);
        });
        Window().ChComplOfferA->trigger();
        EXPECT_TRUE(shown);
    }

    int loads = 0;
};

TEST_F(ChKomplWindowTest, ALinearAdditionFollowsEveryOpeningOfEverySelectedPosition)
{
    InTheDialog([&](TChKomplF &Dialog) {
        // Both listed additions come from order 1; order 2 has none stored.
        EXPECT_EQ(dm->changekompl->RecordCount(), 2);
        // The position is 1200 wide, so 1250 means a surplus of 50. That surplus is kept for each
        // opening: 500 gives 550, 700 gives 750 and the 1200 of order 2 gives 1250.
        PostAddition(501, QStringLiteral("Подоконник"), 1250);
        // One planned row for each opening: two in position 11 and one in position 21.
        EXPECT_EQ(dm->addkompl->RecordCount(), 3);
        // Loads made before this point do not matter; only those made by writing the plan back are
        // to be counted.
        loads = 0;
        QTest::keyClick(Dialog.ButtonOK, Qt::Key_Space);
    });
    EXPECT_EQ(Stored(11), (QStringList{QStringLiteral("Отлив:"), QStringLiteral("Сетка:"),
                                       QStringLiteral("Подоконник:550"), QStringLiteral("Подоконник:750")}));
    EXPECT_EQ(Stored(21), QStringList{QStringLiteral("Подоконник:1250")});
    // each changed position is opened again with its new additions
    EXPECT_EQ(loads, 2);
    // the order and position of the start are current again
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 11);
}

TEST_F(ChKomplWindowTest, CancelChangesNoOrder)
{
    InTheDialog([&](TChKomplF &Dialog) {
        PostAddition(501, QStringLiteral("Подоконник"), 1250);
        // The addition is already planned when Escape is pressed, so the checks below show that a
        // plan alone does not touch the stored models.
        QTest::keyClick(&Dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(Stored(11), (QStringList{QStringLiteral("Отлив:"), QStringLiteral("Сетка:")}));
    EXPECT_TRUE(Stored(21).isEmpty());
}

TEST_F(ChKomplWindowTest, AnAdditionOfAKindInTheMakingIsRefusedAndNothingIsPlanned)
{
    InTheDialog([&](TChKomplF &Dialog) {
        try {
            PostAddition(502, QStringLiteral("Маркиза"), 1000);
            // ADD_FAILURE lets the callback run on. FAIL would return here, the OK key would never
            // be sent and the dialog would stay open.
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), TranslateText(QStringLiteral("{Данный тип дополнения еще в разработке}!")));
        }
        // The refused addition must leave no planned row, for the OK that follows would write it
        // into both orders.
        EXPECT_EQ(dm->addkompl->RecordCount(), 0);
        QTest::keyClick(Dialog.ButtonOK, Qt::Key_Space);
    });
    EXPECT_EQ(Stored(11), (QStringList{QStringLiteral("Отлив:"), QStringLiteral("Сетка:")}));
    EXPECT_TRUE(Stored(21).isEmpty());
    // the data set's own after-post is back once the dialog is gone
    EXPECT_FALSE(TDM::Hooks().AccessoryLastKompl);
}

} // namespace

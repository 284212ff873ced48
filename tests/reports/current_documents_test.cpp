// The current position's offer, information and model documents, and the
// flat report data sets filled from the calculation.

#include "../data/dm/dm_test_support.h"

#include "calc/document/man_data.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "calc/stored/recalc_session.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "reports/current_documents.h"

#include <functional>

namespace {

// Builds a stored document the way the database columns hold it: Fill adds the items under a root
// of the given name, and the result is compressed bytes that can go straight into a blob column.
QByteArray Document(const QString &RootName, const std::function<void(TXMLItem &)> &Fill)
{
    TECXMLParser document;
    document.Root()->SetName(RootName);
    Fill(*document.Root());
    return document.SaveToBytesCompressed(0, 0, 0);
}

// Turns a raised Exception into its text, so a table of cases can hold both outcomes. An empty
// result means that Run finished without raising; exceptions of other types pass through.
QString Message(const std::function<void()> &Run)
{
    try {
        Run();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QString();
}

// Order 1 (client 5 of region 2) whose positions the tests store with the
// documents they need; the calculation's environment stands on the module.
class CurrentDocumentsTest : public DMTest {
protected:
    // Client 5 gets region 2 and order 1 belongs to that client; the region checks depend on these
    // numbers. The calculation and recalculation states are global, so they are cleared here as
    // well as in TearDown. Warnings are collected in a list instead of being shown.
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into clients (id, name, region_id) values (5, 'Петров', 2)"));
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, clientid) values (1, 0, 10, 5)"));
        Calc().Reset();
        Recalc().Clear();
        docs.ShowWarning = [this](const QString &Text) { warnings << Text; };
    }
    void TearDown() override
    {
        // The environment holds pointers to the module's data sets, so the global calculation is
        // detached from it before the base class takes the session down.
        Calc().BindEnvironment(nullptr);
        DM = nullptr;
        BRSRV = nullptr;
        Calc().Reset();
        Recalc().Clear();
        DMTest::TearDown();
    }

    // Adds a position to order 1. The label is derived from the ID, so 11 is stored as K1 and 14
    // as K4, and IDs should start at 11. Leaving out Model stores a null, which is a case of its
    // own when the model is loaded.
    void Store(int ID, const QByteArray &Offer, const QByteArray &Info, const QVariant &Model = QVariant())
    {
        Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, offer, info, model) values (?, 1, ?, ?, ?, ?)"),
             {ID, QStringLiteral("K%1").arg(ID - 10), Offer, Info, Model});
    }
    // Starts the module on what was stored and stands on position ID.
    void Open(int ID)
    {
        // Start comes first because dm and module are taken from it. The order query is then
        // narrowed to order 1 and the offers reopened, and the clients are read with a plain
        // select so that the order's client can be found among them.
        Start();
        DM = dm.get();
        BRSRV = module.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
        // A failed ASSERT leaves only this helper, not the calling test, so the lines below are
        // skipped and the environment stays unbound while the test body goes on.
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), ID));
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        Calc().BindEnvironment(&environment);
    }
    static QByteArray Offer(const std::function<void(TXMLItem &)> &Fill)
    {
        return Document(QStringLiteral("Offer"), Fill);
    }
    // Without Fill the document consists of the named root alone, which is enough where a test
    // needs a readable info document but not its content.
    static QByteArray Info(const std::function<void(TXMLItem &)> &Fill = [](TXMLItem &) {})
    {
        return Document(QStringLiteral("CurrInfo"), Fill);
    }
    // Reads the text of an item directly under the root. NamedItem adds an item that is missing,
    // as the builders rely on, so this helper cannot tell an absent item from an empty one.
    QString Item(TECXMLParser &Document, const char *Name)
    {
        return Document.Root()->NamedItem(QString::fromUtf8(Name))->Text();
    }

    CurrentDocuments docs;
    QStringList warnings;
    CalcEnvironment environment;
    TECXMLParser tableCache;
};

TEST_F(CurrentDocumentsTest, TheOfferIsCheckedOnlyAgainstTheIDsItCarries)
{
    const auto crc = [](int Order, int Position) {
        return Offer([=](TXMLItem &Root) {
            Root.NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("OID"))->SetAsInteger(Order);
            Root.NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("CID"))->SetAsInteger(Position);
        });
    };
    // Position 11 carries no CRC item at all, 12 names a foreign order, 13 names the right order
    // but a foreign position, and 14 matches both. Only 12 and 13 may be refused.
    Store(11, Offer([](TXMLItem &Root) { Root.NamedItem(QStringLiteral("PT"))->SetAsInteger(100); }), Info());
    Store(12, crc(99, 12), Info());
    Store(13, crc(1, 99), Info());
    Store(14, crc(1, 14), Info());
    Open(11);

    docs.LoadCurrOfferToXML();
    // POS is not in the stored document; loading adds it from the position's own column.
    EXPECT_EQ(Item(docs.CurrOffer, "POS"), QStringLiteral("K1"));
    EXPECT_EQ(Item(docs.CurrOffer, "PT"), QStringLiteral("100"));
    // IndexOfName is used because asking NamedItem would create the item. Loading must not add a
    // CRC to a document that came without one.
    EXPECT_LT(docs.CurrOffer.Root()->IndexOfName(QStringLiteral("CRC")), 0);

    // An empty Expected stands for a load that does not raise. For 12 the stored order 99 differs
    // from order 1, so the order message comes although the position matches.
    const struct {
        int ID;
        QString Expected;
    } cases[] = {
        {12, QStringLiteral("Несопадение ID заказа и данных CurrOffer!")},
        {13, QStringLiteral("Несопадение ID конструкции и данных CurrOffer!")},
        {14, QString()},
    };
    for (const auto &[id, expected] : cases) {
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), id));
        EXPECT_EQ(Message([&] { docs.LoadCurrOfferToXML(); }), expected) << id;
    }
    // A mismatch is reported by the exception alone and does not also go through ShowWarning.
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(CurrentDocumentsTest, BlockedPricesZeroTheTotalsAndEveryItemsPrices)
{
    Store(11, Offer([](TXMLItem &Root) {
              for (const char *name : {"PT", "MT", "DMT"})
                  Root.NamedItem(QLatin1String(name))->SetAsInteger(50);
              // QTY is set beside the five price fields so that the test can tell zeroing the
              // prices from clearing the whole item.
              for (int i = 0; i < 2; ++i) {
                  TXMLItem *item = Root.NamedItem(QStringLiteral("OfferItems"))->New(QStringLiteral("I"));
                  item->NamedItem(QStringLiteral("QTY"))->SetAsInteger(1);
                  for (const char *name : {"PB", "R", "PR", "PM", "PDM"})
                      item->NamedItem(QLatin1String(name))->SetAsInteger(7);
              }
          }),
          Info());
    Open(11);
    // The rule is written after Open because the user's ID is known only once the module has
    // started. The rights are stored compressed, and the update reaches the module only after the
    // users data set is reopened and LoadRightsData has run.
    Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
         {CompressBytes(QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>")), module->_UserId});
    dm->ReopenDS(*dm->users);
    dm->LoadRightsData();
    // Without this precondition, a failure to hide prices could not be told from rights that were
    // never loaded.
    ASSERT_TRUE(dm->PricesHidden());

    docs.LoadCurrOfferToXML();
    TXMLItem *root = docs.CurrOffer.Root();
    for (const char *name : {"PT", "MT", "DMT"})
        EXPECT_EQ(root->NamedItem(QLatin1String(name))->AsFloat(), 0) << name;
    TXMLItem *items = root->NamedItem(QStringLiteral("OfferItems"));
    ASSERT_EQ(items->SubItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        for (const char *name : {"PB", "R", "PR", "PM", "PDM"})
            EXPECT_EQ(items->SubItems(i)->NamedItem(QLatin1String(name))->AsFloat(), 0) << name;
        EXPECT_EQ(items->SubItems(i)->NamedItem(QStringLiteral("QTY"))->AsInteger(), 1);
    }
}

TEST_F(CurrentDocumentsTest, SuspiciousItemsWarnEachAndTheRegionOnlyAgainstAKnownClientRegion)
{
    // The document already has a warning text, a region chosen by the caller, and three items: two
    // with only PB and one with only DSC.
    const auto offer = [](int Region) {
        return Offer([=](TXMLItem &Root) {
            Root.NamedItem(QStringLiteral("WARNINGS"))->SetText(QStringLiteral("прежнее"));
            Root.NamedItem(QStringLiteral("Region_ID"))->SetAsInteger(Region);
            TXMLItem *items = Root.NamedItem(QStringLiteral("OfferItems"));
            items->New(QStringLiteral("I"))->NamedItem(QStringLiteral("PB"))->SetAsInteger(1);
            items->New(QStringLiteral("I"))->NamedItem(QStringLiteral("PB"))->SetAsInteger(2);
            items->New(QStringLiteral("I"))->NamedItem(QStringLiteral("DSC"))->SetText(QStringLiteral("Рама"));
        });
    };
    Store(11, offer(3), Info());
    Store(12, offer(2), Info());
    Open(11);

    docs.LoadCurrOfferToXML();
    // Three items lead to two calls of ShowWarning, so the user is warned item by item. The region
    // mismatch is not among these calls; it goes into the document's WARNINGS instead.
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.value(0).startsWith(QStringLiteral("Внимание! Подозрительное предложение позиции!")));
    // Region 3 differs from the client's region 2, so the message is appended to the stored text
    // after " * " and the earlier warning is kept.
    EXPECT_EQ(Item(docs.CurrOffer, "WARNINGS"),
              QStringLiteral("прежнее * ") + TranslateText(QStringLiteral("{Регион конструкции отличается от региона заказчика}!")));

    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 12));
    docs.LoadCurrOfferToXML();
    // Region 2 equals the client's region, so the stored text stays as it was, without a separator
    // at its end.
    EXPECT_EQ(Item(docs.CurrOffer, "WARNINGS"), QStringLiteral("прежнее"));

    // a client without a region gives no region warning
    Exec(Orders, QStringLiteral("update clients set region_id = 0 where id = 5"));
    // The clients data set was read in Open and does not see the SQL update until it is refreshed.
    // Position 11 still says region 3, but a client region of 0 counts as unknown and is not
    // compared.
    dm->Clients->Refresh();
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 11));
    docs.LoadCurrOfferToXML();
    EXPECT_EQ(Item(docs.CurrOffer, "WARNINGS"), QStringLiteral("прежнее"));
}

TEST_F(CurrentDocumentsTest, ANullModelRaisesAndDamagedDocumentsLeaveTheLoadedOnes)
{
    // The model and the info document each carry one recognisable value, Count 3 and FastLoad 1,
    // so that it can be seen later which position's documents are loaded.
    const QByteArray model = Document(QStringLiteral("BrelmoxModelFile"), [](TXMLItem &Root) {
        Root.NamedItem(QStringLiteral("Count"))->SetAsInteger(3);
    });
    Store(11, Offer([](TXMLItem &) {}), Info([](TXMLItem &Root) { Root.NamedItem(QStringLiteral("FastLoad"))->SetAsInteger(1); }),
          model);
    // cut short: the compressed block does not inflate
    Store(12, Offer([](TXMLItem &) {}), Info().left(12), model.left(12));
    // The model argument is left out here, so the column is null rather than damaged.
    Store(13, Offer([](TXMLItem &) {}), Info());
    Open(11);
    docs.LoadCurrInfoToXML();
    docs.LoadCurrModelToXML();
    EXPECT_EQ(Item(docs.CurrModel, "POS"), QStringLiteral("K1"));
    EXPECT_EQ(Item(docs.CurrInfo, "FastLoad"), QStringLiteral("1"));

    // The data set now stands on position 12 while the documents still come from 11. After both
    // loads fail, the values of 11 must be there unchanged, so a failed load may not empty or half
    // fill the target document.
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 12));
    EXPECT_THROW(docs.LoadCurrInfoToXML(), Exception);
    EXPECT_THROW(docs.LoadCurrModelToXML(), Exception);
    EXPECT_EQ(Item(docs.CurrInfo, "FastLoad"), QStringLiteral("1"));
    EXPECT_EQ(Item(docs.CurrModel, "Count"), QStringLiteral("3"));

    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 13));
    // A null model raises a message of its own, so the user can tell an empty model from one that
    // cannot be unpacked.
    EXPECT_EQ(Message([&] { docs.LoadCurrModelToXML(); }),
              TranslateText(QStringLiteral("{Информация о модели пустая}!")));
}

// A model large enough to be parsed in the background reads whole; the
// attributes of the stored text (read into the element's name as well) are
// not kept, in any of the documents.
TEST_F(CurrentDocumentsTest, LargeDocumentsReadWholeWithoutTheirAttributes)
{
    constexpr int Lines = 5000;
    // Adds a first item with one attribute, a=1, which the saved text then carries. It goes into
    // all three documents because each has its own load method.
    const auto marked = [](TXMLItem &Root) { Root.New(QStringLiteral("Mark"))->Params() << QStringLiteral("a=1"); };
    const QByteArray model = Document(QStringLiteral("BrelmoxModelFile"), [&marked](TXMLItem &Root) {
        marked(Root);
        TXMLItem *lines = Root.NamedItem(QStringLiteral("Lines"));
        for (int i = 0; i < Lines; ++i)
            lines->New(QStringLiteral("L"))->SetText(QStringLiteral("линия %1").arg(i));
    });
    // The size is checked on the unpacked text, since that is what gets parsed. If the threshold
    // is ever raised above it, this stops the test, and Lines has to grow for the background path
    // to be covered again.
    ASSERT_GT(DecompressBytes(model).size(), TECXMLParser::LoadInBackgroundThreshold);
    Store(11, Offer(marked), Info(marked), model);
    Open(11);
    docs.LoadCurrModelToXML();
    docs.LoadCurrInfoToXML();
    docs.LoadCurrOfferToXML();
    TXMLItem *lines = docs.CurrModel.Root()->NamedItem(QStringLiteral("Lines"));
    ASSERT_EQ(lines->SubItemCount(), Lines);
    // The last line, number 4999, is compared as well as the count, which shows that the text was
    // read to its end and in order.
    EXPECT_EQ(lines->SubItems(Lines - 1)->Text(), QStringLiteral("линия %1").arg(Lines - 1));
    for (TECXMLParser *document : {&docs.CurrModel, &docs.CurrInfo, &docs.CurrOffer}) {
        // The reader leaves the attribute inside the element's name, so the item is called Mark
        // a="1", while its Params list is empty after loading. Code that looks for the plain name
        // Mark would not find this item.
        EXPECT_EQ(document->Root()->SubItems(0)->Name(), QStringLiteral("Mark a=\"1\""));
        EXPECT_TRUE(document->Root()->SubItems(0)->Params().isEmpty());
    }
    EXPECT_EQ(docs.CurrInfo.Root()->Name(), QStringLiteral("CurrInfo"));
}

TEST_F(CurrentDocumentsTest, GlobalParametersComeFromTheCalculationOnlyForItsOwnPosition)
{
    Store(11, Offer([](TXMLItem &) {}), Info());
    Store(12, Offer([](TXMLItem &) {}), Info([](TXMLItem &Root) {
              Root.NamedItem(QStringLiteral("Params"))->NamedItem(QStringLiteral("ABC"))->NamedItem(QStringLiteral("Value"))->SetText(QStringLiteral("7"));
          }));
    Open(11);
    // The calculation's values are used while its loaded construction is the current position and
    // CalcCurrent is set. The name is matched without regard to case, so zs finds ZS, and of the
    // value 1.5/2 only the part before the slash is returned.
    Recalc().LoadedConstructionID = 11;
    Calc().CalcCurrent = true;
    Calc().GlobalVarNames = {QStringLiteral("ZS")};
    Calc().GlobalVarValues = {QStringLiteral("1.5/2")};
    EXPECT_EQ(docs.GetGlobalParamValue(QStringLiteral("zs")), QStringLiteral("1.5"));
    // A name the calculation does not know gives this literal text, not an empty string or an
    // exception.
    EXPECT_EQ(docs.GetGlobalParamValue(QStringLiteral("ABC")), QStringLiteral("NOT FOUND"));

    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 12));
    // Position 12 is not the construction loaded in the calculation, so the value comes from
    // Params/ABC/Value of its stored info document. The test does not load that document itself;
    // GetGlobalParamValue has to fetch it.
    EXPECT_EQ(docs.GetGlobalParamValue(QStringLiteral("ABC")), QStringLiteral("7"));
}

TEST_F(CurrentDocumentsTest, ManDataDecodesAndADamagedTextLeavesTheDocument)
{
    TECXMLParser manData;
    manData.Root()->NamedItem(QStringLiteral("FubData"))->NamedItem(QStringLiteral("E1"))->SetText(QStringLiteral("op"));
    const QString packed = PackManData(manData);
    TECXMLParser decoded;
    DecodeManDataToXML(decoded, packed);
    EXPECT_EQ(decoded.Root()->NamedItem(QStringLiteral("FubData"))->NamedItem(QStringLiteral("E1"))->Text(),
              QStringLiteral("op"));
    // The same document is used as the target again, so the check after it shows that the content
    // decoded earlier survives the failure.
    EXPECT_THROW(DecodeManDataToXML(decoded, QStringLiteral("%%%")), Exception);
    EXPECT_EQ(decoded.Root()->NamedItem(QStringLiteral("FubData"))->SubItemCount(), 1);
}

// Makes one material row. A1 defaults to 0, and the cell text is the same in every row, so rows
// differ only in what the caller passes.
matlist Line(int Group, int Type, const char *Name, int Qty, double Length, double A1 = 0)
{
    matlist row;
    row.dgroup = Group;
    row.dtype = Type;
    row.prof = QString::fromUtf8(Name);
    row.qty = Qty;
    row.znach = Length;
    row.a1 = A1;
    row.cid = QStringLiteral("R1, R2");
    return row;
}

TEST_F(CurrentDocumentsTest, MaterialLinesMergeByTheirGroupsRules)
{
    Store(11, Offer([](TXMLItem &) {}), Info());
    Open(11);
    CalcState &state = Calc();
    state.ProductQty = 3;
    // Group 1 has one profile in two lengths. Group 2 has the same F twice, F again with a1 of 45,
    // and G with type 5, so each merging rule has rows that must join and rows that must stay
    // apart.
    state.CalcSpisok.Rows = {Line(1, 0, "P1", 2, 1000), Line(1, 0, "P1", 1, 400), Line(2, 0, "F", 2, 1),
                             Line(2, 0, "F", 2, 1),     Line(2, 0, "F", 1, 1, 45), Line(2, 5, "G", 1, 1)};
    // Last is the index of the last row, not a count: 5 for six rows, and 0 for the single
    // machining row.
    state.CalcSpisok.Last = 5;
    state.MachiningList.Rows = {Line(2, 0, "F", 1, 1)};
    state.MachiningList.Last = 0;
    DataSet &lines = *dm->DDATA;

    CurrentDocuments::LoadMatInDataSets(1);
    ASSERT_EQ(lines.RecordCount(), 1);
    // In group 1 the lengths are averaged by quantity: (2 * 1000 + 1 * 400) / 3 = 800. Q is the
    // plain sum 2 + 1 = 3.
    EXPECT_DOUBLE_EQ(lines.FieldByName(QStringLiteral("L"))->AsFloat(), 800);
    EXPECT_DOUBLE_EQ(lines.FieldByName(QStringLiteral("Q"))->AsFloat(), 3);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("UNAME"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Cel"))->AsString(), QStringLiteral("R"));

    CurrentDocuments::LoadMatInDataSets(2);
    ASSERT_EQ(lines.RecordCount(), 3);
    // The key joins name and a1, the pair that keeps the rows apart. The record count was checked
    // first, because rows with equal keys would overwrite each other in the map.
    QMap<QString, double> quantities;
    for (lines.First(); !lines.Eof(); lines.Next())
        quantities[lines.FieldByName(QStringLiteral("NAME"))->AsString() + u'/' + lines.FieldByName(QStringLiteral("a1"))->AsString()] =
            lines.FieldByName(QStringLiteral("Q"))->AsFloat();
    // The two equal F rows give 2 + 2 and the machining list adds 1, which makes 5. ProductQty is
    // 3 here and is not multiplied in.
    EXPECT_DOUBLE_EQ(quantities.value(QStringLiteral("F/0")), 5);
    EXPECT_DOUBLE_EQ(quantities.value(QStringLiteral("F/45")), 1);
    EXPECT_DOUBLE_EQ(quantities.value(QStringLiteral("G/0")), 1);

    // The second argument narrows group 2 to rows of type 5, which leaves only G.
    CurrentDocuments::LoadMatInDataSets(2, 5);
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("G"));
}

TEST_F(CurrentDocumentsTest, AdditionsAndPanesFillTheFlatRows)
{
    Store(11, Offer([](TXMLItem &) {}), Info());
    Open(11);
    Calc().ProductQty = 2;
    DataSet &kompl = *dm->curkompl;
    // Type 1 puts PAR1 in S1 and PAR2 in S2, followed by *PAR3 when that is set. Type 3 writes a
    // number sign before PAR1, type 5 splits the p2 text at the x, and type 8 takes PAR1 and PAR2.
    // The last row has no material and must produce nothing.
    const struct {
        int Tip;
        const char *Mat;
        // An invalid QVariant means that the field is not set at all, so it stays null instead of
        // becoming 0.
        QVariant Par1, Par2, Par3;
        const char *P2;
        QString S1, S2;
    } rows[] = {
        {1, "M", 10, 20, 3, "", QStringLiteral("10"), QStringLiteral("20*3")},
        {1, "M", 10, 20, QVariant(), "", QStringLiteral("10"), QStringLiteral("20")},
        {3, "M", 4, QVariant(), QVariant(), "", QStringLiteral("№4"), QString()},
        {5, "M", QVariant(), QVariant(), QVariant(), "600x800", QStringLiteral("600"), QStringLiteral("800")},
        {8, "M", 1, 2, QVariant(), "", QStringLiteral("1"), QStringLiteral("2")},
        {1, "", 1, 2, QVariant(), "", QString(), QString()},
    };
    for (const auto &row : rows) {
        kompl.Append();
        kompl.FieldByName(QStringLiteral("TIP"))->SetAsInteger(row.Tip);
        kompl.FieldByName(QStringLiteral("MAT"))->SetAsString(QString::fromUtf8(row.Mat));
        kompl.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("A"));
        kompl.FieldByName(QStringLiteral("COL"))->SetAsInteger(3);
        kompl.FieldByName(QStringLiteral("p2"))->SetAsString(QString::fromUtf8(row.P2));
        const std::pair<const char *, QVariant> pars[] = {{"PAR1", row.Par1}, {"PAR2", row.Par2}, {"PAR3", row.Par3}};
        for (const auto &[name, value] : pars)
            if (value.isValid())
                kompl.FieldByName(QLatin1String(name))->SetAsFloat(value.toDouble());
        kompl.Post();
    }
    CurrentDocuments::LoadKomplInDataSets();
    DataSet &flat = *dm->DKOMPL;
    // Six rows go in and five come out. The skipped one is last, so index i still pairs each flat
    // row with its case.
    ASSERT_EQ(flat.RecordCount(), 5);
    flat.First();
    for (int i = 0; i < 5; ++i, flat.Next()) {
        EXPECT_EQ(flat.FieldByName(QStringLiteral("NO"))->AsInteger(), i + 1);
        EXPECT_EQ(flat.FieldByName(QStringLiteral("S1"))->AsString(), rows[i].S1) << i;
        EXPECT_EQ(flat.FieldByName(QStringLiteral("S2"))->AsString(), rows[i].S2) << i;
        // The row's quantity is multiplied by the product quantity: 3 * 2 = 6.
        EXPECT_DOUBLE_EQ(flat.FieldByName(QStringLiteral("Q"))->AsFloat(), 6);
    }

    CalcState &state = Calc();
    // Entry 1 is the only pane filled in, although PaneCount is 2, and a single row is expected
    // from it.
    state.PaneCount = 2;
    state.CalcPanes[1].name = QStringLiteral("4-16-4");
    state.CalcPanes[1].SprossName = QStringLiteral("Ш18");
    state.CalcPanes[1].w = 600.4;
    state.CalcPanes[1].h = 799.6;
    state.CalcPanes[1].qtyp = 2;
    // The sash data is put straight into CurrInfo without loading a position. LoadPSInDataSets
    // reads it from there, which is why it is called on docs and not on the class like the two
    // loaders above.
    docs.CurrInfo.Root()->NamedItem(QStringLiteral("STVORKI"))->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("NOS"))->SetAsInteger(1);
    docs.CurrInfo.Root()->NamedItem(QStringLiteral("STVORKI"))->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("ШСФ"))->SetText(QStringLiteral("500"));
    docs.CurrInfo.Root()->NamedItem(QStringLiteral("STVORKI"))->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("ВСФ"))->SetText(QStringLiteral("700"));
    docs.LoadPSInDataSets();
    DataSet &panes = *dm->DPanes;
    ASSERT_EQ(panes.RecordCount(), 1);
    // Both sizes are rounded to the nearest whole number, so 600.4 becomes 600 and 799.6 becomes
    // 800; cutting off the decimals would give 799.
    EXPECT_EQ(panes.FieldByName(QStringLiteral("SIZE"))->AsString(), QStringLiteral("600x800"));
    EXPECT_EQ(panes.FieldByName(QStringLiteral("SNAME"))->AsString(), QStringLiteral("\nШ18"));
    DataSet &sashes = *dm->DStvorki;
    ASSERT_EQ(sashes.RecordCount(), 1);
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("SIZE"))->AsString(), QStringLiteral("500x700"));
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("Q"))->AsInteger(), 2);
}

} // namespace

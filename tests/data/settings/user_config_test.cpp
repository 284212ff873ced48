/*
 * Checks how settings are loaded from three database tables into typed values and written back,
 * using databases in a test folder. The fixture opens a data set on each table and builds a
 * UserConfig over them; Start() registers and loads, Write() changes one setting, and Rows() reads
 * the committed result through another connection. Reopen() drops everything and opens it again,
 * so a second Start() sees only what reached the files. Three XML documents, each stored as a blob
 * in row 0 of its table, are tested for saving, for merging the changes of two users and for
 * recovery from damage.
 */
#include "data/settings/user_config.h"

#include "../data_test_support.h"

#include "data/settings/access_passwords.h"
#include "data/settings/config_blob.h"
#include "data/settings/proxy_settings.h"
#include "data/settings/settings_values.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

constexpr SettingTable C = SettingTable::Catalogue;
constexpr SettingTable U = SettingTable::Personal;
constexpr SettingTable O = SettingTable::Orders;

using StoredRows = QHash<int, QVariantMap>;

// The committed rows of a settings table by ID, columns by upper-cased name.
StoredRows CommittedRows(const QString &file, const QString &table)
{
    // A separate attachment cannot see what the module has not committed, so a setting written
    // without a commit fails the comparison.
    FbConnection other;
    other.SetDatabaseName(file);
    FbStatement query(other.DefaultTransaction(), QStringLiteral("select * from ") + table);
    query.Execute();
    StoredRows rows;
    while (query.Fetch()) {
        QVariantMap row;
        for (int i = 0; i < query.ColumnCount(); ++i)
            row.insert(query.Column(i).Name.toUpper(), query.Value(i));
        // The hash keeps one row for an ID: if a table held two rows with the same ID, the one
        // fetched later would replace the other.
        rows.insert(row.value(QStringLiteral("ID")).toInt(), row);
    }
    return rows;
}

// The columns of a stored row hold the value as the setting's kind stores it.
void ExpectStored(const SettingDef &def, const SettingValue &value, const QVariantMap &row)
{
    // A column name that the row does not have gives an invalid QVariant, which converts to 0 or
    // to empty text. A misspelt name would therefore pass for a zero value.
    const auto column = [&](const char *name) { return row.value(QLatin1String(name)); };
    // std::get throws when the value holds another type than the one asked for, so a definition
    // whose kind and value do not belong together fails the test as well.
    switch (def.Kind) {
    case SettingKind::Flag: EXPECT_EQ(column("I1").toInt(), std::get<bool>(value) ? 1 : 0); break;
    case SettingKind::Integer: EXPECT_EQ(column("I1").toInt(), std::get<int>(value)); break;
    case SettingKind::TwoIntegers:
        EXPECT_EQ(column("I1").toInt(), std::get<IntPair>(value).I1);
        EXPECT_EQ(column("I2").toInt(), std::get<IntPair>(value).I2);
        break;
    case SettingKind::Float: EXPECT_EQ(column("F1").toDouble(), std::get<double>(value)); break;
    case SettingKind::Text: EXPECT_EQ(column("S1").toString(), std::get<QString>(value)); break;
    case SettingKind::TwoTexts:
    case SettingKind::SpecialPosition:
        EXPECT_EQ(column("S1").toString(), std::get<TextPair>(value).S1);
        EXPECT_EQ(column("S2").toString(), std::get<TextPair>(value).S2);
        break;
    // Long texts are stored as bytes in the ANSI code page, not as Unicode, and have to be decoded
    // before they are compared.
    case SettingKind::LongText: EXPECT_EQ(AnsiToText(column("B1").toByteArray()), std::get<QString>(value)); break;
    case SettingKind::Mounting:
        EXPECT_EQ(column("I1").toInt(), std::get<MountingRate>(value).On ? 1 : 0);
        EXPECT_EQ(column("F1").toDouble(), std::get<MountingRate>(value).F1);
        EXPECT_EQ(column("F2").toDouble(), std::get<MountingRate>(value).F2);
        break;
    case SettingKind::ReportPosition: {
        const ReportPosition &position = std::get<ReportPosition>(value);
        EXPECT_EQ(column("S1").toString(), position.Name);
        EXPECT_EQ(column("S2").toString(), position.Ident);
        EXPECT_EQ(column("S3").toString(), position.Cost1);
        EXPECT_EQ(column("S4").toString(), position.Cost2);
        EXPECT_EQ(column("F1").toDouble(), position.Work);
        // The remark comes from the definition; the value itself has no part in it.
        EXPECT_EQ(column("REM").toString(), def.Rem);
        break;
    }
    }
    // The rows a loader writes itself carry their captions.
    if (def.Kind == SettingKind::Mounting || def.Kind == SettingKind::ReportPosition ||
        def.Kind == SettingKind::SpecialPosition) {
        EXPECT_EQ(column("GROUPNAME").toString(), def.Group);
        EXPECT_EQ(column("NAME").toString(), def.Name);
    }
}

// Walks from the root one name at a time, so "DrawConfig/OfferFontSize" is the item OfferFontSize
// inside the item DrawConfig. The root's own name is not part of the path.
QString Item(TECXMLParser &document, const QString &path)
{
    TXMLItem *item = document.Root();
    for (const QString &name : path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    return item->Text();
}

// Also used on documents that have no items yet, so it relies on NamedItem giving an item for a
// name that is not there. The change is made in memory alone; SaveUserConfig has to be called to
// store it.
void SetItem(TECXMLParser &document, const QString &path, const QString &text)
{
    TXMLItem *item = document.Root();
    for (const QString &name : path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    item->SetText(text);
}

class UserConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings tables are opened right after this, so the schema steps must already have
        // been run on the folder.
        folder.Started();
        Open();
        // Replaces the message boxes, so that the tests run without a user. Each text is recorded,
        // which lets a test count the questions; a confirmation gets the answer set in the
        // fixture, No unless a test changes it, and any other message gets OK.
        previousHandler = SetMessageDialogHandler([this](const QString &text, TMsgDlgType type, TMsgDlgButtons) {
            messages << text;
            return type == TMsgDlgType::mtConfirmation ? answer : int(mrOk);
        });
    }
    // The handler captures this fixture, so it must be put back before the fixture is destroyed.
    void TearDown() override { SetMessageDialogHandler(previousHandler); }

    void Open()
    {
        module = NewModule();
        // The data sets below are bound to these three databases, so the databases are opened
        // first.
        for (int code : {dbCatalogue, dbPersonal, dbOrders})
            module->OpenDatabase(code);
        userconfig = OpenBoundDataSet(*module, QStringLiteral("userconfig"), 11);
        UserConfigU = OpenBoundDataSet(*module, QStringLiteral("UserConfigU"), 13);
        userconfigo = OpenBoundDataSet(*module, QStringLiteral("userconfigo"), 14);
        // UserConfig receives plain pointers while the fixture keeps ownership of the data sets.
        // The last two are null unless a test supplies them, so loading has to work without them.
        config = std::make_unique<UserConfig>(
            UserConfig::DataSets{userconfig.get(), UserConfigU.get(), userconfigo.get(), offers, parts});
    }
    // Closes everything (the module commits) and opens it again.
    void Reopen()
    {
        // The reverse of the order in Open(): the configuration points to the data sets, and they
        // in turn work on the module's databases. Leaving the resets out would let Open() replace
        // the module under data sets that still use it.
        config.reset();
        userconfig.reset();
        UserConfigU.reset();
        userconfigo.reset();
        module.reset();
        Open();
    }
    // What the main data module's start does with the settings.
    void Start()
    {
        // The order matters: each registration stage is named for the load it must precede or
        // follow, the documents first and the prices after them.
        config->RegisterSettings(SettingRegistration::BeforeDocuments);
        config->LoaduserConfigParams(false);
        config->RegisterSettings(SettingRegistration::AfterDocuments);
        config->LoadPrices();
        config->RegisterSettings(SettingRegistration::AfterPrices);
    }
    // Runs a statement on the catalogue before the settings load.
    void Catalogue(const QString &sql, const QVariantList &params = {})
    {
        // The data set was opened before this statement ran, so the change is committed and the
        // data set refreshed; otherwise the next load could miss the new row.
        FbExecute(module->IBTransactionG(), sql, params);
        TBRSRV::CommitTransaction(module->IBTransactionG());
        userconfig->Refresh();
    }
    template <class T>
    void Write(SettingTable table, int id, const T &value)
    {
        // The value is changed in memory first, and BindSetting then carries it to the row. Table
        // and ID alone do not identify a setting, the type belongs to the key as well: row 59
        // holds both a bool and a double. Passing an int where a double is meant would look for
        // another setting.
        config->Values().Value<T>(table, id) = value;
        config->BindSetting(SettingsValues::IndexOf<T>(table, id), true);
    }
    StoredRows Rows(SettingTable table) const
    {
        switch (table) {
        // Each of the three tables lives in a database file of its own, so the file has to be
        // chosen together with the table name.
        case C: return CommittedRows(folder.Path(QStringLiteral("BRGLOBAL.FDB")), QStringLiteral("userconfig"));
        case U: return CommittedRows(folder.Path(QStringLiteral("BR_TESTER.FDB")), QStringLiteral("userconfigu"));
        case O: return CommittedRows(folder.Path(QStringLiteral("BROFFERS.FDB")), QStringLiteral("userconfigo"));
        }
        return {};
    }

    // Members are destroyed in reverse order, and this order is needed: the configuration goes
    // before the data sets it points to, they go before the module, and the module before the
    // folder with the files it has open.
    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    std::unique_ptr<DataSet> userconfig, UserConfigU, userconfigo;
    DataSet *offers = nullptr;
    DataSet *parts = nullptr;
    std::unique_ptr<UserConfig> config;
    MessageDialogHandler previousHandler;
    QStringList messages;
    int answer = mrNo;
};

TEST_F(UserConfigTest, AFirstStartWritesEveryRowWithItsDefault)
{
    Start();
    // Indexed below by int(def.Table), so the three entries must stand in the order of the
    // enumeration's values.
    const StoredRows stored[] = {Rows(C), Rows(U), Rows(O)};
    const std::vector<SettingDef> &table = SettingsTable();
    for (int i = 0; i < int(table.size()); ++i) {
        const SettingDef &def = table[std::size_t(i)];
        SCOPED_TRACE("setting " + std::to_string(def.ID) + " of table " + std::to_string(int(def.Table)));
        EXPECT_EQ(SettingIndex(def.Table, def.ID, def.Default.index()), i); // one entry a setting
        const StoredRows &rows = stored[int(def.Table)];
        ASSERT_TRUE(rows.contains(def.ID));
        // The default is checked in the database row here and as the loaded value in memory just
        // below.
        ExpectStored(def, def.Default, rows.value(def.ID));
        EXPECT_TRUE(config->Values().At(i) == def.Default);
    }
    // No document row is made by loading.
    EXPECT_FALSE(stored[0].contains(0));
    EXPECT_FALSE(stored[1].contains(0));
    EXPECT_FALSE(stored[0].contains(-1));
    // The document already has its default items although no row 0 was written: they exist in
    // memory until the first save.
    TECXMLParser &global = config->GlobalConfigDoc();
    EXPECT_EQ(global.Root()->Name(), QStringLiteral("BrelmoxGlobalConfig"));
    EXPECT_EQ(Item(global, QStringLiteral("ConstrPricePostFormula")), QStringLiteral("[P]"));
    EXPECT_EQ(config->GetClientID(), 0);
    EXPECT_EQ(Item(global, QStringLiteral("DrawConfig/OfferFontSize")), QStringLiteral("8"));
    EXPECT_EQ(Item(global, QStringLiteral("DrawConfig/PanesFontSize")), QStringLiteral("8"));
    EXPECT_EQ(config->UserConfigDoc().Root()->Name(), QStringLiteral("BrelmoxUserConfig"));
    EXPECT_EQ(config->UserConfigDoc().Root()->SubItemCount(), 0);
    EXPECT_EQ(config->OfferConfigDoc().Root()->SubItemCount(), 0);
    // Missing rows and missing documents are the normal state of a first start, so the user must
    // not be asked or told anything.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UserConfigTest, StoredValuesAreReadAsTheirKindWithNullAsNothing)
{
    // Makes one placeholder for each value, so "id, i1" with two values becomes "values (?,?)".
    // The column list and the values must agree in number.
    const auto insert = [this](const QString &columns, const QVariantList &values) {
        const QString marks = QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','));
        Catalogue(QStringLiteral("insert into userconfig (") + columns + QStringLiteral(") values (") + marks +
                      QLatin1Char(')'),
                  values);
    };
    // Only the low byte decides a flag: 256 is 0x100, whose low byte is 0, so row 13 reads as
    // false, while 257 is 0x101 and makes row 51 true.
    insert(QStringLiteral("id, i1"), {13, 256});
    insert(QStringLiteral("id, i1"), {51, 257});
    // Rows 8, 5, 49, 25 and 43 are given nothing but an ID. Their value columns stay NULL, which
    // must read as false, 0 or empty text and not as the setting's default.
    insert(QStringLiteral("id"), {8});
    insert(QStringLiteral("id"), {5});
    insert(QStringLiteral("id"), {49});
    insert(QStringLiteral("id"), {25});
    insert(QStringLiteral("id"), {43});
    insert(QStringLiteral("id, i1"), {14, 256});
    insert(QStringLiteral("id, b1"), {6, TextToAnsi(QStringLiteral("ООО «Окна»"))});
    Start();
    const SettingsValues &values = config->Values();
    EXPECT_FALSE(values.Flag(13)); // low byte 0
    EXPECT_TRUE(values.Flag(51));
    EXPECT_FALSE(values.Flag(8)); // default true, stored NULL
    EXPECT_EQ(values.Integer(5), 0);
    EXPECT_EQ(values.Float(49), 0.0);
    EXPECT_EQ(values.Text(25), QString());
    EXPECT_EQ(values.Value<IntPair>(C, 43), IntPair{});
    // The low byte rule holds for the switch of this compound value too: 256 reads as off, and the
    // two NULL numbers read as 0.
    EXPECT_EQ(values.Value<MountingRate>(C, 14), MountingRate{});
    EXPECT_EQ(values.Text(6), QStringLiteral("ООО «Окна»"));
    // Reading writes nothing back.
    EXPECT_TRUE(Rows(C).value(5).value(QStringLiteral("I1")).isNull());
}

TEST_F(UserConfigTest, RowFiftyNineKeepsItsFlagAndItsFloatApart)
{
    Start();
    Write(C, 59, true);
    Write(C, 59, 2.5);
    // The flag and the float share the row but use different columns, I1 and F1. The last write
    // changes the flag again after the float was stored, and must leave the 2.5 alone.
    Write(C, 59, false);
    const QVariantMap row = Rows(C).value(59);
    EXPECT_EQ(row.value(QStringLiteral("I1")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("F1")).toDouble(), 2.5);
    Reopen();
    Start();
    EXPECT_FALSE(config->Values().Flag(59));
    EXPECT_EQ(config->Values().Float(59), 2.5);
}

TEST_F(UserConfigTest, WrittenSettingsSurviveReopeningAndAnExistingLongTextStays)
{
    Start();
    const MountingRate rate{true, 12.5, 3};
    const ReportPosition position{QStringLiteral("отлив"), QStringLiteral("ОТЛ2"), QStringLiteral("a"), {}, 0.25};
    const TextPair rule{QStringLiteral("x"), QStringLiteral("y")};
    Write(U, 1204, true);
    Write(C, 14, rate);
    Write(C, 504, position);
    Write(C, 1312, rule);
    // Row 6 exists since Start(), and a long text that is already stored is not replaced by this
    // write. After reopening, the text from the first start is read again.
    Write(C, 6, QStringLiteral("другие реквизиты"));
    Write(C, 302, 2.0);
    Reopen();
    Start();
    const SettingsValues &values = config->Values();
    EXPECT_TRUE(values.Flag(1204, U));
    // This setting has the ID 13, which the catalogue uses too; the table argument keeps the two
    // apart.
    EXPECT_FALSE(values.Flag(13, U));
    EXPECT_EQ(values.Value<MountingRate>(C, 14), rate);
    EXPECT_EQ(values.Value<ReportPosition>(C, 504), position);
    EXPECT_EQ(values.Value<TextPair>(C, 1312), rule);
    EXPECT_EQ(values.Text(6), QStringLiteral("Brelmox"));
    // Model kind 2 follows row 302; kind 1 has no row.
    EXPECT_EQ(values.ModelCoefficient(2), 2.0);
    EXPECT_EQ(values.ModelCoefficient(1), 1.5);
    EXPECT_THROW(values.ModelCoefficient(11), ERangeError);
    const StoredRows rows = Rows(C);
    ExpectStored(SettingsTable()[std::size_t(SettingsValues::IndexOf<MountingRate>(C, 14))], rate, rows.value(14));
}

TEST_F(UserConfigTest, StoredClientNumberWinsOverRowOne)
{
    Catalogue(QStringLiteral("insert into userconfig (id, i1) values (1, 5)"));
    Start();
    // The document holds no client number yet, so the 5 from row 1 is used. Further down a stored
    // 17 takes precedence, and once that is emptied the result falls back to 5, since row 1 was
    // left as it was.
    EXPECT_EQ(config->GetClientID(), 5);
    SetItem(config->GlobalConfigDoc(), QStringLiteral("ClientID"), QStringLiteral("17"));
    // The three flags select the global, the personal and the orders document, in that order.
    config->SaveUserConfig(true, false, false);
    Reopen();
    Start();
    EXPECT_EQ(config->GetClientID(), 17);
    // An empty stored number takes row 1; a stored formula wins over its default.
    SetItem(config->GlobalConfigDoc(), QStringLiteral("ClientID"), QString());
    SetItem(config->GlobalConfigDoc(), QStringLiteral("ConstrPricePostFormula"), QStringLiteral("[P]*1.2"));
    config->SaveUserConfig(true, false, false);
    Reopen();
    Start();
    EXPECT_EQ(config->GetClientID(), 5);
    EXPECT_EQ(Item(config->GlobalConfigDoc(), QStringLiteral("ConstrPricePostFormula")), QStringLiteral("[P]*1.2"));
    EXPECT_EQ(config->GlobalConfigDoc().Root()->Name(), QStringLiteral("BrelmoxGlobalConfig"));
}

TEST_F(UserConfigTest, SavingOnlyThePersonalDocumentTouchesOnlyItsRow)
{
    Start();
    // Taken before any change, so that the later comparisons cover whole tables and not just the
    // rows this test knows of.
    const StoredRows catalogue = Rows(C), orders = Rows(O);
    StoredRows personal = Rows(U);
    SetItem(config->UserConfigDoc(), QStringLiteral("Offers/SaveDir"), QStringLiteral("/srv/предложения"));
    // This document and the orders document are changed as well but not chosen in the save below,
    // so both changes must be lost on reopening.
    SetItem(config->GlobalConfigDoc(), QStringLiteral("ClientName"), QStringLiteral("unsaved"));
    SetItem(config->OfferConfigDoc(), QStringLiteral("UsersEditPSW"), QStringLiteral("unsaved"));
    config->SaveUserConfig(false, true, false);
    EXPECT_EQ(Rows(C), catalogue);
    EXPECT_EQ(Rows(O), orders);
    StoredRows after = Rows(U);
    EXPECT_TRUE(after.contains(0));
    // Row 0 is the document just saved. Without it the table must equal the earlier copy, which
    // shows that no other row was touched.
    after.remove(0);
    EXPECT_EQ(after, personal);
    Reopen();
    Start();
    EXPECT_EQ(Item(config->UserConfigDoc(), QStringLiteral("Offers/SaveDir")), QStringLiteral("/srv/предложения"));
    EXPECT_EQ(config->UserConfigDoc().Root()->Name(), QStringLiteral("BrelmoxUserConfig"));
    EXPECT_EQ(Item(config->GlobalConfigDoc(), QStringLiteral("ClientName")), QString());
    EXPECT_EQ(config->OfferConfigDoc().Root()->SubItemCount(), 0);
}

TEST_F(UserConfigTest, ProxyComesFromTheStoredConnectionSettings)
{
    Start();
    // The server text is host:port; without a port, or with one that is not a number, port 80 is
    // used. Type 1 means a proxy without a login and type 2 one with user and password. Any other
    // type, even a text that is no number, gives empty parameters, which means a direct
    // connection, whatever server is stored.
    const struct {
        QString type, server, user, password;
        ProxyParams expected;
    } cases[] = {
        {QStringLiteral("1"), QStringLiteral("proxy.local:3128"), {}, {}, {QStringLiteral("proxy.local"), 3128, false, {}, {}}},
        {QStringLiteral("1"), QStringLiteral("proxy.local"), {}, {}, {QStringLiteral("proxy.local"), 80, false, {}, {}}},
        {QStringLiteral("1"), QStringLiteral("proxy.local:port"), {}, {}, {QStringLiteral("proxy.local"), 80, false, {}, {}}},
        {QStringLiteral("2"), QStringLiteral("10.0.0.1:8080"), QStringLiteral("ivan"), QStringLiteral("секрет"),
         {QStringLiteral("10.0.0.1"), 8080, true, QStringLiteral("ivan"), QStringLiteral("секрет")}},
        {QStringLiteral("0"), QStringLiteral("proxy.local:3128"), {}, {}, {}},
        {QStringLiteral("3"), QStringLiteral("proxy.local:3128"), {}, {}, {}},
        {QStringLiteral("x"), QStringLiteral("proxy.local:3128"), {}, {}, {}},
    };
    // Each field starts with some other value, to show that a direct connection clears the
    // parameters and does not merely leave them as they were.
    ProxyParams proxy{QStringLiteral("left over"), 1, true, QStringLiteral("u"), QStringLiteral("p")};
    ApplyProxySettings(*module, proxy); // nothing stored yet: direct
    EXPECT_EQ(proxy.ProxyServer, QString());
    EXPECT_FALSE(proxy.BasicAuthentication);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " " + c.server.toStdString());
        SetItem(config->UserConfigDoc(), QStringLiteral("InternetConnection/ConnectionType"), c.type);
        SetItem(config->UserConfigDoc(), QStringLiteral("InternetConnection/ProxyServer"), c.server);
        SetItem(config->UserConfigDoc(), QStringLiteral("InternetConnection/ProxyUser"), c.user);
        SetItem(config->UserConfigDoc(), QStringLiteral("InternetConnection/ProxyPassword"), c.password);
        config->SaveUserConfig(false, true, false);
        // Unsaved changes do not count.
        SetItem(config->UserConfigDoc(), QStringLiteral("InternetConnection/ProxyServer"), QStringLiteral("other:1"));
        // The settings are read through the module from the database, not from the document in
        // memory, so the server set just above must not show up.
        ApplyProxySettings(*module, proxy);
        EXPECT_EQ(proxy.ProxyServer, c.expected.ProxyServer);
        EXPECT_EQ(proxy.ProxyPort, c.expected.ProxyPort);
        EXPECT_EQ(proxy.BasicAuthentication, c.expected.BasicAuthentication);
        EXPECT_EQ(proxy.ProxyUsername, c.expected.ProxyUsername);
        EXPECT_EQ(proxy.ProxyPassword, c.expected.ProxyPassword);
    }
}

// Two users of the shared orders document: each save writes only the
// saver's own changes onto the document as the other left it.
TEST_F(UserConfigTest, ASharedDocumentKeepsWhatAnotherUserSavedMeanwhile)
{
    // Expected outcome of both users' saves: Mine and Theirs stand side by side, Same has the text
    // saved last, and the deletion holds.
    const auto expectAll = [](TECXMLParser &document) {
        EXPECT_EQ(Item(document, QStringLiteral("Kept")), QStringLiteral("1"));
        EXPECT_EQ(Item(document, QStringLiteral("Group/Mine")), QStringLiteral("a"));
        EXPECT_EQ(Item(document, QStringLiteral("Group/Theirs")), QStringLiteral("b"));
        EXPECT_EQ(Item(document, QStringLiteral("Group/Same")), QStringLiteral("b"));
        // Looked up by index, because empty text from Item could not tell a deleted item from one
        // that is merely empty.
        EXPECT_EQ(document.Root()->IndexOfName(QStringLiteral("Dropped")), -1);
        EXPECT_EQ(Item(document, QStringLiteral("Later")), QStringLiteral("c"));
        EXPECT_EQ(document.Root()->Name(), QStringLiteral("BrelmoxOfferConfig"));
    };
    Start();
    SetItem(config->OfferConfigDoc(), QStringLiteral("Kept"), QStringLiteral("1"));
    SetItem(config->OfferConfigDoc(), QStringLiteral("Dropped"), QStringLiteral("1"));
    SetItem(config->OfferConfigDoc(), QStringLiteral("Group/Same"), QStringLiteral("0"));
    config->SaveUserConfig(false, false, true);
    {
        // The second user gets a data set of its own on the orders table, as a second program
        // would have. The other two tables can be shared because this test saves only the orders
        // document.
        const std::unique_ptr<DataSet> otherRows = OpenBoundDataSet(*module, QStringLiteral("userconfigo"), 14);
        UserConfig other(UserConfig::DataSets{userconfig.get(), UserConfigU.get(), otherRows.get(), offers, parts});
        // Loaded before the first user saves again, so this copy still has Same as "0" and knows
        // nothing of Mine. Writing it back whole would lose the first user's changes.
        other.LoaduserConfigParams(false);

        SetItem(config->OfferConfigDoc(), QStringLiteral("Group/Mine"), QStringLiteral("a"));
        SetItem(config->OfferConfigDoc(), QStringLiteral("Group/Same"), QStringLiteral("a"));
        config->SaveUserConfig(false, false, true);
        SetItem(other.OfferConfigDoc(), QStringLiteral("Group/Theirs"), QStringLiteral("b"));
        // Both users change this item, from "0" to "a" and from "0" to "b". The save that comes
        // later wins, so "b" is expected.
        SetItem(other.OfferConfigDoc(), QStringLiteral("Group/Same"), QStringLiteral("b"));
        other.OfferConfigDoc().Root()->Delete(QStringLiteral("Dropped"));
        other.SaveUserConfig(false, false, true);
    }
    // The first user's next save brings only what changed since its last.
    SetItem(config->OfferConfigDoc(), QStringLiteral("Later"), QStringLiteral("c"));
    // The first user's copy still holds Dropped and has Same as "a". Neither was changed since its
    // last save, so they must not be written over the other user's deletion and "b".
    config->SaveUserConfig(false, false, true);
    Reopen();
    Start();
    expectAll(config->OfferConfigDoc());
}

class DamagedConfigTest : public UserConfigTest {
protected:
    void SetUp() override
    {
        // The base class prepares the folder first. After that the user's data directory is moved
        // into it, because QStandardPaths follows XDG_DATA_HOME on Linux and the copies of damaged
        // blocks would otherwise land in the real data directory.
        UserConfigTest::SetUp();
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder.Path(QStringLiteral("home")).toUtf8());
    }
    void TearDown() override
    {
        // A variable that was not set before comes back empty, which counts as not set under the
        // XDG rules.
        qputenv("XDG_DATA_HOME", previousDataHome);
        UserConfigTest::TearDown();
    }
    QStringList DamagedCopies() const
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .entryList({QStringLiteral("*.damaged")}, QDir::Files);
    }
    // Without a row 0 the result is an empty array, the same as for an empty blob.
    QByteArray StoredBlob(SettingTable table) const { return Rows(table).value(0).value(QStringLiteral("B1")).toByteArray(); }

    QByteArray previousDataHome;
};

TEST_F(DamagedConfigTest, ADamagedDocumentIsReportedOnceAndReplacedOnlyWhenTheUserAgrees)
{
    const QByteArray damaged("not a configuration document");
    Catalogue(QStringLiteral("insert into userconfig (id, b1) values (0, ?)"), {damaged});
    // An empty blob in the orders table is not damage: the start below reports one message, and
    // that one is for the global document.
    FbExecute(module->IBTransactionO(), QStringLiteral("insert into userconfigo (id, b1) values (0, ?)"), {QByteArray("")});
    TBRSRV::CommitTransaction(module->IBTransactionO());
    userconfigo->Refresh();
    Start();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("GlobalConfigDoc")));
    EXPECT_EQ(Item(config->GlobalConfigDoc(), QStringLiteral("ConstrPricePostFormula")), QStringLiteral("[P]"));
    // Loading the same damaged block a second time must not report it again.
    config->LoaduserConfigParams(false);
    EXPECT_EQ(messages.size(), 1);

    // No: the damaged blob stays, a copy of it is kept, the other documents are saved.
    SetItem(config->UserConfigDoc(), QStringLiteral("GS"), QStringLiteral("1"));
    config->SaveUserConfig(true, true, true);
    // One message came from the load and the second is the question whether to replace the
    // document, which the handler answered with No.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(StoredBlob(C), damaged);
    EXPECT_FALSE(StoredBlob(U).isEmpty());
    EXPECT_FALSE(StoredBlob(O).isEmpty());
    // The copy is named after the document and the day it was made, in the ISO form
    // year-month-day.
    const QString copy = QStringLiteral("GlobalConfigDoc ") + QDate::currentDate().toString(Qt::ISODate) +
                         QStringLiteral(".damaged");
    EXPECT_EQ(DamagedCopies(), QStringList{copy});
    QFile kept(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(copy));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    // Yes replaces it; the copy is not made twice.
    answer = mrYes;
    // The damaged block is still stored after the first refusal, so the question comes again and
    // the count rises to 3.
    config->SaveUserConfig(true, false, false);
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(DamagedCopies(), QStringList{copy});
    Reopen();
    Start();
    // The replaced document loads without a message. The list belongs to the fixture and outlives
    // Reopen(), so an unchanged 3 means that nothing new was reported.
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(Item(config->UserConfigDoc(), QStringLiteral("GS")), QStringLiteral("1"));
    EXPECT_EQ(config->GetClientID(), 0);
}

TEST_F(DamagedConfigTest, ADamagedBlockOfOtherContentIsKeptBesideTheFirstCopy)
{
    // The returned path tells which copy holds the block. Other content under the same name and
    // day gets the next number, while content that has been kept before gets its old path back, so
    // repeated loads do not pile up copies.
    const QString first = KeepDamagedConfigBlock(QStringLiteral("UserConfigDoc"), "first");
    const QString second = KeepDamagedConfigBlock(QStringLiteral("UserConfigDoc"), "second");
    const QString stem = QStringLiteral("UserConfigDoc ") + QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(QFileInfo(first).fileName(), stem + QStringLiteral(".damaged"));
    EXPECT_EQ(QFileInfo(second).fileName(), stem + QStringLiteral(" (2).damaged"));
    // each content keeps the copy it has
    EXPECT_EQ(KeepDamagedConfigBlock(QStringLiteral("UserConfigDoc"), "second"), second);
    EXPECT_EQ(KeepDamagedConfigBlock(QStringLiteral("UserConfigDoc"), "first"), first);
    // Four calls with two different contents leave two files.
    EXPECT_EQ(DamagedCopies().size(), 2);
    QFile kept(second);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("second"));
}

TEST_F(UserConfigTest, CaptionsGoToTheFieldsThatExist)
{
    // Two data sets in memory take the place of the real ones. The second has only the ZRes
    // fields, so assigning captions has to cope with the R and Part fields it lacks.
    DataSet orders, batches;
    for (int n = 1; n <= 9; ++n)
        orders.FieldDefs().Add(QStringLiteral("R%1").arg(n), FieldType::Float);
    for (int n = 0; n <= 9; ++n) {
        orders.FieldDefs().Add(QStringLiteral("ZRes%1").arg(n), FieldType::WideString, 80);
        batches.FieldDefs().Add(QStringLiteral("ZRes%1").arg(n), FieldType::WideString, 80);
    }
    for (const QString &part : {QStringLiteral("Part"), QStringLiteral("Part1"), QStringLiteral("Part4")}) {
        orders.FieldDefs().Add(part + QStringLiteral("Name"), FieldType::WideString, 80);
        orders.FieldDefs().Add(part + QStringLiteral("Date"), FieldType::DateTime);
    }
    orders.CreateDataSet();
    batches.CreateDataSet();
    offers = &orders;
    parts = &batches;
    // The pointers to the data sets are handed over when the configuration is built, so setting
    // offers and parts alone would not reach the one made in SetUp().
    config = std::make_unique<UserConfig>(
        UserConfig::DataSets{userconfig.get(), UserConfigU.get(), userconfigo.get(), offers, parts});
    Start();
    const auto field = [](DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)); };
    EXPECT_EQ(field(orders, "R1")->DisplayLabel(), QStringLiteral("Изделие"));
    EXPECT_FALSE(field(orders, "R5")->Visible());
    EXPECT_EQ(field(orders, "ZRes0")->DisplayLabel(), QStringLiteral("ZRes0"));
    EXPECT_EQ(field(orders, "PartName")->DisplayLabel(), QStringLiteral("Производство"));
    EXPECT_EQ(field(orders, "PartDate")->DisplayLabel(), QStringLiteral("Производство Дата"));
    EXPECT_EQ(field(orders, "Part4Name")->DisplayLabel(), QStringLiteral("-"));
    Write(C, 1005, QStringLiteral("Монтаж"));
    Write(C, 400, QStringLiteral("Замерщик"));
    // Neither data set has a field for this caption, so loading must pass over it and still set
    // the other two.
    Write(C, 415, QStringLiteral("Нет такого поля"));
    config->LoadDGlobalParams(false);
    EXPECT_EQ(field(orders, "R5")->DisplayLabel(), QStringLiteral("Монтаж"));
    EXPECT_EQ(field(orders, "ZRes0")->DisplayLabel(), QStringLiteral("Замерщик"));
    EXPECT_EQ(field(batches, "ZRes0")->DisplayLabel(), QStringLiteral("Замерщик"));
    offers = parts = nullptr;
}

TEST_F(UserConfigTest, TheStoredBaseCurrencyNamesSumsWithoutASign)
{
    // The currency index is global to the process, so it is set back to 0 for the tests that
    // follow.
    const auto restore = qScopeGuard([] { SetCurrencyIndex(0); });
    Catalogue(QStringLiteral("insert into userconfig (id, i1) values (2, 3)"));
    Start();
    // An empty sign is replaced by that of the base currency, which row 2 holds as a number: 3
    // gives the rouble here, and 2 gives the hryvnia after the write below.
    EXPECT_EQ(CurrencySignOrDefault(QString()), QStringLiteral("руб."));
    Write(C, 2, 2);
    config->LoadDGlobalParams(false);
    EXPECT_EQ(CurrencySignOrDefault(QString()), QStringLiteral("грн."));
}

TEST_F(UserConfigTest, StoredAccessPasswordsAreTakenAtEverySettingsLoad)
{
    // Offers the current text once for each question and returns the verdict on it, so a wrong
    // text counts as a refused question.
    struct TypeOnce : AccessPasswordPrompt {
        QString Text;
        bool Ask(int, const QString &, const std::function<bool(const QString &)> &Accept) override
        {
            return Accept(Text);
        }
    } prompt;
    SetAccessPasswordPrompt(&prompt);
    // Row 10045 holds the password for operation 5. It is stored scrambled, and the check has to
    // match it against the plain text typed at the prompt.
    Catalogue(QStringLiteral("insert into userconfig (id, s1) values (10045, ?)"), {ScrambleStoredPassword(QStringLiteral("пять"))});
    Start();
    // An operation that is already granted passes without a question, so the grant is withdrawn to
    // make sure that the password is really asked for.
    SetAccessGranted(5, false);
    prompt.Text = QString();
    EXPECT_FALSE(CheckAccessPassword(5, QString(), QString()));
    prompt.Text = QStringLiteral("пять");
    EXPECT_TRUE(CheckAccessPassword(5, QString(), QString()));
    // The configurator stores a new password: the next load takes it.
    Write(C, 10045, ScrambleStoredPassword(QStringLiteral("шесть")));
    config->LoaduserConfigParams(false);
    SetAccessGranted(5, false);
    // The prompt still types the former password, which the reload must have made invalid.
    EXPECT_FALSE(CheckAccessPassword(5, QString(), QString()));
    prompt.Text = QStringLiteral("шесть");
    EXPECT_TRUE(CheckAccessPassword(5, QString(), QString()));
    // The prompt is a local object and the pointer to it is global, so it is taken away before the
    // test ends. The stored passwords are global too and are emptied for the tests that follow.
    SetAccessPasswordPrompt(nullptr);
    for (int i = 0; i <= 10; ++i)
        SetStoredAccessPassword(i, QString());
}

} // namespace

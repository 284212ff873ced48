/*
 * Runs report host functions against a started session, most of them from small Pascal scripts and
 * the readiness upload by a direct call. Run wraps a body in a script, registers the functions,
 * compiles and executes it on the report form, and hands back the error text; Var then reads the
 * script's variables. Outgoing requests go to loopback servers whose addresses are put into the
 * session's configuration documents. Results are checked in the module's data sets, in the string
 * lists and documents shared with the scripts, and in the database.
 */
#include "../data/dm/dm_test_support.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/dm/offers_change_log.h"
#include "data/dm_memory_sets.h"
#include "data/maintenance/writer_threads.h"
#include "data/dm/dm_hooks.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "common/loopback_servers.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/report_data_source.h"
#include "platform/script/script_engine.h"
#include "reports/custom_functions.h"
#include "reports/script/script_functions.h"
#include "reports/script/scripts_cu.h"
#include "reports/ui/reports_f.h"

#include <QBuffer>
#include <QImage>

namespace {

// The host's functions on a working session's data modules, run on the
// report form's main script.
class SessionFunctionsTest : public DMTest {
protected:
    // Start must run before module and dm are taken. The form is created last, when both globals
    // already point at the session, and TearDown destroys it first for the same reason.
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        BRSRV = module.get();
        DM = dm.get();
        form = std::make_unique<TReportsF>();
    }
    void TearDown() override
    {
        form.reset();
        CustomFunctionSlots().ReportDataSets = nullptr;
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // The error text when the script fails.
    QString Run(const QString &Body)
    {
        // The functions are registered after the text is set and before compiling, because the
        // compiler has to know their names. A compile error and an exception at run time both come
        // back as text, so an empty result means that the script ran to its end.
        OffersReportHost &host = *form;
        host.ClearMainScript();
        const QString text = QStringLiteral("var R, D: Variant;\nbegin\n") + Body + QStringLiteral("\nend.");
        form->fsMAIN->Engine().SetLines(text.split(u'\n'));
        host.AddCustomFunctions();
        if (!host.CompileMainScript())
            return host.ScriptErrorMessage();
        try {
            host.ExecuteMainScript();
        } catch (const Exception &error) {
            return error.Message();
        }
        return {};
    }
    // Reads a variable left by the latest Run. The next Run clears the script, so values have to
    // be checked before it.
    ScriptValue Var(const char *Name) { return form->fsMAIN->Engine().Variable(QString::fromLatin1(Name)); }
    void Configure(TECXMLParser &Document, const char *Group, const char *Name, const QString &Value)
    {
        Document.Root()->NamedItem(QLatin1String(Group))->NamedItem(QLatin1String(Name))->SetText(Value);
    }

    std::unique_ptr<TReportsF> form;
};

TEST_F(SessionFunctionsTest, RefreshOffersByQuerySelectsTheOrdersOfTheCondition)
{
    UserDataSource selected(QStringLiteral("offers_selected")), selof(QStringLiteral("offers_selof"));
    CustomFunctionSlots().ReportDataSets = [&] { return QList<ReportDataSource *>{&selected, &selof}; };
    // The orders grid selects every row of the list.
    QList<quint64> rows;
    // Stands in for the grid: it takes the bookmarks of whatever rows the offers list holds at
    // that moment, and the hook below returns them as the selection. The selection can only be
    // right if the list is refilled by the condition before this is called.
    CustomFunctionSlots().SelectAllOffers = [&] {
        rows.clear();
        for (int i = 0; i < dm->offers->RecordCount(); ++i)
            rows << dm->offers->BookmarkAt(i);
    };
    TDM::Hooks().SelectedOfferRows = [&] { return rows; };
    // The order is added after the session has started, so it can be found only if the offers are
    // read again.
    Exec(Orders, QStringLiteral("insert into offers (id) values (900001)"));

    ASSERT_EQ(Run(QStringLiteral("RefreshOffersByQuery('offers.id = 900001');")), QString());
    // The condition is part of the query and is not left behind as a filter on the data set.
    EXPECT_FALSE(dm->offers->Filtered());
    EXPECT_EQ(dm->SelectedOffers, QStringList(QStringLiteral("900001")));
    EXPECT_EQ(selected.RecordCount(), 1);
    EXPECT_EQ(selof.RecordCount(), 1);

    // No order has a negative ID. An empty result must also clear the earlier selection and the
    // report's rows, not leave the previous order in them.
    ASSERT_EQ(Run(QStringLiteral("RefreshOffersByQuery('offers.id = -5');")), QString());
    EXPECT_EQ(dm->SelectedOffers, QStringList());
    EXPECT_EQ(selected.RecordCount(), 0);
}

TEST_F(SessionFunctionsTest, ReadinessListGoesToTheConfiguredEndpointAndTheAnswerComesBack)
{
    // The answer is sent as windows-1251 bytes with the charset named in the header, so the
    // Cyrillic text comes back intact only if that encoding is used for decoding.
    LoopbackHttpServer server([](const HttpRequest &) {
        return LoopbackHttpServer::Reply{200, "text/plain; charset=windows-1251", TextToAnsi(QStringLiteral("Записано 2"))};
    });
    Configure(dm->UserConfigDoc(), "Ready", "Host", server.Address());
    Configure(dm->UserConfigDoc(), "Ready", "User", QStringLiteral("shop"));
    // List 1 is both the input and the output: its lines are posted, and the answer then replaces
    // them.
    TFSD::Instance().StringList(1) = {QStringLiteral("101;1"), QStringLiteral("102;1")};

    OffersReportHost &host = *form;
    host.HTTPStoreReady(1);
    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0].Target, QByteArray("/ready.php"));
    EXPECT_EQ(server.Requests[0].Parts().value(0).Body, QByteArray("shop"));
    // Each line ends with CRLF, including the last one.
    EXPECT_EQ(server.Requests[0].Parts().value(2).Body, QByteArray("101;1\r\n102;1\r\n"));
    EXPECT_EQ(TFSD::Instance().StringList(1), QStringList(QStringLiteral("Записано 2")));
    EXPECT_EQ(messages, QStringList(QStringLiteral("Записано 2")));
    // List number 21 is out of range and raises before anything is sent; the request count checked
    // further down is still 1.
    EXPECT_THROW(host.HTTPStoreReady(21), ERangeError);

    // without a site the user is told where to set it, and nothing is posted
    Configure(dm->UserConfigDoc(), "Ready", "Host", QString());
    try {
        host.HTTPStoreReady(1);
        ADD_FAILURE() << "posted";
    } catch (const Exception &error) {
        // RawMessage is compared because it still has the braces that mark text for translation,
        // so the check does not depend on the language.
        EXPECT_EQ(error.RawMessage(),
                  QStringLiteral("{Не задан сайт для выгрузки готовности (поле «Сайт» в настройках пользователя)}"));
    }
    EXPECT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(TFSD::Instance().StringList(1), QStringList(QStringLiteral("Записано 2")));
}

TEST_F(SessionFunctionsTest, SmsAnswersReachTheScriptAsAnArrayOrNull)
{
    // A single reply holds both the sign-in result and the send result, so it can answer either
    // request. A message text of none selects a reply without ResultArray elements.
    LoopbackHttpServer server([](const HttpRequest &Request) {
        const QByteArray items = Request.Body.contains("<text>none</text>") ? QByteArray()
                                                                            : "<ResultArray>a</ResultArray><ResultArray>b</ResultArray>";
        return LoopbackHttpServer::Reply{
            200, "text/xml; charset=utf-8",
            "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><AuthResponse xmlns=\"urn:gw\">"
            "<AuthResult>ok</AuthResult></AuthResponse><SendSMSResponse xmlns=\"urn:gw\"><SendSMSResult>"
                + items + "</SendSMSResult></SendSMSResponse></Body></Envelope>"};
    });
    // The namespace has to equal the xmlns of the elements in the canned reply.
    Configure(dm->GlobalConfigDoc(), "SmsGateway", "Namespace", QStringLiteral("urn:gw"));
    Configure(dm->GlobalConfigDoc(), "SmsGateway", "Endpoint", QStringLiteral("http://") + server.Address());

    ASSERT_EQ(Run(QStringLiteral("D := TurboSMS_SendSMS('me', 'pw', 'Shop', '+380', 'hi', '');\n"
                                 "R := IntToStr(VarArrayLowBound(D, 1)) + '..' + IntToStr(VarArrayHighBound(D, 1)) + D[0] + D[1];")),
              QString());
    // The array starts at 0, so two answers give the bounds 0..1, followed by the elements a and
    // b.
    EXPECT_EQ(Var("R").ToString(), QStringLiteral("0..1ab"));
    ASSERT_EQ(Run(QStringLiteral("D := TurboSMS_SendSMS('me', 'pw', 'Shop', '+380', 'none', ''); R := VarIsNull(D);")),
              QString());
    EXPECT_TRUE(Var("R").ToBoolean());

    Configure(dm->GlobalConfigDoc(), "SmsGateway", "Endpoint", QString());
    EXPECT_FALSE(Run(QStringLiteral("D := TurboSMS_SendSMS('me', 'pw', 'Shop', '+380', 'hi', '');")).isEmpty());
}

TEST_F(SessionFunctionsTest, MakeOfferCHRecordsTheScriptsDocument)
{
    TECXMLParser &document = TFunctions::Instance().VX(1);
    // VX(1) is the shared document that scripts see as VX1. It outlives the test, so it is cleared
    // before use and again afterwards.
    document.Clear();
    document.Root()->NamedItem(QStringLiteral("CMake"))->SetText(QStringLiteral("script"));
    dm->constructions->Close();
    ASSERT_EQ(Run(QStringLiteral("MakeOfferCH(9, 5, 7, VX1);")), QString());
    // The record is written by a background thread, so that thread is joined before the table is
    // read.
    JoinWriter(WriterThread::Statistics);
    document.Clear();
    OffersChangeDoc().Clear();

    TECXMLParser record;
    record.LoadFromBytesCompressed(
        Committed(Orders, QStringLiteral("select data from offers_ch where oid = 9")).toByteArray(), 0, 0, 0);
    // The script's own item is kept, and the second and third arguments are added to it as CID 5
    // and Action 7. The first argument, 9, is the oid by which the row was found.
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("CMake"))->Text(), QStringLiteral("script"));
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("CID"))->AsInteger(), 5);
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), 7);
}

TEST_F(SessionFunctionsTest, ProfilePictureIntoTheLogoTableAsItIsOrTurned)
{
    // The picture is not square, so a quarter turn shows in its size: 6 x 2 becomes 2 x 6.
    QImage wide(6, 2, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    DataSet &images = *dm->GMGS;
    images.Append();
    images.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    images.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("A1"));
    images.FieldByName(QStringLiteral("img1"))->SetAsBytes(png);
    images.Post();
    DataSet logo;
    // The logo table is created without rows; the functions under test have to supply the one they
    // write to.
    logo.FieldDefs() = MemoryDataSetFields(QStringLiteral("LogoCD"));
    logo.CreateDataSet();
    CalcEnvironment environment;
    environment.BindDataSet(QStringLiteral("LogoCD"), &logo);
    Calc().BindEnvironment(&environment);
    ReportCalcProfiles().Articles = {QStringLiteral("A1")};
    const auto picture = [&] {
        QImage image;
        image.loadFromData(logo.FieldByName(QStringLiteral("i1"))->AsBytes());
        return image.size();
    };

    ASSERT_EQ(Run(QStringLiteral("LoadIDImageToIMG('a1');")), QString());
    // The name is found regardless of case, and the stored bytes are copied unchanged, without
    // encoding the picture again.
    EXPECT_EQ(logo.FieldByName(QStringLiteral("i1"))->AsBytes(), png);
    ASSERT_EQ(Run(QStringLiteral("LoadIDImageToIMGEx('A1', 90);")), QString());
    EXPECT_EQ(picture(), QSize(2, 6));
    ASSERT_EQ(Run(QStringLiteral("LoadIDImageToIMG('none');")), QString());
    // An unknown name empties the field, so the picture of an earlier call cannot stay behind.
    EXPECT_TRUE(logo.FieldByName(QStringLiteral("i1"))->IsNull());
    // Outside the calculation's profiles the turned picture is left alone.
    ASSERT_EQ(Run(QStringLiteral("LoadIDImageToIMG('A1'); LoadIDImageToIMGEx('B2', 90);")), QString());
    // B2 is not among the Articles, so the second call changes nothing and the unturned picture of
    // the first call remains.
    EXPECT_EQ(picture(), QSize(6, 2));

    // The environment and the logo table are local to this test, so the global calculation must
    // let go of them before they are destroyed.
    Calc().BindEnvironment(nullptr);
    ReportCalcProfiles() = {};
}

} // namespace

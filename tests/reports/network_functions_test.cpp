/*
 * Checks the functions that reports use to send data out: readiness posts over HTTP, file storage
 * over FTP, a raw buffer to a socket and text messages through a SOAP gateway. Most tests start a
 * loopback server, call one function and then compare what the server recorded with the expected
 * parts, commands or bytes. Failures are provoked with error replies, refused commands or a port
 * nobody listens on, and they have to surface as Exception. One test goes through the script
 * engine, to show that such an error keeps its place in the script.
 */
#include "foundation/xml/utility_pas_zlib.h"
#include "common/event_wait.h"
#include "common/loopback_servers.h"
#include "platform/ansi_code_page.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "reports/network/ftp_store.h"
#include "reports/network/ready_posts.h"
#include "reports/network/script_http_client.h"
#include "reports/network/sms_gateway.h"
#include "reports/ui/reports_f.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

const ReadyEndpoint Endpoint{QString(), QStringLiteral("shop"), QStringLiteral("secret")};

// A part as "name|content type|transfer encoding|body".
QString Describe(const FormPart &Part)
{
    // Name and headers are read as UTF-8 but the body in the ANSI code page, which suits the
    // windows-1251 parts. A missing header leaves its place empty, as in "usr|text/plain;
    // charset=utf-8||shop".
    return QString::fromUtf8(Part.Name() + '|' + Part.Headers.value("content-type") + '|'
                             + Part.Headers.value("content-transfer-encoding") + '|')
           + AnsiToText(Part.Body);
}

QStringList Describe(const HttpRequest &Request)
{
    QStringList parts;
    for (const FormPart &part : Request.Parts())
        parts << Describe(part);
    return parts;
}

QByteArray Inflated(const QByteArray &Base64)
{
    // Undoes the packing of PostData in reverse order: base64 first, then the compression.
    return DecompressBytes(QByteArray::fromBase64(Base64));
}

// A port on which nothing listens.
quint16 ClosedPort()
{
    // Listening makes the system pick a free port. The probe closes when the function returns, so
    // the number then refuses connections; it has to be read before that.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

TEST(ReadyPosts, FieldsInOrderWithTheirCharsetsAndEncodings)
{
    LoopbackHttpServer server([](const HttpRequest &) {
        // The reply is encoded as its header says, so the Russian answer expected below also shows
        // that the client decodes by the reply's charset.
        return LoopbackHttpServer::Reply{200, "text/html; charset=windows-1251", TextToAnsi(QStringLiteral("Принято\r\n2"))};
    });
    // A copy, because the shared Endpoint is const and the server's port is known only once it
    // runs.
    ReadyEndpoint endpoint = Endpoint;
    endpoint.Host = server.Address() + QStringLiteral("/in.php");
    ScriptHttpClient client;

    // An empty host and user take the endpoint's.
    EXPECT_EQ(HttpPut(client, endpoint, QString(), QString(), QStringLiteral("ignored"), QStringLiteral("get"),
                      QByteArray("\x01\x02", 2)),
              QStringLiteral("Принято\r\n2"));
    EXPECT_EQ(StoreReadyDataToSite(client, endpoint, QStringLiteral("Заказ 5")), QStringLiteral("Принято\r\n2"));
    // The list is both input and output: its lines are posted, and the lines of the answer then
    // replace them.
    QStringList list{QStringLiteral("7;готов"), QStringLiteral("8")};
    StoreReadyList(client, endpoint, list);
    EXPECT_EQ(list, QStringList({QStringLiteral("Принято"), QStringLiteral("2")}));

    // Stops the test here if a request is missing, since the lines below index into the list.
    ASSERT_EQ(server.Requests.size(), 3);
    EXPECT_EQ(server.Requests[0].Target, QByteArray("/in.php"));
    EXPECT_EQ(server.Requests[0].Headers.value("user-agent"), QByteArray("Brelmox"));
    EXPECT_EQ(server.Requests[0].Headers.value("accept"), QByteArray("text/html, */*"));
    EXPECT_EQ(Describe(server.Requests[0]),
              QStringList({QStringLiteral("usr|text/plain; charset=utf-8||shop"),
                           QStringLiteral("psw|text/plain; charset=utf-8||secret"),
                           QStringLiteral("s|application/octet-stream|binary|\x01\x02"),
                           QStringLiteral("a|application/octet-stream|binary|get")}));
    // The file name in the header makes the binary part a file upload rather than a plain form
    // field.
    EXPECT_TRUE(server.Requests[0].Parts()[2].Headers.value("content-disposition").contains("filename="));
    EXPECT_EQ(Describe(server.Requests[1]),
              QStringList({QStringLiteral("usr|text/plain; charset=utf-8||shop"),
                           QStringLiteral("psw|text/plain; charset=utf-8||secret"),
                           QStringLiteral("s|text/plain; charset=windows-1251|binary|Заказ 5"),
                           QStringLiteral("a|text/plain; charset=utf-8||put")}));
    // The list goes to ready.php below the host's address, whereas the two calls before it post to
    // the address as given.
    EXPECT_EQ(server.Requests[2].Target, QByteArray("/in.php/ready.php"));
    // Every line ends with CR LF, the last one included. Index 2 is part s, after the user and the
    // password.
    EXPECT_EQ(Describe(server.Requests[2]).at(2),
              QStringLiteral("s|text/plain; charset=windows-1251|binary|7;готов\r\n8\r\n"));
}

TEST(ReadyPosts, PostDataPacksItsTextsAndAddsTheAccountUnlessTheAddressHasOne)
{
    LoopbackHttpServer server([](const HttpRequest &) { return LoopbackHttpServer::Reply{200, "text/plain", "ok"}; });
    ScriptHttpClient client;
    const QString base = QStringLiteral("http://") + server.Address();

    // Without a PDF there is no data_pdf part, which leaves three: user, psw and data.
    EXPECT_EQ(PostData(client, Endpoint, base + QStringLiteral("/post"), QStringLiteral("Окно 1200"), nullptr),
              QStringLiteral("ok"));
    const QByteArray pdf("%PDF-1.4 body");
    // The address already names a user, written with a capital letter, so no account parts are
    // added and only data and data_pdf remain.
    PostData(client, Endpoint, base + QStringLiteral("/post?User=x&psw=y"), QStringLiteral("d"), &pdf);

    ASSERT_EQ(server.Requests.size(), 2);
    const QList<FormPart> plain = server.Requests[0].Parts();
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0].Name() + '=' + plain[0].Body, QByteArray("user=shop"));
    EXPECT_EQ(plain[1].Name() + '=' + plain[1].Body, QByteArray("psw=secret"));
    EXPECT_EQ(plain[2].Name(), QByteArray("data"));
    EXPECT_EQ(plain[2].Headers.value("content-transfer-encoding"), QByteArray("binary"));
    // The base64 has to be one unbroken line. The text inside it is UTF-8, unlike the ANSI bodies
    // of the readiness posts.
    EXPECT_FALSE(plain[2].Body.contains('\n'));
    EXPECT_EQ(QString::fromUtf8(Inflated(plain[2].Body)), QStringLiteral("Окно 1200"));

    const QList<FormPart> own = server.Requests[1].Parts();
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own[0].Name(), QByteArray("data"));
    EXPECT_EQ(own[1].Name(), QByteArray("data_pdf"));
    EXPECT_EQ(Inflated(own[1].Body), pdf);
    // The query stays in the address exactly as the caller wrote it.
    EXPECT_EQ(server.Requests[1].Target, QByteArray("/post?User=x&psw=y"));
}

TEST(ReadyPosts, ErrorAnswersAndUnreachableHostsRaise)
{
    LoopbackHttpServer server([](const HttpRequest &) { return LoopbackHttpServer::Reply{500, "text/plain", "down"}; });
    ScriptHttpClient client;
    ReadyEndpoint endpoint = Endpoint;
    endpoint.Host = server.Address();
    // The server does answer here, so it is the status 500 that has to be turned into an
    // exception.
    EXPECT_THROW(StoreReadyDataToSite(client, endpoint, QStringLiteral("x")), Exception);
    endpoint.Host = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
    try {
        StoreReadyDataToSite(client, endpoint, QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const Exception &error) {
        // The user can only tell which site failed if the error carries the host and port that
        // were tried.
        EXPECT_TRUE(error.Arguments().join(u' ').contains(endpoint.Host));
    }
}

// Without a host the readiness posts go nowhere: the user is told where to
// set it, and no request leaves for "http:///ready.php".
TEST(ReadyPosts, WithoutAHostNothingIsPosted)
{
    ScriptHttpClient client;
    QStringList list{QStringLiteral("7;готов")};
    for (const auto &post : std::initializer_list<std::function<void()>>{
             [&] { StoreReadyDataToSite(client, Endpoint, QStringLiteral("x")); },
             [&] { StoreReadyList(client, Endpoint, list); },
             [&] { HttpPut(client, Endpoint, QString(), QString(), QString(), QStringLiteral("put"), "x"); }}) {
        try {
            post();
            // ADD_FAILURE records the failure and lets the loop go on to the other posts, where
            // FAIL would leave the test.
            ADD_FAILURE() << "posted";
        } catch (const Exception &error) {
            EXPECT_EQ(error.RawMessage(),
                      QStringLiteral("{Не задан сайт для выгрузки готовности (поле «Сайт» в настройках пользователя)}"));
        }
    }
    // The list is replaced only by an answer, so after a refused post the caller still has its own
    // lines.
    EXPECT_EQ(list, QStringList{QStringLiteral("7;готов")});
}

// Errors reach the script with the place of the statement.
TEST(ReadyPosts, AFailingPostStopsTheScriptAtItsStatement)
{
    TReportsF form;
    OffersReportHost &host = form;
    host.ClearMainScript();
    // The call stands on the third line of the script, which is the line expected in the error
    // position.
    form.fsMAIN->Engine().SetLines({QStringLiteral("var R: Variant;"), QStringLiteral("begin"),
                                    QStringLiteral("  R := PostData('http://127.0.0.1:%1/x', 'a', nil);").arg(ClosedPort()),
                                    QStringLiteral("end.")});
    // Comes before compiling, because the script calls PostData.
    host.AddCustomFunctions();
    ASSERT_TRUE(host.CompileMainScript()) << host.ScriptErrorMessage().toStdString();
    EXPECT_THROW(host.ExecuteMainScript(), Exception);
    // The position has its parts separated by a colon, and the first part is the line.
    EXPECT_EQ(host.ScriptErrorPosition().section(u':', 0, 0), QStringLiteral("3"));
}

// Runs FTPStoreFile against a loopback server with one account. Store sends the local file under a
// different remote name, so a mix-up of the two names would show.
class FtpStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new content");
    }
    void Store(const QString &Password = QStringLiteral("pw"))
    {
        FTPStoreFile(QStringLiteral("127.0.0.1:%1").arg(server.Port()), QStringLiteral("me"), Password, local,
                     QStringLiteral("up.txt"));
    }

    // Must be declared before local, whose initializer asks the folder for a path.
    QTemporaryDir folder;
    QString local = folder.filePath(QStringLiteral("local.txt"));
    LoopbackFtpServer server{QStringLiteral("me"), QStringLiteral("pw")};
};

TEST_F(FtpStoreTest, ReplacesTheRemoteFileOfTheRemoteName)
{
    server.PutFile(QStringLiteral("up.txt"), "old");
    Store();
    EXPECT_EQ(server.Files().value(QStringLiteral("up.txt")), QByteArray("new content"));
    const QStringList commands = server.Commands();
    // The old file is deleted before the new one is sent. The local name must not appear in any
    // command.
    EXPECT_LT(commands.indexOf(QStringLiteral("DELE up.txt")), commands.indexOf(QStringLiteral("STOR up.txt")));
    EXPECT_FALSE(commands.join(u' ').contains(QStringLiteral("local.txt")));
}

// The mend: a first upload finds nothing to delete and still stores.
TEST_F(FtpStoreTest, AFirstUploadStores)
{
    Store();
    EXPECT_EQ(server.Files().value(QStringLiteral("up.txt")), QByteArray("new content"));
}

TEST_F(FtpStoreTest, ARefusedDeleteOrLoginStoresNothing)
{
    // With the last argument true the server refuses to delete the file. Store then has to stop
    // before STOR, so the old content stays.
    server.PutFile(QStringLiteral("up.txt"), "kept", true);
    EXPECT_THROW(Store(), Exception);
    EXPECT_FALSE(server.Commands().contains(QStringLiteral("STOR up.txt")));
    // A wrong password fails at the login, and the file on the server is still the one put there
    // at the start.
    EXPECT_THROW(Store(QStringLiteral("wrong")), Exception);
    EXPECT_EQ(server.Files().value(QStringLiteral("up.txt")), QByteArray("kept"));
}

TEST(FPServer, TheBufferGoesInTheAnsiCodePageEndedByOneZeroByte)
{
    LoopbackSink sink;
    SendBufferToFPServer(QStringLiteral("127.0.0.1"), sink.Port(), QStringLiteral("Чек 1"));
    // The sink receives through the event loop, so events have to be served until the bytes
    // arrive.
    ServeEventsUntil([&sink] { return !sink.Received().isEmpty(); });
    // The zero byte is part of what is sent: it marks the end of the buffer, and there has to be
    // exactly one.
    EXPECT_EQ(sink.Received(), TextToAnsi(QStringLiteral("Чек 1")) + QByteArray(1, '\0'));
    EXPECT_THROW(SendBufferToFPServer(QStringLiteral("127.0.0.1"), ClosedPort(), QStringLiteral("x")), Exception);
}

// A gateway that wants Auth first (by its cookie) and answers SendSMS with
// as many results as the text names, 0 for none.
LoopbackHttpServer::Reply Gateway(const HttpRequest &Request)
{
    // Wraps a body in a SOAP 1.1 envelope with status 200. The fault reply uses only the Body of
    // the result, because it needs status 500 instead.
    const auto envelope = [](const QByteArray &Body) {
        return LoopbackHttpServer::Reply{
            200, "text/xml; charset=utf-8",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                + Body + "</soap:Body></soap:Envelope>"};
    };
    // The header value carries its own quotes, and the action is the namespace, a slash and the
    // method name.
    const QByteArray action = Request.Headers.value("soapaction");
    if (action == "\"urn:gw/Auth\"") {
        LoopbackHttpServer::Reply reply = envelope("<AuthResponse xmlns=\"urn:gw\"><AuthResult>ok</AuthResult></AuthResponse>");
        return reply;
    }
    if (action == "\"urn:gw/SendSMS\"" && Request.Body.contains("<text>fault</text>"))
        return {500, "text/xml; charset=utf-8",
                envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Нет денег</faultstring></soap:Fault>").Body};
    // Any text other than "none" gets two results, id0 and id1, so their order can be checked.
    const int count = Request.Body.contains("<text>none</text>") ? 0 : 2;
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "<ResultArray>id" + QByteArray::number(i) + "</ResultArray>";
    return envelope("<SendSMSResponse xmlns=\"urn:gw\"><SendSMSResult>" + items
                    + "</SendSMSResult></SendSMSResponse>");
}

TEST(SmsGateway, AuthThenSendSMSWithTheResultsInOrder)
{
    LoopbackHttpServer server(Gateway);
    const SmsGatewayAddress address{QStringLiteral("urn:gw"), QStringLiteral("http://") + server.Address() + "/soap"};
    ScriptHttpClient client;
    EXPECT_EQ(TurboSMS_SendSMS(client, address, QStringLiteral("me"), QStringLiteral("p<&>"), QStringLiteral("Shop"),
                               QStringLiteral("+380"), QStringLiteral("Привет"), QString()),
              QStringList({QStringLiteral("id0"), QStringLiteral("id1")}));
    // One call makes two requests: Auth comes first, with the login data, and SendSMS second, with
    // the message.
    ASSERT_EQ(server.Requests.size(), 2);
    EXPECT_EQ(server.Requests[0].Headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    // The password holds characters that have meaning in XML, so they must arrive escaped or the
    // envelope would break.
    EXPECT_TRUE(server.Requests[0].Body.contains("<password>p&lt;&amp;&gt;</password>"));
    EXPECT_TRUE(QString::fromUtf8(server.Requests[1].Body).contains(QStringLiteral("<text>Привет</text>")));

    // An answer without results is not an error; it gives an empty list.
    EXPECT_TRUE(TurboSMS_SendSMS(client, address, {}, {}, {}, {}, QStringLiteral("none"), {}).isEmpty());
    try {
        TurboSMS_SendSMS(client, address, {}, {}, {}, {}, QStringLiteral("fault"), {});
        FAIL() << "no error";
    } catch (const Exception &error) {
        // The fault text is passed on as the exception's only argument, so the user sees the
        // gateway's own reason.
        EXPECT_EQ(error.Arguments(), QStringList(QStringLiteral("Нет денег")));
    }
    EXPECT_THROW(SmsGatewayService(client, {QString(), address.Endpoint}), Exception);
}

} // namespace

#include "data/network/http_exchange.h"

#include "data/network/form_parts.h"

#include "stand_in_service.h"

#include "common/loopback_servers.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpMultiPart>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

TEST(HttpExchange, SchemeOnlyWhereThereIsNone)
{
    const std::pair<const char *, const char *> cases[] = {
        {"updates.example.com/", "http://updates.example.com/"},
        {"http://updates.example.com/", "http://updates.example.com/"},
        {"HTTP://updates.example.com", "HTTP://updates.example.com"},
        {"https://updates.example.com/", "https://updates.example.com/"},
        {"127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(WithHttpScheme(QString::fromLatin1(given)), QString::fromLatin1(expected)) << given;
}

TEST(HttpExchange, FailuresNeverShowTheAccount)
{
    StandInService service;
    service.Handler = [](const ReceivedRequest &) { return StandInAnswer{404, "gone", {}, false}; };
    const QUrl url(service.Url() + QStringLiteral("/get_updates_info/?login=me&password=t0p%20s3cret"));
    HttpExchange client;
    const HttpAnswer answer = client.Get(url);
    ASSERT_FALSE(answer.Ok());
    EXPECT_EQ(answer.Status, 404);
    EXPECT_FALSE(answer.Error.contains(QStringLiteral("s3cret"))) << answer.Error.toStdString();
    EXPECT_FALSE(answer.Error.contains(QStringLiteral("login="))) << answer.Error.toStdString();
    EXPECT_EQ(UrlForMessages(QUrl(QStringLiteral("http://u:pw@h/p/?password=x"))), QStringLiteral("http://h/p/"));
}

TEST(HttpExchange, ReplyElementFromRootOrChild)
{
    EXPECT_EQ(ReplyElement("<Answer><Result>ok</Result></Answer>", QStringLiteral("Result")), QStringLiteral("ok"));
    EXPECT_EQ(ReplyElement("<result>denied</result>", QStringLiteral("Result")), QStringLiteral("denied"));
    EXPECT_EQ(ReplyElement("<Answer><Other>1</Other></Answer>", QStringLiteral("Result")), QString());
}

namespace {

LoopbackHttpServer::Reply Written(std::function<void(QTcpSocket &)> Write)
{
    LoopbackHttpServer::Reply reply;
    reply.Write = std::move(Write);
    return reply;
}

} // namespace

// An answer past its bound is broken off as soon as the length it announces
// or the bytes received pass it, whatever its framing and whether a form was
// posted (a posted request starts later than it is made): nothing of it is
// kept, the client never holds much more than the bound, and the server sees
// it leave long before the answer's end.
TEST(HttpExchange, AnAnswerPastItsBoundIsBrokenOff)
{
    constexpr qint64 bound = qint64(1) << 20;
    struct Case {
        const char *What;
        std::function<void(QTcpSocket &)> (*Answer)(std::shared_ptr<qint64>);
        bool Posted;
    };
    const Case cases[] = {
        {"announced", [](std::shared_ptr<qint64> Sent) { return EndlessAnswer(qint64(1500) << 20, Sent); }, false},
        {"not announced", [](std::shared_ptr<qint64> Sent) { return EndlessAnswer(-1, Sent); }, false},
        {"chunked", EndlessChunkedAnswer, false},
        {"chunked, posted", EndlessChunkedAnswer, true},
    };
    for (const Case &test : cases) {
        const char *what = test.What;
        auto sent = std::make_shared<qint64>(0);
        const auto endless = test.Answer(sent);
        LoopbackHttpServer server([&endless](const HttpRequest &) { return Written(endless); });
        HttpExchange client;
        client.SetMaxBytes(bound);
        qint64 held = 0;
        client.Progress = [&held](qint64 Received, qint64) { held = std::max(held, Received); };
        const QUrl url(QStringLiteral("http://") + server.Address() + QStringLiteral("/"));
        QHttpMultiPart form(QHttpMultiPart::FormDataType);
        form.append(FormTextPart(QStringLiteral("a"), QStringLiteral("b")));
        const HttpAnswer answer = test.Posted ? client.Post(url, form) : client.Get(url);
        EXPECT_TRUE(answer.Cut) << what;
        EXPECT_TRUE(answer.Body.isEmpty()) << what;
        EXPECT_TRUE(answer.Error.contains(QStringLiteral("Ответ сервера слишком велик"))) << what;
        EXPECT_LT(held, 2 * bound) << what;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_LT(*sent, 64 * bound) << what << ": the transfer goes on";
    }

    // Within the bound the answer comes whole, announced or not.
    LoopbackHttpServer server([](const HttpRequest &) {
        LoopbackHttpServer::Reply reply;
        reply.Body = QByteArray(bound, 'y');
        return reply;
    });
    HttpExchange client;
    client.SetMaxBytes(bound);
    const HttpAnswer answer = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/")));
    EXPECT_FALSE(answer.Cut);
    EXPECT_EQ(answer.Body.size(), bound);
}

// The silence time-out never ends an answer that trickles; the total time
// does, with its own message.
TEST(HttpExchange, ARequestEndsAtItsTotalTime)
{
    LoopbackHttpServer server([](const HttpRequest &Request) {
        return Written(TrickledAnswer(Request.Target == "/short" ? QByteArray("abc") : QByteArray(100, 'x'), 100));
    });
    HttpExchange client;
    client.SetTimeout(1000);
    client.SetTotalTimeout(700);
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer cut = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/long")));
    EXPECT_TRUE(cut.Cut);
    EXPECT_TRUE(cut.Body.isEmpty());
    EXPECT_TRUE(cut.Error.contains(QStringLiteral("0.7"))) << cut.Error.toStdString();
    // A timer may come a little early.
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 5000);

    const HttpAnswer whole = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/short")));
    EXPECT_FALSE(whole.Cut);
    EXPECT_EQ(whole.Body, QByteArray("abc"));
}

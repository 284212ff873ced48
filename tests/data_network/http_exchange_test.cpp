#include "data/network/http_exchange.h"

#include "data/network/form_parts.h"

#include "stand_in_service.h"

#include "common/loopback_servers.h"
#include "common/event_wait.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QTemporaryDir>
#include <QTimer>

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
        const auto form = [](QHttpMultiPart &Form) { Form.append(FormTextPart(QStringLiteral("a"), QStringLiteral("b"))); };
        const HttpAnswer answer = test.Posted ? client.Post(url, form) : client.Get(url);
        EXPECT_TRUE(answer.Cut) << what;
        EXPECT_TRUE(answer.Body.isEmpty()) << what;
        EXPECT_TRUE(answer.Error.contains(QStringLiteral("Ответ сервера слишком велик"))) << what;
        EXPECT_LT(held, 2 * bound) << what;
        RunEventsFor(std::chrono::milliseconds(200));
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
// does, with its own message, long before the answer's end (a minute).
TEST(HttpExchange, ARequestEndsAtItsTotalTime)
{
    LoopbackHttpServer server([](const HttpRequest &Request) {
        return Written(TrickledAnswer(Request.Target == "/short" ? QByteArray("abc") : QByteArray(600, 'x'), 100));
    });
    HttpExchange client;
    // Many times the time between two bytes.
    client.SetTimeout(2000);
    client.SetTotalTimeout(4000);
    const HttpAnswer cut = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/long")));
    EXPECT_TRUE(cut.Cut);
    EXPECT_TRUE(cut.Body.isEmpty());
    EXPECT_TRUE(cut.Error.contains(QStringLiteral("Сервер не ответил за 4 с"))) << cut.Error.toStdString();

    const HttpAnswer whole = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/short")));
    EXPECT_FALSE(whole.Cut);
    EXPECT_EQ(whole.Body, QByteArray("abc"));
}

// The program told to end (SIGTERM quits the application, which ends every
// event loop) cuts a request under way with a message that says so, nothing
// of its answer kept; one made after it is cut at once.
TEST(HttpExchange, TheProgramsEndCutsARequestAndSaysSo)
{
    LoopbackHttpServer server([](const HttpRequest &) { return Written(TrickledAnswer(QByteArray(600, 'x'), 100)); });
    const QUrl url(QStringLiteral("http://") + server.Address() + QStringLiteral("/"));
    HttpExchange client;
    client.SetTotalTimeout(PatientWaitMs);
    HttpAnswer answers[2];
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&server] {
        if (!server.Requests.isEmpty())
            QCoreApplication::exit(0);
    });
    end.start(10);
    QTimer::singleShot(0, [&] {
        for (HttpAnswer &answer : answers)
            answer = client.Get(url);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    for (const HttpAnswer &answer : answers) {
        EXPECT_TRUE(answer.Cut);
        EXPECT_TRUE(answer.Body.isEmpty());
        EXPECT_TRUE(answer.Error.contains(QStringLiteral("Запрос прерван: программа завершается"))) << answer.Error.toStdString();
    }
}

// A redirect is followed with its verb and its whole form, files included, a
// few hops at most and never to another scheme; the body of a redirect goes
// nowhere. One it does not follow fails the request with its status and
// target, before anything reaches the sink.
TEST(HttpExchange, RedirectsAreFollowedWithTheWholeFormAFewHopsAtMost)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("upload.txt"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the file's content");
    }
    struct Case {
        const char *What;
        bool Posted;
        int Status;
        // Redirects before the answer; -1 for one to itself without end.
        int Hops;
        const char *Elsewhere;
        const char *Refusal;
    };
    const Case cases[] = {
        {"a post through 3 hops", true, 307, 3, nullptr, nullptr},
        {"a post moved for good", true, 301, 1, nullptr, nullptr},
        {"a post told to look elsewhere", true, 303, 1, nullptr, "Перенаправление не выполнено (303)"},
        {"a get told to look elsewhere", false, 303, 1, nullptr, nullptr},
        {"a post sent to itself", true, 307, -1, nullptr, "Слишком много перенаправлений (307)"},
        {"a get through 10 hops", false, 302, 10, nullptr, "Слишком много перенаправлений (302)"},
        {"a get sent to another scheme", false, 302, 1, "ftp://127.0.0.1/file", "Перенаправление не выполнено (302)"},
    };
    for (const Case &test : cases) {
        const char *what = test.What;
        LoopbackHttpServer server([&test](const HttpRequest &Request) {
            const int hop = Request.Target.mid(Request.Target.lastIndexOf('/') + 1).toInt();
            if (test.Hops >= 0 && hop >= test.Hops) {
                LoopbackHttpServer::Reply reply;
                reply.Body = "done";
                return reply;
            }
            const QByteArray next = test.Elsewhere ? QByteArray(test.Elsewhere)
                                    : test.Hops < 0 ? Request.Target
                                                    : "/hop/" + QByteArray::number(hop + 1);
            return Written([&test, next](QTcpSocket &Socket) {
                Socket.write("HTTP/1.1 " + QByteArray::number(test.Status) + " Moved\r\nLocation: " + next
                             + "\r\nContent-Length: 5\r\n\r\nmoved");
            });
        });
        HttpExchange client;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const QUrl url(QStringLiteral("http://") + server.Address() + QStringLiteral("/hop/0"));
        const HttpAnswer answer =
            test.Posted ? client.Post(url,
                                      [&fileName](QHttpMultiPart &Form) {
                                          Form.append(FormTextPart(QStringLiteral("a"), QStringLiteral("b")));
                                          AddFormFilePart(Form, QStringLiteral("f"), fileName);
                                      },
                                      &sink)
                        : client.Get(url, &sink);
        if (test.Refusal) {
            EXPECT_TRUE(answer.Cut) << what;
            EXPECT_TRUE(answer.Error.contains(QString::fromUtf8(test.Refusal))) << what << ": " << answer.Error.toStdString();
            EXPECT_EQ(answer.Status, test.Status) << what;
            EXPECT_TRUE(sink.data().isEmpty()) << what;
            EXPECT_LE(server.Requests.size(), 6) << what;
        } else {
            EXPECT_TRUE(answer.Ok()) << what << ": " << answer.Error.toStdString();
            EXPECT_EQ(answer.Status, 200) << what;
            EXPECT_EQ(sink.data(), QByteArray("done")) << what;
            EXPECT_EQ(server.Requests.size(), test.Hops + 1) << what;
        }
        for (const HttpRequest &request : std::as_const(server.Requests)) {
            EXPECT_EQ(request.Method, QByteArray(test.Posted ? "POST" : "GET")) << what;
            if (!test.Posted)
                continue;
            const QList<FormPart> parts = request.Parts();
            ASSERT_EQ(parts.size(), 2) << what << " to " << request.Target.constData();
            EXPECT_EQ(parts[0].Body, QByteArray("b")) << what;
            EXPECT_EQ(parts[1].Body, QByteArray("the file's content")) << what;
        }
    }
}

// Header lines without end, or a chunk-size line without end, are broken off
// at their bounds, not at the request's time: the request fails without a
// status, and the server sees the client leave at once. The next request is
// answered.
TEST(HttpExchange, AHeadOrAChunkLineWithoutEndIsBrokenOffAtItsBound)
{
    const std::pair<const char *, std::function<void(QTcpSocket &)> (*)(std::shared_ptr<qint64>)> cases[] = {
        {"header lines", EndlessHeaderAnswer},
        {"a chunk-size line", EndlessChunkSizeAnswer},
    };
    for (const auto &[what, endless] : cases) {
        auto sent = std::make_shared<qint64>(0);
        const auto writer = endless(sent);
        LoopbackHttpServer server([&writer](const HttpRequest &Request) {
            if (Request.Target == "/next") {
                LoopbackHttpServer::Reply reply;
                reply.Body = "next";
                return reply;
            }
            return Written(writer);
        });
        HttpExchange client;
        client.SetTotalTimeout(PatientWaitMs);
        const QString base = QStringLiteral("http://") + server.Address();
        const HttpAnswer answer = client.Get(QUrl(base + QStringLiteral("/")));
        EXPECT_FALSE(answer.Ok()) << what;
        EXPECT_EQ(answer.Status, 0) << what;
        EXPECT_TRUE(answer.Error.contains(QStringLiteral("Служебная часть ответа сервера слишком велика")))
            << what << ": " << answer.Error.toStdString();
        const qint64 sentAtEnd = *sent;
        RunEventsFor(std::chrono::milliseconds(200));
        EXPECT_LT(*sent, sentAtEnd + (qint64(4) << 20)) << what << ": the transfer goes on";
        EXPECT_EQ(client.Get(QUrl(base + QStringLiteral("/next"))).Body, QByteArray("next")) << what;
    }
}

// A connection closed in the middle of a line, or short of the body's
// length, fails the request as a closed connection, not at a time limit,
// with time limits or without. A body that runs to the connection's end
// comes whole, however far past the client's read-ahead it goes.
TEST(HttpExchange, AConnectionClosedBeforeTheAnswersEndFailsAtOnce)
{
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::pair<const char *, QByteArray> cases[] = {
        {"a status line", "HTTP/1.1 200 O"},
        {"a header line", "HTTP/1.1 200 OK\r\nContent-Ty"},
        {"a chunk-size line", chunked + "1"},
        {"a chunk's line end", chunked + "3\r\nabc\r"},
        {"a trailer line", chunked + "3\r\nabc\r\n0\r\nX-Tr"},
        {"a TLS alert on a plain port", QByteArray("\x15\x03\x01\x00\x02\x02\x46", 7)},
        {"a body short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
    };
    for (const bool limited : {false, true}) {
        for (const auto &test : cases) {
            const char *what = test.first;
            const QByteArray &sent = test.second;
            LoopbackHttpServer server([&sent](const HttpRequest &) {
                return Written([&sent](QTcpSocket &Socket) {
                    Socket.write(sent);
                    Socket.disconnectFromHost();
                });
            });
            HttpExchange client;
            if (limited) {
                client.SetTimeout(5000);
                client.SetTotalTimeout(120000);
            }
            const HttpAnswer answer = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/")));
            EXPECT_EQ(answer.Status, 0) << what;
            EXPECT_TRUE(answer.Body.isEmpty()) << what;
            EXPECT_TRUE(answer.Error.contains(QStringLiteral("Сервер закрыл соединение")))
                << what << ": " << answer.Error.toStdString();
        }
    }

    const QByteArray body(3 << 20, 'z');
    LoopbackHttpServer server([&body](const HttpRequest &) {
        return Written([&body](QTcpSocket &Socket) {
            Socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            Socket.disconnectFromHost();
        });
    });
    HttpExchange client;
    client.SetMaxBytes(body.size());
    const HttpAnswer answer = client.Get(QUrl(QStringLiteral("http://") + server.Address() + QStringLiteral("/")));
    EXPECT_TRUE(answer.Ok()) << answer.Error.toStdString();
    EXPECT_EQ(answer.Body, body);
}

// A post, whose form carries the account, is redirected only on its own
// server: one sent to another host or port fails as a refused redirect
// before anything reaches there. A get still goes anywhere of its scheme.
TEST(HttpExchange, APostIsRedirectedOnlyOnItsOwnServer)
{
    LoopbackHttpServer other([](const HttpRequest &) {
        LoopbackHttpServer::Reply reply;
        reply.Body = "done";
        return reply;
    });
    const QByteArray otherPort = QByteArray::number(other.serverPort());
    struct Case {
        const char *What;
        bool Posted;
        // The target with %1 for the origin's port and %2 for the other server's.
        const char *Location;
        bool Followed;
    };
    const Case cases[] = {
        {"a post to its own address", true, "http://127.0.0.1:%1/hop/1", true},
        {"a post to another host name", true, "http://localhost:%1/hop/1", false},
        {"a post to another port", true, "http://127.0.0.1:%2/hop/1", false},
        {"a post to another port's https", true, "https://127.0.0.1:%2/hop/1", false},
        {"a get to another port", false, "http://127.0.0.1:%2/hop/1", true},
    };
    for (const Case &test : cases) {
        const char *what = test.What;
        QByteArray location;
        LoopbackHttpServer origin([&location](const HttpRequest &Request) {
            if (Request.Target == "/hop/1") {
                LoopbackHttpServer::Reply reply;
                reply.Body = "done";
                return reply;
            }
            return Written([location](QTcpSocket &Socket) {
                Socket.write("HTTP/1.1 307 Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
            });
        });
        location = QByteArray(test.Location)
                       .replace("%1", QByteArray::number(origin.serverPort()))
                       .replace("%2", otherPort);
        other.Requests.clear();
        HttpExchange client;
        client.SetTotalTimeout(5000);
        const QUrl url(QStringLiteral("http://") + origin.Address() + QStringLiteral("/hop/0"));
        const auto form = [](QHttpMultiPart &Form) {
            Form.append(FormTextPart(QStringLiteral("psw"), QStringLiteral("secret")));
        };
        const HttpAnswer answer = test.Posted ? client.Post(url, form) : client.Get(url);
        if (test.Followed) {
            EXPECT_TRUE(answer.Ok()) << what << ": " << answer.Error.toStdString();
            EXPECT_EQ(answer.Body, QByteArray("done")) << what;
            continue;
        }
        EXPECT_TRUE(answer.Cut) << what;
        EXPECT_EQ(answer.Status, 307) << what;
        EXPECT_TRUE(answer.Error.contains(QStringLiteral("Перенаправление не выполнено (307)")))
            << what << ": " << answer.Error.toStdString();
        EXPECT_EQ(origin.Requests.size(), 1) << what;
        EXPECT_TRUE(other.Requests.isEmpty()) << what;
    }
}

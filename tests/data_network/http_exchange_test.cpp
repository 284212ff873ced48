#include "data/network/http_exchange.h"

#include "stand_in_service.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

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

#include "shell/maintenance/translate_dict.h"

#include "maintenance_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(TranslateDict, FailedRequestLeavesOnlyItsKeyEmpty)
{
    StandInService service;
    service.Handler = [](const ReceivedRequest &request) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.Target)));
        // QUrlQuery does not read "+" as a space, so the comparison below matches only if the
        // spaces and the plus were percent-encoded properly.
        const QString text = query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        if (text == QStringLiteral("Окно + дверь"))
            return StandInAnswer{500, "failure", {}, false};
        return StandInAnswer{200, "<Answer><TranslationText>de:" + text.toUtf8() + "</TranslationText></Answer>", {},
                             false};
    };
    TECXMLParser dictionary;
    // Four cases: an empty de beside a filled en, a filled de, a self-closed de, and no language
    // item at all.
    dictionary.LoadFromBytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><Dict><Рама><de></de><en>Frame</en></Рама><Створка><de>Flügel</de></Створка>"
                             "<Окно_x><de/></Окно_x><Стекло/></Dict>");
    // An XML name cannot hold spaces or a plus, so the key is set after parsing.
    dictionary.Root()->SubItems(2)->SetName(QStringLiteral("Окно + дверь"));

    TranslateDictionary(dictionary, QStringLiteral("de"), service.Url());

    // Four entries less the already translated Створка; the failed request is counted once, so it
    // is not repeated.
    ASSERT_EQ(service.Requests.size(), 3);
    for (const ReceivedRequest &request : service.Requests) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.Target)));
        EXPECT_TRUE(request.Target.startsWith("/api/translate?")) << request.Target.constData();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), QStringLiteral("de"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), QStringLiteral("ru"));
        EXPECT_EQ(request.Headers.value("user-agent"), "Brelmox");
    }
    TXMLItem *root = dictionary.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("Рама"))->NamedItem(QStringLiteral("de"))->Text(), QStringLiteral("de:Рама"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Рама"))->NamedItem(QStringLiteral("en"))->Text(), QStringLiteral("Frame"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Створка"))->NamedItem(QStringLiteral("de"))->Text(), QStringLiteral("Flügel"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Окно + дверь"))->NamedItem(QStringLiteral("de"))->Text(), QString());
    // Follows the failed entry, so the run went on, and its de item had to be created.
    EXPECT_EQ(root->NamedItem(QStringLiteral("Стекло"))->NamedItem(QStringLiteral("de"))->Text(),
              QStringLiteral("de:Стекло"));
}

#include "config_window_support.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/catalogue_hooks.h"
#include "catalogue/clients_list.h"
#include "data/dmc/dmc.h"
#include "data/network/http_exchange.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "../shell_maintenance/stand_in_service.h"

#include <QLineEdit>
#include <QPushButton>

TEST(ClientsListUrlTest, OnlyAnAddressWithoutSchemeGetsOne)
{
    struct Case {
        const char *Server;
        const char *Url;
    };
    // The cases fix these rules: a scheme is recognised in any letter case, a closing slash is not
    // doubled, and spaces go even from the middle, so " updates .example " becomes
    // updates.example. The ampersand in p&q has to arrive as %26, or it would begin a second query
    // parameter.
    for (const Case &c : {Case{"updates.example/dealers", "http://updates.example/dealers/get_updates_users/?brelmox_psw=p%26q"},
                          Case{"https://updates.example/", "https://updates.example/get_updates_users/?brelmox_psw=p%26q"},
                          Case{"HTTP://updates.example", "http://updates.example/get_updates_users/?brelmox_psw=p%26q"},
                          Case{" updates .example ", "http://updates.example/get_updates_users/?brelmox_psw=p%26q"}}) {
        EXPECT_EQ(ClientsListUrl(QString::fromLatin1(c.Server), QStringLiteral("p&q")).toString(),
                  QString::fromLatin1(c.Url))
            << c.Server;
    }
}

TEST(ClientsListParseTest, AnAnswerThatIsNoXmlIsRefused)
{
    // The parser throws instead of returning an empty list, so a caller can tell a broken answer
    // from a dealer without clients.
    EXPECT_THROW(ParseClientsList("Service unavailable <html"), EConfigError);
    const QList<DealerClient> clients = ParseClientsList(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users><u><clients_id>3</clients_id><clients_name>Окна</clients_name>"
        "<regions_dsc>юг</regions_dsc></u></users>");
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.at(0).ID, QStringLiteral("3"));
    EXPECT_EQ(clients.at(0).Name, QStringLiteral("Окна"));
    EXPECT_EQ(clients.at(0).RegionDsc, QStringLiteral("юг"));
}

class ClientsListTest : public ConfigWindowTest {
protected:
    // Replaces the HttpGet hook with a real request, after the base set-up. A failed exchange
    // becomes an Exception carrying its error text, so the window meets it as a thrown error and
    // not as an empty body. The base TearDown clears the hook again.
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        CatalogueSessionHooks().HttpGet = [](const QUrl &Url) {
            HttpExchange http;
            const HttpAnswer answer = http.Get(Url);
            if (!answer.Ok())
                throw Exception(answer.Error);
            return answer.Body;
        };
    }

    // Gives each client as NAME/REGION_ID; a client without a region ends in the bare slash. The
    // loop moves the dataset's cursor to the end.
    QStringList Clients()
    {
        QStringList rows;
        DataSet &clients = Data("ds_baseclients");
        for (clients.First(); !clients.Eof(); clients.Next()) {
            rows << clients.FieldByName(QStringLiteral("NAME"))->AsString() + QLatin1Char('/') +
                        clients.FieldByName(QStringLiteral("REGION_ID"))->AsString();
        }
        return rows;
    }

    // Answers through Handler and keeps what it received in Requests.
    StandInService service;
};

TEST_F(ClientsListTest, ClientsComeWithTheirRegionMatchedIgnoringCase)
{
    // The DSC differs only in case from the answer's region, and in Cyrillic letters, so a
    // comparison that folds ASCII alone would miss it.
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name, dsc) values (4, 'Юг', 'ЮГ')"));
    service.Handler = [](const ReceivedRequest &) {
        StandInAnswer answer;
        answer.Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users>"
                             "<u><clients_id>3</clients_id><clients_name>Окна</clients_name><regions_dsc>юг</regions_dsc></u>"
                             "<u><clients_id>8</clients_id><clients_name>Двери</clients_name><regions_dsc>север</regions_dsc></u>"
                      "</users>";
        return answer;
    };
    Open();
    window->EditUpdatesURL->setText(service.Host() + QStringLiteral("/dealers"));
    window->EditUpdatesPSW->setText(QStringLiteral("s3"));
    window->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    // The first client gets region 4; no region matches the second one's text, so its REGION_ID
    // stays empty but the client is still listed.
    EXPECT_EQ(Clients(), (QStringList{QStringLiteral("Окна/4"), QStringLiteral("Двери/")}));
    ASSERT_EQ(service.Requests.size(), 1);
    EXPECT_EQ(service.Requests.at(0).Target, QByteArray("/dealers/get_updates_users/?brelmox_psw=s3"));
}

TEST_F(ClientsListTest, AnAnswerThatIsNoXmlLeavesTheListAsItWas)
{
    service.Handler = [](const ReceivedRequest &) {
        StandInAnswer answer;
        answer.Body = "<html>maintenance";
        return answer;
    };
    Open();
    DataSet &clients = Data("ds_baseclients");
    // This row stands for a list loaded earlier. It must survive, so the answer has to be parsed
    // before the old rows are cleared.
    clients.Append();
    clients.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    clients.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Старый"));
    clients.Post();
    window->EditUpdatesURL->setText(service.Url());
    window->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    // Exactly one message, and it names the wrong kind of answer instead of a bare parser error.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.at(0).startsWith(QStringLiteral("Сервер дилерских обновлений вернул не список клиентов")))
        << Messages.at(0).toStdString();
    EXPECT_EQ(Clients(), QStringList{QStringLiteral("Старый/")});
}

// The office's standard templates over three priced orders: the order
// statuses, the work queue, the readiness of orders and its upload, the
// delivery directions with their file, and the thermal figures of the
// positions.

#include "common/loopback_servers.h"
#include "designed_reports_support.h"
#include "report_test_support.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ansi_code_page.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "reports/directions_file.h"
#include "reports/script/scripts_prompt.h"
#include "reports/ui/reports_f.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Order 101 is in production and goes north; orders 102 and 103 wait in the
// work queue, 102 going south, 103 with no status, readiness or direction.
class OfficeTemplatesTest : public DesignedReportsTest {
protected:
    static void SetUpTestSuite()
    {
        DesignedReportsTest::SetUpTestSuite();
        TDM &dm = World().Module();
        FbTransaction &catalogue = dm.Module().IBTransactionG();
        const QString status = QStringLiteral("insert into status (id, name, o, p, hid) values (?, ?, 1, 0, 0)");
        FbExecute(catalogue, status, {1, QStringLiteral("Принят")});
        FbExecute(catalogue, status, {2, QStringLiteral("В производстве")});
        const QString production = QStringLiteral("insert into statusnp (id, name) values (?, ?)");
        FbExecute(catalogue, production, {1, QStringLiteral("Запущен")});
        FbExecute(catalogue, production, {2, QStringLiteral("Изготовлен")});
        TBRSRV::CommitTransaction(catalogue);
        for (DataSet *list : {dm.status_offers, dm.statusnp}) {
            list->Close();
            list->Open();
        }

        FbTransaction &orders = dm.Module().IBTransactionO();
        const QString direction = QStringLiteral("insert into directions (id, name, code, dsc) values (?, ?, ?, ?)");
        FbExecute(orders, direction, {1, QStringLiteral("Север"), QStringLiteral("N"), QStringLiteral("Северный район")});
        FbExecute(orders, direction, {2, QStringLiteral("Юг"), QStringLiteral("S"), QStringLiteral("Через мост")});
        FbExecute(orders, direction, {3, QStringLiteral("Запад"), QStringLiteral("W"), QString()});
        const QString order = QStringLiteral(
            "update offers set ztype = ?, statusid = ?, statusnpid = ?, statusnpdate = ?, zreadyd = ?, dateoutplan = ?, "
            "directid = ?, customertel = ? where id = ?");
        FbExecute(orders, order, {0, 2, 2, QDate(2026, 3, 20), QDate(2026, 3, 25), QDate(2026, 3, 27), 1,
                                  QStringLiteral("+7 900 111-22-33"), 101});
        FbExecute(orders, order, {2, 1, 1, QDate(2026, 3, 12), QDate(2026, 4, 2), QVariant(), 2, QString(), 102});
        FbExecute(orders, order, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QString(), 103});
        TBRSRV::CommitTransaction(orders);
        dm.offers->Refresh();
        StoreThermalFigures();
    }

    // The fixture's catalogue has no thermal data, so its calculations leave
    // the figures at 0: the positions get figures of their own, the third
    // one's resistance not computed.
    static void StoreThermalFigures()
    {
        const double figures[][3] = {{0.62, 1.1, 0.58}, {0.655, 1.1, 0.6}, {0, 1.4, 0}, {0.5, 1.25, 0.47}, {0.7125, 0.9, 0.66}};
        int next = 0;
        DataSet &rows = *World().Module().constructions;
        for (int order : DesignedReportsWorld::OrderIDs())
            for (int id : World().PositionIDs(order)) {
                World().SelectOrders({order});
                World().SelectPosition(id);
                const auto &[resistance, glazing, figure] = figures[next++];
                TECXMLParser offer;
                LoadFromBlob(offer, *rows.FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
                offer.Root()->NamedItem(QStringLiteral("RNPK"))->SetAsFloat(resistance);
                offer.Root()->NamedItem(QStringLiteral("KGlass"))->SetAsFloat(glazing);
                rows.Edit();
                SaveToBlob(offer, *rows.FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
                rows.FieldByName(QStringLiteral("OE"))->SetAsFloat(figure);
                rows.Post();
                rows.ApplyUpdates(-1);
            }
    }

    // Prepared on the three orders, printed on a fixed day.
    static const PreparedReport &Prepare(const QString &Code)
    {
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        QFile resource(QStringLiteral(":/reports/R") + Code);
        EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
        Report &report = World().Form().Host().BrelmoxReport();
        report.LoadTemplate(resource.readAll());
        report.Engine().SetVariable(QStringLiteral("Date"), ScriptValue(ScriptDate{ScriptDateFromQDateTime(
                                                                QDate(2026, 3, 16).startOfDay())}));
        report.PrepareReport();
        return report.Prepared();
    }

    // An order's sum as the orders list shows it, after its discounts.
    static double ListSum(int Order)
    {
        World().SelectOrders({Order});
        return World().Module().offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    }
    // The sum of an order's positions before their discounts.
    static double UndiscountedSum(int Order)
    {
        World().SelectOrders({Order});
        DataSet &positions = *World().Module().constructions;
        double sum = 0;
        for (positions.First(); !positions.Eof(); positions.Next())
            sum += positions.FieldByName(QStringLiteral("ZSUM"))->AsFloat();
        return sum;
    }

    static FbTransaction &Orders() { return World().Module().Module().IBTransactionO(); }
    // The directions as "ID|NAME|CODE|DSC|REGION_ID" in ID order; the file
    // keeps no difference between an empty text and none.
    static QStringList DirectionRows()
    {
        FbStatement rows(Orders(), QStringLiteral("select ID, coalesce(NAME, ''), coalesce(CODE, ''), "
                                                  "coalesce(DSC, ''), REGION_ID from directions order by ID"));
        rows.Execute();
        QStringList result;
        while (rows.Fetch()) {
            QStringList values;
            for (int c = 0; c < rows.ColumnCount(); ++c)
                values << rows.Value(c).toString();
            result << values.join(u'|');
        }
        return result;
    }
};

// Answers the scripts' file questions with one file while it lives.
class FileAnswer final : public ScriptsPrompt {
public:
    explicit FileAnswer(QString File)
        : FFile(std::move(File)), FPrevious(SetScriptsPrompt(this))
    {
    }
    ~FileAnswer() override { SetScriptsPrompt(FPrevious); }
    bool ShowPaneCutOptions(const QStringList &, bool, bool, bool, PaneCutChoice &) override { return false; }
    QStringList OpenFileNames(const ScriptFileDialog &, bool) override { return {FFile}; }
    QString SaveFileName(const ScriptFileDialog &) override { return FFile; }
    QString Directory(const QString &Start) override { return Start; }
    void CopyToClipboard(const QString &) override {}
    void PlaySound(const QString &) override {}
    void ShowDataSet(DataSet &) override {}

private:
    QString FFile;
    ScriptsPrompt *FPrevious;
};

QString Money(double Value)
{
    return FormatFloat(QStringLiteral("#,##0.00"), Value);
}

TEST_F(OfficeTemplatesTest, EachTemplatePrintsTheOrdersFiguresAndItsGoldens)
{
    const struct {
        const char *Code;
        const char *Object;
        std::string Expected;
    } cases[] = {
        {"31", "Cell4", "В производстве|Принят|"},
        {"31", "Cell5", "Изготовлен|Запущен|"},
        {"31", "Cell6", "20.03.2026|12.03.2026|"},
        {"31", "TotalLabel", "Заказов: 3"},
        {"32", "Cell1", "102|103"},
        {"32", "Cell5", "02.04.2026|"},
        {"32", "Cell6", "2|2"},
        {"32", "Cell7", QString(Money(ListSum(102)) + u'|' + Money(ListSum(103))).toStdString()},
        {"32", "Total7", Money(ListSum(102) + ListSum(103)).toStdString()},
        {"32", "Total6", "4"},
        {"32", "None", ""},
        {"XX_1", "Cell3", "+7 900 111-22-33||"},
        {"XX_1", "Cell6", "25.03.2026|02.04.2026|"},
        {"XX_1", "Cell7", "27.03.2026||"},
        {"XX_1", "Total4", "9"},
        {"xxx8", "Cell3", "Запад|Север|Юг"},
        {"xxx8", "Cell5", "0|1|0"},
        {"xxx8", "Total5", "1"},
        {"xx10", "Cell6", "3.36|5.04|1.68|1.68|3.36"},
    };
    // order 102 is 10 % off: the queue's sum is the discounted one
    ASSERT_GT(UndiscountedSum(102) - ListSum(102), 0.01);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Code) + ' ' + c.Object);
        EXPECT_EQ(Printed(Prepare(QLatin1String(c.Code)), QLatin1String(c.Object)), c.Expected);
    }
    for (const char *code : {"31", "32", "XX_1", "xxx8", "xx10"}) {
        SCOPED_TRACE(code);
        const PreparedReport &pages = Prepare(QLatin1String(code));
        ASSERT_GE(pages.PageCount(), 1);
        ExpectTemplateGoldens(QLatin1String(code), pages);
    }
}

// Every position prints the thermal resistance and the glazing's figure its
// offer holds and the figure its calculation left; a resistance not computed
// prints as a dash.
TEST_F(OfficeTemplatesTest, ThermalFiguresAreEachPositionsOwn)
{
    const PreparedReport &pages = Prepare(QStringLiteral("xx10"));
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell7")), "0.620|0.655|—|0.500|0.713");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell8")), "1.100|1.100|1.400|1.250|0.900");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell9")), "0.580|0.600|0.000|0.470|0.660");
}

// The work queue's column titles keep their words whole in every language
// of the program.
TEST_F(OfficeTemplatesTest, WorkQueueTitlesFitTheirCellsInEveryLanguage)
{
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    for (const char *language : {"ru", "ua", "en", "de", "it", "pl"}) {
        SetCurrentLanguage(QLatin1String(language));
        int titles = 0;
        for (const PreparedObject &memo : Prepare(QStringLiteral("32")).Page(0).Objects) {
            if (!memo.Name.startsWith(QLatin1String("DataHead")))
                continue;
            ++titles;
            EXPECT_TRUE(HoldsItsText(memo)) << language << ": " << memo.Text.toStdString();
        }
        EXPECT_EQ(titles, 8) << language;
    }
}

// An empty work queue prints its heading and says so.
TEST_F(OfficeTemplatesTest, AnEmptyWorkQueueSaysSo)
{
    FbTransaction &orders = World().Module().Module().IBTransactionO();
    FbExecute(orders, QStringLiteral("update offers set ztype = 0 where id in (102, 103)"));
    TBRSRV::CommitTransaction(orders);
    const std::string note = Printed(Prepare(QStringLiteral("32")), QStringLiteral("None"));
    FbExecute(orders, QStringLiteral("update offers set ztype = 2 where id in (102, 103)"));
    TBRSRV::CommitTransaction(orders);
    EXPECT_EQ(note, "Очередь в работу пуста.");
}

// The statuses also go to the file the user chooses, a record an order.
TEST_F(OfficeTemplatesTest, TheOrderStatusesGoToAFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("statuses.xml"));
    {
        FileAnswer answer(file);
        Prepare(QStringLiteral("31"));
    }
    TECXMLParser document;
    document.LoadFromFile(file);
    TXMLItem *root = document.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("OrderStatuses"));
    QStringList records;
    for (int i = 0; i < root->Count(); ++i) {
        QStringList values;
        for (const char *name : {"ID", "NO", "STATUS", "STATUSNP", "STATUSNPDATE", "ZREADYD"})
            values << root->SubItems(i)->NamedItem(QLatin1String(name))->Text();
        records << values.join(u'|');
    }
    EXPECT_EQ(records, (QStringList{QStringLiteral("101|101|В производстве|Изготовлен|2026-03-20|2026-03-25"),
                                    QStringLiteral("102|102|Принят|Запущен|2026-03-12|2026-04-02"),
                                    QStringLiteral("103|103||||")}));
}

// The readiness goes to the site of the user's settings and its answer is
// shown; without a site nothing is posted and the user is told so. The list
// prints either way.
TEST_F(OfficeTemplatesTest, TheReadinessGoesToTheConfiguredSite)
{
    LoopbackHttpServer server([](const HttpRequest &) {
        return LoopbackHttpServer::Reply{200, "text/plain; charset=windows-1251", TextToAnsi(QStringLiteral("Принято: 3"))};
    });
    TXMLItem *host = World().Module().UserConfigDoc().Root()->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("Host"));
    host->SetText(server.Address() + QStringLiteral("/ready"));
    const auto shown = World().Messages().size();
    std::string printed = Printed(Prepare(QStringLiteral("XX_1")), QStringLiteral("Total4"));
    host->SetText(QString());
    EXPECT_EQ(printed, "9");
    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0].Target, QByteArray("/ready"));
    const QList<FormPart> parts = server.Requests[0].Parts();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[2].Name(), QByteArray("s"));
    EXPECT_EQ(AnsiToText(parts[2].Body),
              QStringLiteral("101;101;2026-03-25;2026-03-27\r\n102;102;2026-04-02;\r\n103;103;;\r\n"));
    EXPECT_EQ(World().Messages().mid(shown), QStringList{QStringLiteral("Принято: 3")});

    printed = Printed(Prepare(QStringLiteral("XX_1")), QStringLiteral("Total4"));
    EXPECT_EQ(printed, "9");
    EXPECT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(World().Messages().mid(shown + 1),
              QStringList{QStringLiteral("Не задан сайт для выгрузки готовности (поле «Сайт» в настройках пользователя)")});
}

// Export, change, import: the directions of the file are back, one the file
// does not name stays; the import prints the directions as they now stand.
TEST_F(OfficeTemplatesTest, TheDirectionsGoToAFileAndComeBack)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("directions.xml"));
    const QStringList before = DirectionRows();
    FileAnswer answer(file);
    Prepare(QStringLiteral("xxx8"));
    FbExecute(Orders(), QStringLiteral("update directions set name = 'Восток', code = null, region_id = 5 where id = 1"));
    FbExecute(Orders(), QStringLiteral("delete from directions where id = 3"));
    FbExecute(Orders(), QStringLiteral("insert into directions (id, name) values (4, 'Новое')"));
    TBRSRV::CommitTransaction(Orders());

    const PreparedReport &pages = Prepare(QStringLiteral("xxx9"));
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell3")), "Запад|Новое|Север|Юг");
    EXPECT_EQ(Printed(pages, QStringLiteral("Source")), QString(QStringLiteral("Загружено из файла: ") + file).toStdString());
    EXPECT_TRUE(World().Module().Directions->Locate(QStringLiteral("ID"), 4)) << "the window's list reads them again";
    const QStringList after = DirectionRows();
    FbExecute(Orders(), QStringLiteral("delete from directions where id = 4"));
    TBRSRV::CommitTransaction(Orders());
    EXPECT_EQ(after, before + QStringList{QStringLiteral("4|Новое|||")});
}

// A file that is no directions file, or one record that does not fit, is
// refused with the record's row, and nothing of the file is written.
TEST_F(OfficeTemplatesTest, ADamagedDirectionsFileChangesNothing)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("directions.xml"));
    const QStringList before = DirectionRows();
    const QString good = QStringLiteral("<R1><ID>1</ID><NAME>Север-2</NAME></R1>");
    const struct {
        QString Records;
        QString Message;
    } cases[] = {
        {QStringLiteral("not a file of directions"), QStringLiteral("Файл %1 не является файлом направлений").arg(file)},
        {good + QStringLiteral("<R2><NAME>Без ID</NAME></R2>"),
         QStringLiteral("Файл направлений, строка 2: ID «» не целое положительное число")},
        {good + QStringLiteral("<R2><ID>1</ID></R2>"), QStringLiteral("Файл направлений, строка 2: ID 1 уже был выше")},
        // the generator would be set to it, and the next new direction overflow
        {good + QStringLiteral("<R2><ID>2147483647</ID></R2>"),
         QStringLiteral("Файл направлений, строка 2: ID 2147483647 больше наибольшего допустимого 2147483646")},
        {good + QStringLiteral("<R2><ID>9</ID><DSC>%1</DSC></R2>").arg(QString(81, u'ж')),
         QStringLiteral("Файл направлений, строка 2: DSC длиннее 80 знаков")},
        {good + QStringLiteral("<R2><ID>9</ID><REGION_ID>юг</REGION_ID></R2>"),
         QStringLiteral("Файл направлений, строка 2: регион «юг» не целое число")},
    };
    FileAnswer answer(file);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // UTF-8 with its byte order mark, as the export writes it
        damaged.write("\xEF\xBB\xBF"
                      + (c.Records.startsWith(u'<')
                             ? QString(QStringLiteral("<Directions>") + c.Records + QStringLiteral("</Directions>"))
                             : c.Records)
                            .toUtf8());
        damaged.close();
        try {
            Prepare(QStringLiteral("xxx9"));
            ADD_FAILURE() << "the file was taken";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().contains(c.Message)) << error.Message().toStdString();
        }
        EXPECT_EQ(DirectionRows(), before);
    }
}

} // namespace

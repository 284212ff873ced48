// The built-in templates of the order history, the price matrix, the info
// sheet and the offcut stock list, over selected priced orders.

#include "../offers/offers_window_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/reports/offer_exports.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ui/db_grid.h"
#include "reports/ui/reports_f.h"

#include <QDateTime>
#include <QFile>
#include <QTabWidget>

namespace {

// The report start reads no setting these templates depend on.
class NoSettings : public CalcSettings {
public:
    bool Flag(int) const override { return false; }
    int Integer(int) const override { return 0; }
    double Float(int) const override { return 0; }
    QString Text(int) const override { return {}; }
    std::pair<int, int> Integers(int) const override { return {}; }
    double ModelCoefficient(int) const override { return 1; }
    SwitchedRates Rates(int) const override { return {}; }
    ReportPositionLists ReportPosition(int) const override { return {}; }
};

// A change record as the change log stores it.
QByteArray ChangeRecord(const std::function<void(TXMLItem &)> &Fill)
{
    TECXMLParser record;
    Fill(*record.Root());
    return record.SaveToBytesCompressed(0, 0, 0);
}

void SetField(TXMLItem &Root, const char *Group, const char *Field, const char *Old, const char *New)
{
    TXMLItem *field = Root.NamedItem(QLatin1String(Group))->NamedItem(QString::fromUtf8(Field));
    field->NamedItem(QStringLiteral("V1"))->SetText(QString::fromUtf8(Old));
    field->NamedItem(QStringLiteral("V2"))->SetText(QString::fromUtf8(New));
}

void Stamp(TXMLItem &Root, int Action, int CID, const char *User)
{
    Root.NamedItem(QStringLiteral("CID"))->SetAsInteger(CID);
    Root.NamedItem(QStringLiteral("Action"))->SetAsInteger(Action);
    Root.NamedItem(QStringLiteral("User"))->SetText(QString::fromUtf8(User));
    Root.NamedItem(QStringLiteral("Host"))->SetText(QStringLiteral("OFFICE-2"));
}

class HistoryTemplatesTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        ReopenWindow([this] {
            const QString position = QStringLiteral(
                "insert into constructions (id, pid, pos, ctname, profname, furnname, x, y, q, zsum, zsumb) "
                "values (?, ?, ?, ?, 'Система 70', 'Фурнитура А', ?, ?, ?, ?, ?)");
            Exec(Orders, position, {11, 1, QStringLiteral("1"), QStringLiteral("Окно"), 1200, 1400, 2, 15000.5, 15000.5});
            Exec(Orders, position, {12, 1, QStringLiteral("2"), QStringLiteral("Дверь"), 900, 2100, 1, 20000, 20000});
            Exec(Orders, position, {21, 2, QStringLiteral("1"), QStringLiteral("Окно"), 600, 600, 3, 4500, 4500});
            for (int id : {1, 2})
                Exec(Orders, QStringLiteral("update offers set nonakl = ? where id = ?"), {100 + id, id});
        });
        Window().PageControl1->setCurrentWidget(Window().OTab);
        for (const char *name : {"LOGO", "i2", "i4"})
            logo.FieldDefs().Add(QLatin1String(name), FieldType::Blob);
        logo.CreateDataSet();
        environment.BindDataSet(QStringLiteral("LogoCD"), &logo);
        environment.BindDocument(QStringLiteral("GlobalConfigDoc"), &DM->GlobalConfigDoc());
        environment.BindDocument(QStringLiteral("UserConfigDoc"), &DM->UserConfigDoc());
        environment.BindSettings(&settings);
        Calc().BindEnvironment(&environment);
        form = std::make_unique<TReportsF>();
        DBGrid &grid = *Window().cxGridOffers;
        grid.ClearSelectedRows();
        for (int id : {1, 2}) {
            ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
            grid.SelectBookmark(DM->offers->GetBookmark(), true);
        }
    }
    void TearDown() override
    {
        PriceMatrixDoc().Clear();
        form.reset();
        Calc().BindEnvironment(nullptr);
        OffersWindowTest::TearDown();
    }

    const PreparedReport &Prepare(int Code)
    {
        QFile resource(QStringLiteral(":/reports/R%1").arg(Code));
        EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
        Report &report = form->Host().BrelmoxReport();
        report.LoadTemplate(resource.readAll());
        report.PrepareReport();
        return report.Prepared();
    }

    DataSet logo;
    NoSettings settings;
    CalcEnvironment environment;
    std::unique_ptr<TReportsF> form;
};

// The printed texts of the objects of that name, page after page, joined by "|".
std::string Printed(const PreparedReport &Pages, const QString &Name)
{
    QStringList texts;
    for (const PreparedPage &page : Pages.Pages())
        for (const PreparedObject &object : page.Objects)
            if (object.Name == Name)
                texts << object.Text;
    return texts.join(u'|').toStdString();
}

TEST_F(HistoryTemplatesTest, TheOrderHistoryWordsEachRecordedChange)
{
    const QString change = QStringLiteral("insert into offers_ch (id, zdate, oid, data) values (?, ?, ?, ?)");
    const QDateTime day(QDate(2026, 3, 2), QTime(9, 30));
    Exec(Orders, change, {1, day, 1, ChangeRecord([](TXMLItem &Root) { Stamp(Root, 0, 0, "Петров\rpetrov"); })});
    Exec(Orders, change, {2, day.addSecs(600), 1, ChangeRecord([](TXMLItem &Root) {
                              SetField(Root, "ConstrParams", "Ширина", "", "1200");
                              Root.NamedItem(QStringLiteral("CIDNo"))->SetAsInteger(1);
                              Stamp(Root, 1, 11, "Петров");
                          })});
    Exec(Orders, change, {3, day.addDays(1), 1, ChangeRecord([](TXMLItem &Root) {
                              SetField(Root, "OFChanges", "Адрес", "ул. Лесная, 5", "ул. Садовая, 12");
                              Stamp(Root, 6, -1, "Сидорова");
                          })});
    Exec(Orders, change, {4, day.addDays(2), 1, ChangeRecord([](TXMLItem &Root) {
                              Root.NamedItem(QStringLiteral("OType"))->SetAsInteger(3);
                              Stamp(Root, 5, 2, "Сидорова");
                          })});
    const PreparedReport &pages = Prepare(26);
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Printed(pages, QStringLiteral("Action")),
              "Создание заказа|Добавление изделия|Изменение данных заказа|Перенос в список «Предложения»");
    EXPECT_EQ(Printed(pages, QStringLiteral("Position")), "|1||");
    EXPECT_EQ(Printed(pages, QStringLiteral("User")), "Петров / petrov\nOFFICE-2|Петров\nOFFICE-2|Сидорова\nOFFICE-2|Сидорова\nOFFICE-2");
    EXPECT_EQ(Printed(pages, QStringLiteral("Details")), "|Ширина: 1200|Адрес: ул. Лесная, 5 → ул. Садовая, 12|");
    EXPECT_EQ(Printed(pages, QStringLiteral("When")), "02.03.2026 09:30|02.03.2026 09:40|03.03.2026 09:30|04.03.2026 09:30");
    EXPECT_EQ(Printed(pages, QStringLiteral("Empty")), "|Изменения заказа не записаны.");
}

TEST_F(HistoryTemplatesTest, ThePriceMatrixLaysEachPositionOutAsAGrid)
{
    TXMLItem *entry = PriceMatrixDoc().Root()->New();
    entry->NamedItem(QStringLiteral("OID"))->SetAsInteger(1);
    entry->NamedItem(QStringLiteral("CID"))->SetAsInteger(11);
    entry->NamedItem(QStringLiteral("X"))->SetAsInteger(3);
    entry->NamedItem(QStringLiteral("Y"))->SetAsInteger(2);
    TXMLItem *prices = entry->NamedItem(QStringLiteral("Prices"));
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            TXMLItem *point = prices->New();
            point->NamedItem(QStringLiteral("price"))->SetAsFloat(10000 + 1000 * i + 100 * j + 0.5);
            point->NamedItem(QStringLiteral("X"))->SetAsInteger(600 * i);
            point->NamedItem(QStringLiteral("Y"))->SetAsInteger(1000 * j);
            point->NamedItem(QStringLiteral("XT"))->SetAsInteger(i);
            point->NamedItem(QStringLiteral("YT"))->SetAsInteger(j);
        }
    const PreparedReport &pages = Prepare(27);
    EXPECT_EQ(Printed(pages, QStringLiteral("Position")), "Заказ № 101, позиция K1: Окно");
    EXPECT_EQ(Printed(pages, QStringLiteral("Label")), "Высота \\ ширина, мм|1000|2000");
    EXPECT_EQ(Printed(pages, QStringLiteral("Width")), "600|1200|1800");
    EXPECT_EQ(Printed(pages, QStringLiteral("Price")),
              "11\u00a0100.50|12\u00a0100.50|13\u00a0100.50|11\u00a0200.50|12\u00a0200.50|13\u00a0200.50");
}

TEST_F(HistoryTemplatesTest, TheInfoSheetGivesEachOrderItsPage)
{
    const PreparedReport &pages = Prepare(28);
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Printed(pages, QStringLiteral("Title")), "Информационный лист заказа № 101|Информационный лист заказа № 102");
    EXPECT_EQ(Printed(pages, QStringLiteral("Pos")), "K1|K2|K1");
    EXPECT_EQ(Printed(pages, QStringLiteral("TotalSum")), "35\u00a0000.50|4\u00a0500.00");
    EXPECT_EQ(Printed(pages, QStringLiteral("Due")), "35\u00a0000.50|4\u00a0500.00");
}

TEST_F(HistoryTemplatesTest, TheOffcutStockListNamesProfilesAndWorkshops)
{
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name) values (501, 'Рама 70 мм')"));
    Exec(Orders, QStringLiteral("insert into mans (id, name) values (3, 'Цех 1')"));
    const QString offcut = QStringLiteral(
        "insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, zrem, nocel, manid) "
        "values (?, ?, ?, ?, 'Белый', '', ?, ?, ?)");
    Exec(Orders, offcut, {1, 501, 1250, 2, QStringLiteral("Партия 5"), 4, 3});
    Exec(Orders, offcut, {2, 777, 600, 1, QString(), 0, 0});
    DM->ostprofiles->Close();
    DM->ostprofiles->Open();
    const PreparedReport &pages = Prepare(12);
    ASSERT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell2")), "Рама 70 мм|");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell8")), "Цех 1|");
    EXPECT_EQ(Printed(pages, QStringLiteral("Total6")), "3");
    EXPECT_EQ(Printed(pages, QStringLiteral("TotalLength")), "Общая длина обрезков, м: 3.10");
}

} // namespace

/*
 * Checks what a report's script and its memo expressions can reach: sources, variables and the
 * report itself. The fixture offers one source driven by hooks and one over a real data set.
 * Prepare builds a template with one band around the given script and memo text, runs it and
 * returns the printed lines; the script runs before the band prints, so its changes show in those
 * lines.
 */
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"

#include <gtest/gtest.h>

namespace {

// Orders Окно and Дверь as user records, offers 7 and 9 in a data set, and a
// report whose one band prints the script's results once an order.
class ReportScript : public testing::Test {
protected:
    void SetUp() override
    {
        orders.SetRecordCount(2);
        orders.SetOnMove([this](int record) { order = record; });
        orders.SetOnValue([this](const QString &) { return order == 0 ? QStringLiteral("Окно") : QStringLiteral("Дверь"); });
        // The fields must be defined before CreateDataSet builds the set from them.
        offers.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        offers.CreateDataSet();
        for (int id : {7, 9}) {
            offers.Append();
            offers.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            offers.Post();
        }
        report.AddDataSource(&orders);
        report.AddDataSource(&offersSource);
    }

    // The texts the band printed, one line an order.
    QStringList Prepare(const QString &script, const QString &memoText)
    {
        ReportObject memo;
        memo.Name = QStringLiteral("Line");
        memo.Rect = QRectF(0, 0, 150, 5);
        memo.Text = memoText;
        ReportBand data;
        data.DataSet = QStringLiteral("Orders");
        data.Height = 5;
        data.Objects = {memo};
        ReportTemplate text;
        // Each call sets a new template, so Title starts again from this value whatever an earlier
        // script made of it.
        text.Variables = {{QStringLiteral("Title"), ReportVariableType::String, QStringLiteral("нет")}};
        text.Script = script;
        text.Pages = {ReportPage{}};
        text.Pages[0].Bands = {data};
        report.SetTemplate(text);
        report.PrepareReport();
        QStringList lines;
        for (const PreparedObject &object : report.Prepared().Page(0).Objects)
            lines.append(object.Text);
        return lines;
    }

    // The value hook answers any name, so it is this field list that lets a script asking for
    // PRICE fail.
    UserDataSource orders{QStringLiteral("Orders"), {QStringLiteral("NAME")}};
    int order = 0;
    DataSet offers;
    // Refers to offers and therefore has to be declared after it.
    DataSetSource offersSource{offers, QStringLiteral("Offers")};
    Report report;
};

TEST_F(ReportScript, ReadsSourcesVariablesAndTheReport)
{
    const QString script = QStringLiteral(R"(var Names: String;
begin
  Orders.First;
  while not Orders.Eof do
  begin
    Names := Names + Orders['NAME'] + IntToStr(Orders.RecNo) + ';';
    Orders.Next;
  end;
  Offers.Next;
  Report.Variables['Title'] := Report.Variables['Title'] + ' ' + IntToStr(Orders.RecordCount);
  Names := Names + Report.GetDataSet('offers').UserName + IntToStr(Offers.Value['ID']);
end.)");
    const QStringList lines =
        Prepare(script, QStringLiteral("[Title] [Report.Variables['Title']] [Orders.Value['NAME']] [Orders.RecNo] [Offers['ID']]"));
    // RecNo counts from 0, and 'offers' finds the source in spite of its case.
    EXPECT_EQ(report.ScriptVariable(QStringLiteral("Names")), QVariant(QStringLiteral("Окно0;Дверь1;Offers9")));
    EXPECT_EQ(report.ScriptVariable(QStringLiteral("Title")), QVariant(QStringLiteral("нет 2")));
    // The band starts again at the first order although the script left Orders at its end. Offers
    // is not the band's source, so it stays on 9, where the script moved it.
    EXPECT_EQ(lines, (QStringList{"нет 2 нет 2 Окно 0 9", "нет 2 нет 2 Дверь 1 9"}));

    // Without a script the expressions still see the report and its sources.
    EXPECT_EQ(Prepare({}, QStringLiteral("[Report.Variables['Title']] [Offers.RecordCount] [Orders.UserName]")),
              (QStringList{"нет 2 Orders", "нет 2 Orders"}));
}

struct ScriptFault {
    const char *script;
    // Kept as text, since the error's arguments are compared as strings. Lines count from 1 and
    // blank ones count too.
    const char *line;
};

// A source the report lacks, a field its source lacks and a read-only property all stop the
// preparation at the script's line.
TEST_F(ReportScript, FaultsNameTheScriptLine)
{
    const ScriptFault faults[] = {
        {"begin\n  Report.GetDataSet('Nope').First;\nend.", "2"},
        {"var v: Variant;\nbegin\n  v := Orders['PRICE'];\nend.", "3"},
        {"begin\n\n  Orders.RecNo := 1;\nend.", "3"},
    };
    for (const ScriptFault &fault : faults) {
        try {
            Prepare(QString::fromUtf8(fault.script), QStringLiteral("-"));
            // Reports the case and goes on, so the remaining faults are still tried.
            ADD_FAILURE() << "prepared " << fault.script;
        } catch (const EReportError &error) {
            EXPECT_EQ(error.Arguments().value(0), QString::fromUtf8(fault.line)) << fault.script;
        }
    }
    // None of the three failed preparations may leave a page behind.
    EXPECT_EQ(report.Prepared().PageCount(), 0);
}

} // namespace

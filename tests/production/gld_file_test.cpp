/*
 * Compares the text GldFileText writes for one small cut input with a stored golden file, byte for
 * byte. GldInput and GldSettings serve both tests, so only the stock data set differs between
 * them. The second test derives its expected text from the golden one by replacing the ending.
 */
#include "cut_run_support.h"

#include "common/test_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "production/gld_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

CutInput GldInput()
{
    CutInput input = InputOf({SheetRow(6000, 1, 10000), SheetRow(3000, 1, 10000)},
                             {PartRow(2500, 1, 2), PartRow(1000.5, 1, 1)});
    input.Sheets[1].ID = 2;
    input.Parts[0].ZNO = QStringLiteral("Заказ 7");
    input.Parts[1].ZREM = QStringLiteral("дуб");
    input.Params.MAT = QStringLiteral("Рама");
    return input;
}

CutSettings GldSettings()
{
    CutSettings settings;
    settings.TrimX = 10;
    settings.SawWidth = 4;
    settings.PickSheetMode = true;
    settings.RemnantStep = 1;
    return settings;
}

QByteArray Golden()
{
    QFile file(FixturePath(QStringLiteral("production/window.gld")));
    // A failed open does not stop the test here, but the empty array then fails the comparison as
    // well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(GldFile, WithoutStockTheFileEndsWithTwoZeroLinesAsTheGoldenFile)
{
    const QByteArray text = GldFileText(GldInput(), GldSettings(), nullptr);
    EXPECT_EQ(text, Golden());
    EXPECT_TRUE(text.endsWith("\r\n0\r\n0\r\n"));
}

TEST(GldFile, StockRowsAreWrittenWithTheirFilterOff)
{
    DataSet store;
    for (const char *name : {"ID", "X", "Y", "ZQTY"})
        store.FieldDefs().Add(QLatin1String(name), FieldType::Integer);
    store.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 50);
    store.FieldDefs().Add(QStringLiteral("ZREM"), FieldType::WideString, 50);
    store.CreateDataSet();
    for (int id : {1, 2}) {
        store.Append();
        store.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        store.FieldByName(QStringLiteral("X"))->SetAsInteger(1200 * id);
        store.FieldByName(QStringLiteral("Y"))->SetAsInteger(1);
        store.FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(1);
        store.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Рама"));
        store.Post();
    }
    // The filter lets only row 1 through, yet both rows are expected in the file, and the filter
    // must still be on afterwards.
    store.SetOnFilterRecord([](DataSet &DS) { return DS.FieldByName(QStringLiteral("ID"))->AsInteger() == 1; });
    store.SetFiltered(true);
    QByteArray expected = Golden();
    // The two zero lines stand for no rows and no fields. Here they become 2 rows and 6 fields,
    // followed by ID, X, Y, ZQTY, NAME and an empty ZREM for each row; the escaped bytes are the
    // name in Windows-1251.
    expected.chop(int(qstrlen("0\r\n0\r\n")));
    expected += "2\r\n6\r\n1\r\n1200\r\n1\r\n1\r\n" + QByteArray("\xD0\xE0\xEC\xE0") + "\r\n\r\n"
                + "2\r\n2400\r\n1\r\n1\r\n" + QByteArray("\xD0\xE0\xEC\xE0") + "\r\n\r\n";
    EXPECT_EQ(GldFileText(GldInput(), GldSettings(), &store), expected);
    EXPECT_TRUE(store.Filtered());
}

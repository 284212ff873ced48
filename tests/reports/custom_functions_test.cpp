/*
 * Runs small scripts against the functions a report form registers for its scripts, and calls some
 * of the C++ routines behind them directly. Run wraps a script body, registers the functions,
 * compiles and executes on the form's main engine, and Var then reads the script's variables from
 * that same engine. Much of the input travels through state outside the form: the profile lists,
 * the function slots, the calculation flag and the currency index, which must be put back so that
 * one test doesn't change the next. The picture, bitmap and requirement table tests need no script
 * and work on data built in memory.
 */
#include "common/test_support.h"
#include "calc/state/calc_state.h"
#include "data/dm_memory_sets.h"
#include "foundation/utils/currency_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/script/script_engine.h"
#include "reports/custom_functions.h"
#include "reports/ui/reports_f.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Encodes a plain 4 x 3 picture in memory. Two calls with different colours give different bytes,
// which lets a test tell which picture was used.
QByteArray Png(QColor Colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The report form's main script with the host's functions; the hooks and
// lists the tests fill are emptied afterwards.
class CustomFunctionsTest : public ::testing::Test {
protected:
    // These three live outside the form, so a new fixture object would not reset them. An
    // assignment of {} empties all the profile lists at once.
    void TearDown() override
    {
        ReportCalcProfiles() = {};
        CustomFunctionSlots().StoredReportFigures = nullptr;
        Calc().VirtualConstruction = false;
    }

    ScriptEngine &Engine() { return form.fsMAIN->Engine(); }

    // Runs the script on fsMAIN as the orders window does; the error text
    // when it fails.
    QString Run(const QString &Body, const QString &Vars = QStringLiteral("R, D: Variant;"))
    {
        OffersReportHost &host = form;
        host.ClearMainScript();
        // Vars goes in right after "var " and must bring its own closing semicolon. With the
        // default Vars, the body "R := 1;" becomes "var R, D: Variant;", "begin", "R := 1;",
        // "end.", one engine line each.
        const QString text = QStringLiteral("var ") + Vars + QStringLiteral("\nbegin\n") + Body + QStringLiteral("\nend.");
        Engine().SetLines(text.split(u'\n'));
        // Comes before compiling, so that the names used in the body are already known to the
        // compiler.
        host.AddCustomFunctions();
        if (!host.CompileMainScript())
            return host.ScriptErrorMessage() + u' ' + host.ScriptErrorPosition();
        try {
            host.ExecuteMainScript();
        } catch (const Exception &error) {
            // Run-time errors come back as text, just as compile errors do, so a test can check a
            // refusal by its message. An exception not derived from Exception still leaves Run.
            return error.RawMessage();
        }
        // An empty string means the script compiled and ran to its end; the tests compare with
        // QString() for that.
        return {};
    }
    // Reads what the last script left in the engine, so it belongs after a successful Run.
    ScriptValue Var(const char *Name) { return Engine().Variable(QString::fromLatin1(Name)); }

    TReportsF form;
};

// Gives 0 both for a category that doesn't exist and for one without functions.
int FunctionCount(const ScriptEngine &Engine, const QString &Category)
{
    for (const ScriptFunctionCategory &category : Engine.FunctionCategories())
        if (category.name == Category)
            return int(category.functions.size());
    return 0;
}

// Finds the first function whose signature has the name directly followed by "(" or ";", and
// returns "category|signature|description". The following character keeps a name from matching a
// longer one that begins with it: LoadIDImageToIMG doesn't match "LoadIDImageToIMGEx(". The search
// is case-sensitive, and a signature of the form "Name: Type;" is not found. An empty description
// leaves the closing "|".
QString SignatureOf(const ScriptEngine &Engine, const QString &Name)
{
    for (const ScriptFunctionCategory &category : Engine.FunctionCategories())
        for (const ScriptFunctionInfo &function : category.functions)
            if (function.signature.contains(Name + u'(') || function.signature.contains(Name + u';'))
                return category.name + u'|' + function.signature + u'|' + function.description;
    return {};
}

// Registers into a separate engine twice. The first pass fixes the classes, signatures and counts,
// and the second must leave the counts as they were. The signatures found in both categories also
// show that the compared counts are not zero.
TEST_F(CustomFunctionsTest, RegisteredOnceWithTheirSignaturesAndCategories)
{
    ScriptEngine engine;
    form.AddCustomFunctions(engine);
    const int brelmox = FunctionCount(engine, QStringLiteral("Brelmox"));
    const int deprecated = FunctionCount(engine, QStringLiteral("Deprecated"));
    EXPECT_TRUE(engine.KnowsClass(QStringLiteral("TReportsF")));
    EXPECT_TRUE(engine.KnowsClass(QStringLiteral("TfrxUserDataset")));
    EXPECT_TRUE(engine.KnowsClass(QStringLiteral("TFSD")));
    EXPECT_TRUE(engine.KnowsClass(QStringLiteral("TFSDDB")));
    EXPECT_EQ(SignatureOf(engine, QStringLiteral("SendBufferToFPServer")),
              QStringLiteral("Brelmox|procedure SendBufferToFPServer( aAdr : String; aPort : Word; aBuffer : String );"
                             "|Send data to FP server (159 client)"));
    EXPECT_EQ(SignatureOf(engine, QStringLiteral("AddReportFileToSave")),
              QStringLiteral("Brelmox|procedure AddReportFileToSave(Caption,FileName:string;ClearBR:boolean;"
                             "HideReport : boolean = false; HideFile : boolean = false);|"));
    EXPECT_EQ(SignatureOf(engine, QStringLiteral("DisableCalcEngine")),
              QStringLiteral("Deprecated|procedure DisableCalcEngine;|"));
    EXPECT_EQ(SignatureOf(engine, QStringLiteral("LoadIDImageToIMGEx")),
              QStringLiteral("Brelmox|procedure LoadIDImageToIMGEx(ID:string;a:real);|a - rotate angle"));

    const auto categories = engine.FunctionCategories().size();
    form.AddCustomFunctions(engine);
    EXPECT_EQ(FunctionCount(engine, QStringLiteral("Brelmox")), brelmox);
    EXPECT_EQ(FunctionCount(engine, QStringLiteral("Deprecated")), deprecated);
    EXPECT_EQ(engine.FunctionCategories().size(), categories);
}

TEST_F(CustomFunctionsTest, ProfileListsNumbersAndTheEmptyFunctions)
{
    ReportCalcProfiles().Articles = {QStringLiteral("A100"), QStringLiteral("B200")};
    ReportCalcProfiles().IDs = {QStringLiteral("12_7"), QStringLiteral("12_9"), QStringLiteral("13_9")};
    // Goes index by index with IDs: 12_7 is at position 1, while 12_9 and 13_9 are at position 2.
    ReportCalcProfiles().Positions = {1, 2, 2};
    ASSERT_EQ(Run(QStringLiteral("R := IntToStr(IndexOfProfile('A100')) + IntToStr(IndexOfProfile('B200')) +\n"
                                 "  IntToStr(IndexOfProfile('a100')) + '|' + GetProfIDByNumConstr('12', 2) + '|' +\n"
                                 "  GetProfIDByNumConstr('13', 1) + '|' + FloatToStr(StrToReal('2,5') + StrToReal('0.25'));\n"
                                 "Brelmox_Debug('anything'); ClearConstrCache;")),
              QString());
    // Indexes count from 1 and 0 means not found, so A100, B200 and the lower-case a100 give "1",
    // "2" and "0". Construction 12 at position 2 is 12_9, and 13 has nothing at position 1, hence
    // the empty part. StrToReal takes both a comma and a point: 2.5 + 0.25 = 2.75.
    EXPECT_EQ(Var("R").ToString(), QStringLiteral("120|12_9||2.75"));

    // Price information needs the automation object, which is not there.
    EXPECT_TRUE(Run(QStringLiteral("R := getPriceInfoByArticul('A100');"))
                    .remove(u'{')
                    .remove(u'}')
                    .startsWith(QStringLiteral("Функция недоступна: getPriceInfoByArticul")));
}

TEST_F(CustomFunctionsTest, AnAmountInWordsWithoutASignIsInTheBaseCurrency)
{
    // The currency index is global and TearDown doesn't touch it. The guard also runs when
    // ASSERT_EQ leaves the test early.
    const auto restore = qScopeGuard([] { SetCurrencyIndex(0); });
    // An index other than the 0 restored above, so the result shows that a call without a sign
    // doesn't follow the selected currency.
    SetCurrencyIndex(3);
    ASSERT_EQ(Run(QStringLiteral("R := AmountInWords(2.5); D := AmountInWords(1, 'грн.');")), QString());
    EXPECT_EQ(Var("R").ToString(), QStringLiteral("два рубля 50 копеек"));
    EXPECT_EQ(Var("D").ToString(), QStringLiteral("одна гривна 00 копеек"));
}

TEST_F(CustomFunctionsTest, OldReportDataSpansRowsOneToTenAndColumnsMinusOneToTwenty)
{
    CustomFunctionSlots().StoredReportFigures = [] {
        // The braces zero the whole table, so the two cells set below are the only ones with other
        // values.
        ReportFigures figures{};
        figures[0][0] = 7;
        figures[9][19] = 3.5;
        return figures;
    };
    ASSERT_EQ(Run(QStringLiteral("D := GetOldReportData;\n"
                                 "R := IntToStr(VarArrayLowBound(D, 1)) + '..' + IntToStr(VarArrayHighBound(D, 1)) + ' ' +\n"
                                 "  IntToStr(VarArrayLowBound(D, 2)) + '..' + IntToStr(VarArrayHighBound(D, 2)) + ' ' +\n"
                                 "  FloatToStr(D[1, 1]) + ' ' + FloatToStr(D[10, 20]) + ' ' + FloatToStr(D[5, -1]) + ' [' + D[3, 0] + ']';")),
              QString());
    // The C++ table counts from 0 and the script array from 1, so figures[0][0] is D[1, 1] and
    // figures[9][19] is D[10, 20]. Columns -1 and 0 lie outside the stored figures: the first
    // reads as 0, the second as an empty text.
    EXPECT_EQ(Var("R").ToString(), QStringLiteral("1..10 -1..20 7 3.5 0 []"));

    // Without the orders window the function refuses by name.
    CustomFunctionSlots().StoredReportFigures = nullptr;
    EXPECT_TRUE(Run(QStringLiteral("D := GetOldReportData;")).contains(QStringLiteral("GetOldReportData")));
}

// A cancelled picker gives no address; the signature's string result makes it empty.
TEST_F(CustomFunctionsTest, MapAddressIsEmptyWhenThePickerIsCancelled)
{
    QString shown;
    CustomFunctionSlots().ChooseMapAddress = [&shown](const QString &Address) {
        shown = Address;
        return Address == QLatin1String("Kyiv") ? QStringLiteral("Kyiv, Khreshchatyk 1") : QString();
    };
    ASSERT_EQ(Run(QStringLiteral("R := GMGetAddr('Kyiv'); D := GMGetAddr('Lviv');")), QString());
    EXPECT_EQ(Var("R").ToString(), QStringLiteral("Kyiv, Khreshchatyk 1"));
    EXPECT_EQ(Var("D").ToString(), QString());
    // The slot is asked once per call in script order, so the last address seen is the one whose
    // pick was cancelled.
    EXPECT_EQ(shown, QStringLiteral("Lviv"));
}

// The mend: the skip flag lasts for the script that set it, and a flag the
// panel had set before stays.
TEST_F(CustomFunctionsTest, DisableCalcEngineLastsOnlyForItsRun)
{
    bool during = false;
    for (const bool before : {false, true}) {
        Calc().VirtualConstruction = before;
        OffersReportHost &host = form;
        host.ClearMainScript();
        // The steps of Run are spelled out here because Probe has to be registered between
        // AddCustomFunctions and the compilation.
        Engine().SetLines({QStringLiteral("begin DisableCalcEngine; Probe; end.")});
        host.AddCustomFunctions();
        // Called by the script after DisableCalcEngine, Probe samples the flag while the script is
        // still running; after the run it would be too late to see it.
        Engine().AddFunction(QStringLiteral("procedure Probe;"), [&during](const QString &, std::vector<ScriptValue> &) {
            during = Calc().VirtualConstruction;
            return ScriptValue();
        });
        ASSERT_TRUE(host.CompileMainScript());
        host.ExecuteMainScript();
        EXPECT_TRUE(during);
        // With before = false the flag goes false, true, false; with before = true it stays true
        // throughout. The second case would fail if the end of a run simply cleared the flag.
        EXPECT_EQ(Calc().VirtualConstruction, before);
    }
}

// Builds a small picture table with parent links and checks which pictures reach the two numbered
// files, which articles are refused, and where the search for a row ends.
TEST_F(CustomFunctionsTest, ProfilePicturesFollowTheirParentsIntoPcxFiles)
{
    DataSet images;
    images.FieldDefs() = MemoryDataSetFields(QStringLiteral("GMGS"));
    images.CreateDataSet();
    // Appends one picture row. An empty byte array leaves its field unset, and a PID of 0 names no
    // row here, so such a row has no parent.
    const auto row = [&](int ID, const char *Name, int PID, const QByteArray &img, const QByteArray &img1) {
        images.Append();
        images.FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
        images.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(Name));
        images.FieldByName(QStringLiteral("PID"))->SetAsInteger(PID);
        if (!img.isEmpty())
            images.FieldByName(QStringLiteral("img"))->SetAsBytes(img);
        if (!img1.isEmpty())
            images.FieldByName(QStringLiteral("img1"))->SetAsBytes(img1);
        images.Post();
    };
    row(1, "BASE", 0, {}, Png(Qt::red));
    row(2, "A1", 1, {}, {});
    row(3, "BOTH", 0, Png(Qt::green), Png(Qt::blue));
    // Rows 4 and 5 name each other as parent, which makes the endless chain for the last check.
    row(4, "LOOP", 5, Png(Qt::green), {});
    row(5, "LOOP2", 4, {}, Png(Qt::blue));
    // The list holds "a1" while the row is named "A1", so finding the picture below also shows
    // that rows are matched without regard to case.
    ReportCalcProfiles().Articles = {QStringLiteral("a1"), QStringLiteral("BOTH")};
    QTemporaryDir folder;

    // Only img1, inherited from the parent: the same picture in both files.
    SaveIDImageToPCX(images, QStringLiteral("a1"), folder.filePath(QStringLiteral("labels.fr3")));
    // The target name loses its extension and gains a number: labels.fr3 gives labels_1.pcx and
    // labels_2.pcx.
    const QByteArray first = ReadFileBytes(folder.filePath(QStringLiteral("labels_1.pcx")));
    ASSERT_FALSE(first.isEmpty());
    // 10 is the first byte of a PCX header, so the file was converted and is not the stored PNG.
    EXPECT_EQ(first.at(0), char(10));
    EXPECT_EQ(first, ReadFileBytes(folder.filePath(QStringLiteral("labels_2.pcx"))));

    SaveIDImageToPCX(images, QStringLiteral("BOTH"), folder.filePath(QStringLiteral("both.txt")));
    // BOTH has a green img and a blue img1, so each file must get its own picture.
    EXPECT_NE(ReadFileBytes(folder.filePath(QStringLiteral("both_1.pcx"))),
              ReadFileBytes(folder.filePath(QStringLiteral("both_2.pcx"))));

    // Outside the calculation's profiles nothing is written.
    SaveIDImageToPCX(images, QStringLiteral("BASE"), folder.filePath(QStringLiteral("base.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("base_1.pcx"))));

    // A parent chain that comes back stops at the last new row.
    ASSERT_TRUE(LocateProfileImage(images, QStringLiteral("loop")));
    // The search finds row 4, moves to its parent 5, and would return to 4, which it has already
    // visited. The data set is therefore left on row 5, even though LOOP has an img of its own.
    EXPECT_EQ(images.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    EXPECT_FALSE(LocateProfileImage(images, QStringLiteral("missing")));
}

TEST(ConvertBmpToPCX, ReplacesABitmapAndRefusesWhatItCannotConvertLeavingTheBuffer)
{
    const auto bitmap = [](int Width) {
        QImage image(Width, 2, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    };
    QByteArray bytes = bitmap(8);
    QBuffer bmp(&bytes);
    // The conversion replaces the contents of the same buffer, so it needs both reading and
    // writing.
    bmp.open(QIODevice::ReadWrite);
    TReportsF::ConvertBmpToPCX(bmp);
    // A PCX header takes 128 bytes, so anything longer carries pixel data as well.
    ASSERT_GT(bmp.data().size(), 128);
    EXPECT_EQ(bmp.data().at(0), char(10));

    // A small bitmap's header claiming 4095 x 8000 pixels.
    QByteArray claiming = bitmap(8);
    // In a BMP file the width is stored at byte 18 and the height at byte 22, both little-endian.
    // The pixel data stays that of an 8 x 2 picture.
    qToLittleEndian<qint32>(4095, claiming.data() + 18);
    qToLittleEndian<qint32>(8000, claiming.data() + 22);
    // not a picture; a picture wider than a PCX line holds; pixels missing
    for (const QByteArray &refused : {QByteArray("not a picture"), bitmap(5000), claiming}) {
        // The buffer works on a copy, which leaves the input unchanged for the comparison after
        // the throw.
        QByteArray kept = refused;
        QBuffer other(&kept);
        other.open(QIODevice::ReadWrite);
        EXPECT_THROW(TReportsF::ConvertBmpToPCX(other), EConvertError);
        EXPECT_EQ(other.data(), refused);
    }
}

// A made-up table whose cells spell out their own place, so a result shows exactly which row,
// column, line and cell it was read from.
class Requirements : public ProfileRequirementTables {
public:
    int ColumnCount(int) const override { return 5; }
    int LineCount(int, int Column) const override { return Column == 4 ? 2 : 1; }
    QString Cell(int Row, int Column, int Line, int Cell) const override
    {
        if (Cell == 8)
            return QStringLiteral("x,P%1,y").arg(Column + Line);
        return QStringLiteral("%1.%2.%3.%4").arg(Row).arg(Column).arg(Line).arg(Cell);
    }
};

TEST(GetSecondProfByID, FirstMatchingLineOfAnotherColumn)
{
    const Requirements tables;
    const struct {
        int I;
        const char *S;
        const char *S2;
        const char *S3;
    } cases[] = {
        {0, "P5", "7.4.1.4", "7.4.1.5"}, // column 4, second line, before column 5
        {4, "P5", "7.5.0.4", "7.5.0.5"}, // column 4 skipped
        {0, "P9", "old2", "old3"},       // nowhere: left as passed
        {0, "P2", "old2", "old3"},       // columns before 3 are not searched
    };
    for (const auto &c : cases) {
        // Preset afresh for each case, so that a search without a match can be told from one that
        // clears its results.
        QString s2 = QStringLiteral("old2"), s3 = QStringLiteral("old3");
        GetSecondProfByID(tables, 7, c.I, QString::fromLatin1(c.S), s2, s3);
        EXPECT_EQ(s2, QString::fromLatin1(c.S2)) << c.S << ' ' << c.I;
        EXPECT_EQ(s3, QString::fromLatin1(c.S3)) << c.S << ' ' << c.I;
    }
}

} // namespace

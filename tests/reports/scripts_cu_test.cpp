/*
 * Tests the functions a report script can call, some directly in C++ and the rest by running
 * script text in a ScriptEngine. Run wraps a body into a whole program, executes it and returns an
 * empty string or the error with its place; Var then reads the script's variables back for the
 * checks. File slots and string lists are reached through the TFSD singleton and not through the
 * engine, so a later script of the same test still finds them. TearDown closes the files, and
 * AddScriptFunctions empties the lists.
 */
#include "foundation/utils/registry.h"
#include "platform/ansi_code_page.h"
#include "platform/script/script_engine.h"
#include "reports/script/scripts_cu.h"
#include "reports/script/scripts_prompt.h"
#include "reports/script/sum_in_words.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An engine with the library, the registry in a folder of the test and the
// files of the test in Folder.
class ScriptLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These paths are static state of QSettings and count only for objects created later, so
        // they are set before the library is registered. Both scopes are redirected, which keeps
        // INI settings inside the temporary folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
        AddScriptFunctions(engine);
    }
    void TearDown() override { TFSD::Instance().Files().CloseAll(); }

    // Runs the script; the error text with its place when it fails.
    QString Run(const QString &body, const QString &vars = QStringLiteral("R: Variant;"))
    {
        const QString text = QStringLiteral("var ") + vars + QStringLiteral("\nbegin\n") + body + QStringLiteral("\nend.");
        engine.SetLines(text.split(QLatin1Char('\n')));
        if (engine.Execute())
            return {};
        // Without a translator the messages keep their braces.
        const QString message = engine.ErrorMessage().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        return QStringLiteral("%1 at %2:%3").arg(message).arg(engine.ErrorLine()).arg(engine.ErrorColumn());
    }
    ScriptValue Var(const char *name) { return engine.Variable(QString::fromLatin1(name)); }
    QString Path(const char *name) { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    ScriptEngine engine;
};

// These forms append the currency and coin names unchanged, while the number words agree with
// their group: 21000 takes the feminine одна тысяча, 2000000 the masculine два миллиона. A group
// of zeros is not named, as in 3022000000512, which has no millions or thousands.
TEST(SumInWords, RussianAndUkrainianAmountsWordForWord)
{
    const struct {
        double amount;
        const char *russian;
    } russian[] = {
        {0.45, "ноль грн. 45 коп."},
        {1, "один грн. 0 коп."},
        {21000, "двадцать одна тысяча грн. 0 коп."},
        {2000000, "два миллиона грн. 0 коп."},
        {11000, "одиннадцать тысяч грн. 0 коп."},
        {12.05, "двенадцать грн. 5 коп."},
        {12.996, "двенадцать грн. 100 коп."},
        {3'022'000'000'512.0, "три триллиона двадцать два миллиарда пятьсот двенадцать грн. 0 коп."},
    };
    for (const auto &c : russian)
        EXPECT_EQ(GetSumName(c.amount), QString::fromUtf8(c.russian)) << c.amount;
    EXPECT_EQ(GetSumName(2.5, QStringLiteral("руб."), QStringLiteral("к.")), QStringLiteral("два руб. 50 к."));
    EXPECT_EQ(GetSumNameU(1234.5), QStringLiteral("одна тисяча двісті тридцать чотири грн. 50 коп."));
    EXPECT_EQ(GetSumNameU(0.3), QStringLiteral("грн. 30 коп."));
    EXPECT_EQ(GetSumNameU(22000), QStringLiteral("двадцать дві тисячі грн. 0 коп."));
    EXPECT_THROW(GetSumName(-1), ERangeError);
    EXPECT_THROW(GetSumNameU(1'000'000), ERangeError);
}

// AmountInWords finds the sign regardless of case and outer spaces, as " usd " shows, and picks
// the noun by the last digits: 1 gives рубль, 2 gives рубля, 510 gives рублей, but 11 gives копеек
// although it ends in 1. The number takes the gender of the noun, hence двадцать одна гривна.
TEST(SumInWords, AmountsNameTheirCurrencyAndCoinsInTheFormTheirNumberTakes)
{
    // A sign without known noun forms is kept as written and its coins become a fraction, so 100.5
    // ends in 50/100. A negative amount is spelled from its absolute value after минус.
    const struct {
        double Amount;
        const char *Sign;
        const char *Words;
    } cases[] = {
        {510.38, "руб.", "пятьсот десять рублей 38 копеек"},
        {1, "руб.", "один рубль 00 копеек"},
        {2.01, "RUB", "два рубля 01 копейка"},
        {40.84, "Rbl.", "сорок рублей 84 копейки"}, // the sign as a German session shows it
        {2000000.03, "руб.", "два миллиона рублей 03 копейки"},
        {12.996, "руб.", "тринадцать рублей 00 копеек"}, // rounded to coins before the words
        {21.22, "грн.", "двадцать одна гривна 22 копейки"},
        {1002, "UAH", "одна тысяча две гривны 00 копеек"},
        {15.11, "грн.", "пятнадцать гривен 11 копеек"},
        {11.21, "$", "одиннадцать долларов 21 цент"},
        {44.04, " usd ", "сорок четыре доллара 04 цента"},
        {1, "€", "один евро 00 центов"},
        {3.41, "LEI", "три лея 41 бан"},
        {0.5, "KZT", "ноль тенге 50 тиынов"},
        {-7.5, "руб.", "минус семь рублей 50 копеек"},
        {100.5, "у.е.", "сто у.е. 50/100"}, // a sign of the user's own
    };
    for (const auto &c : cases)
        EXPECT_EQ(AmountInWords(c.Amount, QString::fromUtf8(c.Sign)), QString::fromUtf8(c.Words))
            << c.Amount << ' ' << c.Sign;
    EXPECT_THROW(AmountInWords(1e20, QStringLiteral("руб.")), ERangeError);
}

// Digits run from 0 to 9 and then A to Z. The second argument is a least width filled with zeros
// and not a limit: 36 in width 3 is 010, while 1295, which is 35 * 36 + 35, stays ZZ in width 1. A
// negative number gives an empty text.
TEST(ScriptCodes, Base36AndHexadecimal)
{
    EXPECT_EQ(IntTo26Z(35, 0), QStringLiteral("Z"));
    EXPECT_EQ(IntTo26Z(36, 3), QStringLiteral("010"));
    EXPECT_EQ(IntTo26Z(0, 2), QStringLiteral("00"));
    EXPECT_EQ(IntTo26Z(1295, 1), QStringLiteral("ZZ"));
    EXPECT_EQ(IntTo26Z(-5, 0), QString());
    EXPECT_EQ(z26toInt(QStringLiteral("zz")), 1295);
    EXPECT_EQ(z26toInt(QStringLiteral("1-")), 35); // a foreign character counts as -1
    EXPECT_EQ(ZIntToHexText(-1, 1), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(ZIntToHexText(255, 4), QStringLiteral("00FF"));
}

TEST_F(ScriptLibraryTest, TextFunctionsFromAScript)
{
    ASSERT_EQ(Run(QStringLiteral("A := StrReplace('ab','x','aabb'); B := StrReplace('a','a','aaa');\n"
                                 "C := IntToHex(-1, 1); D := W36ToInt('zz'); E := IntToW36(36, 3);\n"
                                 "F := mini(3, 2); G := maxr(1.5, 2.5); H := GetSumName(1);\n"
                                 "I := GetCRC32OfString('abc'); J := AnsiUpperCase('абв');\n"
                                 "K := AnsiCompareText('abc', 'ABD'); L := Utf8ToAnsi('РЇ');"),
                  QStringLiteral("A, B, C, E, H, J, L: string; D, F, I, K: Integer; G: Double;")),
              QString());
    // StrReplace takes the text to find, its replacement and the text to search: the ab inside
    // aabb becomes x. The next check replaces a by itself, which must end although each
    // replacement brings the searched text back.
    EXPECT_EQ(Var("A").ToString(), QStringLiteral("axb"));
    EXPECT_EQ(Var("B").ToString(), QStringLiteral("aaa"));
    EXPECT_EQ(Var("C").ToString(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(Var("D").ToInteger(), 1295);
    EXPECT_EQ(Var("E").ToString(), QStringLiteral("010"));
    EXPECT_EQ(Var("F").ToInteger(), 2);
    EXPECT_EQ(Var("G").ToDouble(), 2.5);
    EXPECT_EQ(Var("H").ToString(), QStringLiteral("один грн. 0 коп."));
    // The checksum has its top bit set, so as a signed 32-bit number it is negative; the cast
    // brings the expected value to that form.
    EXPECT_EQ(Var("I").ToInteger(), qint32(0xCA6598D0));
    EXPECT_EQ(Var("J").ToString(), QStringLiteral("АБВ"));
    // The result is negative because case is ignored and c comes before d. By character codes
    // alone, a comes after A and the sign would turn.
    EXPECT_LT(Var("K").ToInteger(), 0);
    // "РЇ" are the UTF-8 bytes of "Я" read in Windows-1251.
    EXPECT_EQ(Var("L").ToString(), QStringLiteral("Я"));
}

TEST_F(ScriptLibraryTest, AReservedCharacterRefusesTheReplacement)
{
    const QString error = Run(QStringLiteral("R := StrReplace('a', 'b', 'x' + Chr(174));"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Зарезервированный символ в функции замены текста: \"a\" \"b\" \"x®\"")))
        << error.toStdString();
    // Column 1 is the start of the statement, not of the call inside it, which begins at column 6.
    EXPECT_TRUE(error.endsWith(QStringLiteral("at 3:1"))) << error.toStdString();
}

TEST_F(ScriptLibraryTest, TextFilesAreWrittenAndReadBackByteForByte)
{
    const QString file = Path("out.txt");
    // One arg call fills every %1, so the same file is written, appended to and read. Each ReadLn
    // call consumes a whole line, so the string read after the integer starts at the line of the
    // real number.
    ASSERT_EQ(Run(QStringLiteral("OpenFileToWrite(3, '%1');\n"
                                 "WriteToFile(3, 'Привет ');\nWriteLnToFile(3, 'мир');\n"
                                 "WriteLnToFileI(3, -42);\nWriteLnToFileR(3, 1);\nCloseOpenedFile(3);\n"
                                 "AppendFileToWrite(4, '%1');\nWriteLnToFile(4, 'end');\nCloseOpenedFile(4);\n"
                                 "OpenTextFileForRead(7, '%1');\nReadLnStringFromTextFile(7, A);\n"
                                 "ReadLnIntegerFromTextFile(7, I);\nReadLnStringFromTextFile(7, B);\n"
                                 "ReadLnStringFromTextFile(7, C);\nE := EofOfFile(7);\nCloseOpenedTextFile(7);")
                      .arg(file),
                  QStringLiteral("A, B, C: string; I: Integer; E: Boolean;")),
              QString());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // WriteToFile adds no line end, so Привет and мир share a line. Comparing raw bytes also fixes
    // the CR LF line ends and the encoding, which is the ANSI code page and not UTF-8.
    EXPECT_EQ(written.readAll(), TextToAnsi(QStringLiteral("Привет мир\r\n-42\r\n 1.00000000000000E+0000\r\nend\r\n")));
    EXPECT_EQ(Var("A").ToString(), QStringLiteral("Привет мир"));
    EXPECT_EQ(Var("I").ToInteger(), -42);
    EXPECT_EQ(Var("B").ToString(), QStringLiteral(" 1.00000000000000E+0000"));
    EXPECT_EQ(Var("C").ToString(), QStringLiteral("end"));
    EXPECT_TRUE(Var("E").ToBoolean());
}

TEST_F(ScriptLibraryTest, EveryWriteReachesTheFileBeforeTheSlotCloses)
{
    // Slot 1 is still open when the file is read through a second handle below, so text held in a
    // buffer until closing would be missing.
    ASSERT_EQ(Run(QStringLiteral("OpenFileToWrite(1, '%1');\nWriteLnToFile(1, 'kept');").arg(Path("open.txt"))),
              QString());
    QFile file(Path("open.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept\r\n"));
}

// The form is a sign column, blank for zero and positive numbers, one digit, the point, 14
// decimals and an exponent of a letter, a sign and four digits: 1 + 1 + 1 + 14 + 6 = 23.
TEST(TextFileSlots, RealsInTheTwentyThreeCharacterForm)
{
    EXPECT_EQ(TextFileSlots::RealText(1), QStringLiteral(" 1.00000000000000E+0000"));
    EXPECT_EQ(TextFileSlots::RealText(-1234.5), QStringLiteral("-1.23450000000000E+0003"));
    EXPECT_EQ(TextFileSlots::RealText(0), QStringLiteral(" 0.00000000000000E+0000"));
    EXPECT_EQ(TextFileSlots::RealText(0.00125), QStringLiteral(" 1.25000000000000E-0003"));
}

// Bad numbers and files reach the script as errors at the statement.
TEST_F(ScriptLibraryTest, BadSlotsListsAndFilesFailAtTheStatement)
{
    // The expected line is that of the wrapped program: a one-line body fails at 3, and the first
    // case at 4 because its second statement is the faulty one. Lists are numbered from 1 but
    // their positions from 0, so position 0 fails here because list 1 is empty.
    const struct {
        const char *body;
        const char *message;
        int line;
    } cases[] = {
        {"R := 1;\nAddToStringList(21, 'x');", "Номер списка строк вне диапазона 1..20: 21", 4},
        {"OpenFileToWrite(11, 'x');", "Номер файла вне диапазона 1..10: 11", 3},
        {"R := StringOfStringList(1, 0);", "Индекс списка вне границ (0)", 3},
        {"OpenTextFileForRead(2, '/no/such/file');", "Не удалось открыть файл /no/such/file", 3},
        {"WriteLnToFile(5, 'x');", "Файл 5 не открыт для записи", 3},
    };
    for (const auto &c : cases) {
        const QString error = Run(QString::fromUtf8(c.body));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral(" at %1:").arg(c.line))) << error.toStdString();
    }
}

TEST_F(ScriptLibraryTest, ReadingPastTheEndOrWritingAReadSlotFails)
{
    QFile file(Path("one.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("only\r\n");
    file.close();
    // The scripts do not close slot 2, so the next run opens it while it is still in use, and that
    // has to work. The prefix also reads the only line, which puts a further read past the end.
    const QString open = QStringLiteral("OpenTextFileToRead(2, '%1');\nReadLnStringFromTextFile(2, S);\n").arg(file.fileName());
    EXPECT_TRUE(Run(open + QStringLiteral("ReadLnStringFromTextFile(2, S);"), QStringLiteral("S: string;"))
                    .startsWith(QStringLiteral("Чтение за концом файла")));
    EXPECT_TRUE(Run(open + QStringLiteral("WriteToFile(2, S);"), QStringLiteral("S: string;"))
                    .startsWith(QStringLiteral("Файл 2 не открыт для записи")));
    EXPECT_TRUE(Run(QStringLiteral("OpenTextFileToRead(2, '%1');\nReadLnIntegerFromTextFile(2, I);").arg(file.fileName()),
                    QStringLiteral("I: Integer;"))
                    .startsWith(QStringLiteral("Неверное целое число: only")));
}

TEST_F(ScriptLibraryTest, StringListsAndASecondRegistrationThatOnlyEmptiesThem)
{
    // From a, B, c, moving position 2 to 0 gives c, a, B, and setting position 1 gives c, x, B.
    // The search for b then finds B at position 2, since case is ignored.
    ASSERT_EQ(Run(QStringLiteral("AddToStringList(20, 'a'); AddToStringList(20, 'B'); AddToStringList(20, 'c');\n"
                                 "MoveStringOfStringList(20, 2, 0); SetStringOfStringList(20, 1, 'x');\n"
                                 "I := IndexOfStringList(20, 'b'); N := CountOfStringList(20);\n"
                                 "S := StringOfStringList(20, 0) + StringOfStringList(20, 1) + StringOfStringList(20, 2);"),
                  QStringLiteral("I, N: Integer; S: string;")),
              QString());
    EXPECT_EQ(Var("I").ToInteger(), 2);
    EXPECT_EQ(Var("N").ToInteger(), 3);
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("cxB"));
    const size_t functions = engine.FunctionCategories().size();
    AddScriptFunctions(engine);
    EXPECT_TRUE(TFSD::Instance().StringList(20).isEmpty());
    EXPECT_EQ(engine.FunctionCategories().size(), functions);
    EXPECT_EQ(Var("DecimalSeparator").ToString().size(), 1);
}

TEST_F(ScriptLibraryTest, RegistersSixtyFunctionsInTheirCategories)
{
    // A bare engine may bring functions of its own, so only the difference of the two counts
    // belongs to the library. Adding or removing a library function means changing the 60.
    const auto count = [](const ScriptEngine &e, QStringList *categories) {
        int n = 0;
        for (const ScriptFunctionCategory &category : e.FunctionCategories()) {
            if (categories)
                categories->append(category.name);
            n += int(category.functions.size());
        }
        return n;
    };
    QStringList categories;
    const ScriptEngine bare;
    EXPECT_EQ(count(engine, &categories) - count(bare, nullptr), 60);
    for (const char *name : {"Korvale", "Deprecated", "Glarimo", ""})
        EXPECT_TRUE(categories.contains(QString::fromLatin1(name))) << name;
}

TEST_F(ScriptLibraryTest, RegistryFilesAndBase64)
{
    QFile source(Path("a.bin"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("abc");
    source.close();
    // CreateDir has to come before the copy into sub. F joins a deleted file and an existing
    // folder, and neither may count as a file. The stream's position has to go back to 0 before
    // Read can return the decoded bytes.
    ASSERT_EQ(Run(QStringLiteral("SaveStringToRegistry(1, 'Software\\Qel\\Test', 'Value', 'v1');\n"
                                 "S := LoadStringFromRegistry(1, 'Software\\Qel\\Test', 'VALUE');\n"
                                 "CreateDir('%1/sub'); CopyFile('%1/a.bin', '%1/sub/b.bin');\n"
                                 "E := FileExists('%1/sub/b.bin'); DeleteFile('%1/a.bin');\n"
                                 "F := FileExists('%1/a.bin') or FileExists('%1/sub');\n"
                                 "M := TMemoryStream.Create; M.Write('zz', 2); Base64ToStream('aGVsbG8=', M);\n"
                                 "P := M.Position; M.Position := 0; M.Read(T, 5); M.Free;")
                      .arg(folder.path()),
                  QStringLiteral("S, T: string; E, F: Boolean; M: TMemoryStream; P: Integer;")),
              QString());
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("v1"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("Software\\Qel\\Test"), QStringLiteral("value")),
              QStringLiteral("v1"));
    EXPECT_TRUE(Var("E").ToBoolean());
    EXPECT_FALSE(Var("F").ToBoolean());
    // The decoded text replaces the zz written before it: the position is 5 and not 7.
    EXPECT_EQ(Var("P").ToInteger(), 5);
    EXPECT_EQ(Var("T").ToString(), QStringLiteral("hello"));
}

// A copy onto the same file, under either spelling of its path, keeps it.
TEST_F(ScriptLibraryTest, CopyFileOntoItselfKeepsTheFile)
{
    QFile source(Path("a.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("abc");
    source.close();
    // A copy that emptied its target before reading the source would lose the text. The second
    // call reaches the same file through ./, so comparing the two path strings would not notice
    // it.
    ASSERT_EQ(Run(QStringLiteral("CopyFile('%1/a.txt', '%1/a.txt'); CopyFile('%1/a.txt', '%1/./a.txt');")
                      .arg(folder.path())),
              QString());
    QFile copy(Path("a.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("abc"));
}

// Answers the glass-cutting dialog as a user would.
struct PaneCutAnswer : ScriptsPrompt {
    bool ShowPaneCutOptions(const QStringList &Lines, bool, bool, bool, PaneCutChoice &Choice) override
    {
        shown = Lines;
        Choice = {7, 2, 3, Lines.value(1), true};
        return confirm;
    }
    QStringList OpenFileNames(const ScriptFileDialog &, bool) override { return {}; }
    QString SaveFileName(const ScriptFileDialog &) override { return {}; }
    QString Directory(const QString &) override { return {}; }
    void CopyToClipboard(const QString &) override {}
    void PlaySound(const QString &) override {}
    void ShowDataSet(DataSet &) override {}

    bool confirm = true;
    QStringList shown;
};

TEST_F(ScriptLibraryTest, PaneCutOptionsComeBackInTheVarParameters)
{
    PaneCutAnswer answer;
    // The installed pointer refers to a local object, so the previous prompt has to be put back
    // before that object is destroyed. The checks in between are EXPECT, which go on after a
    // failure; a failing ASSERT would return before the restoring line.
    ScriptsPrompt *previous = SetScriptsPrompt(&answer);
    const QString vars = QStringLiteral("R: Boolean; MaxC, FC, FN: Integer; S: string; DG: Boolean;");
    EXPECT_EQ(Run(QStringLiteral("AddToStringList(4, '4M1'); AddToStringList(4, '6M1');\n"
                                 "R := ShowPaneExpD2(4, true, true, true, MaxC, FC, FN, S, DG);"),
                  vars),
              QString());
    EXPECT_EQ(answer.shown, QStringList({QStringLiteral("4M1"), QStringLiteral("6M1")}));
    EXPECT_TRUE(Var("R").ToBoolean());
    EXPECT_EQ(Var("MaxC").ToInteger(), 7);
    EXPECT_EQ(Var("FC").ToInteger(), 2);
    EXPECT_EQ(Var("FN").ToInteger(), 3);
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("6M1"));
    EXPECT_TRUE(Var("DG").ToBoolean());
    // Over an empty list nothing can be chosen: false with S empty, the rest filled.
    EXPECT_EQ(Run(QStringLiteral("ClearStringList(4);\nR := ShowPaneExpD2(4, true, true, true, MaxC, FC, FN, S, DG);"),
                  vars),
              QString());
    // The answer still confirms, so this false comes from the function and not from the dialog.
    EXPECT_FALSE(Var("R").ToBoolean());
    EXPECT_EQ(Var("S").ToString(), QString());
    EXPECT_EQ(Var("MaxC").ToInteger(), 7);
    SetScriptsPrompt(previous);
}

} // namespace

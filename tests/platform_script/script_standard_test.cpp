/*
 * Runs short Pascal-style scripts through ScriptEngine and checks how the string list, the memory
 * and file streams and the prompt functions behave. For the table rows, RunBody wraps a fragment
 * in a fixed program and returns either the script variable R as text or the error text, so that
 * one string comparison covers success and failure alike. Tests that touch files pass a temporary
 * directory in as the script variable Folder. Two tests build their own engine, because they need
 * other declarations or look at the error or several variables afterwards.
 */
#include "platform/script/script_engine.h"
#include "platform/script/script_prompt.h"

#include "common/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A script over a fresh list L or stream M whose last line sets R.
struct MemberCase {
    // Becomes the last part of the test's name through CaseName, so it must be unique within its
    // table and hold only characters GoogleTest accepts in a name.
    const char *name;
    const char *body;
    // UTF-8 text of R, or "error: " followed by the engine's message when the row is meant to
    // fail.
    const char *expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name where it
// would otherwise dump the struct's bytes.
void PrintTo(const MemberCase &row, std::ostream *os)
{
    *os << row.name;
}

// The fragment stands inside try..finally, so L, M and N are freed even when it raises. A fragment
// that never assigns R yields an empty string, which the disk test uses as its sign of success.
QString RunBody(const char *body, const QString &folder = {})
{
    ScriptEngine engine;
    engine.SetVariable(QStringLiteral("Folder"), folder);
    engine.SetLines(QStringLiteral("var L: TStringList; M, N: TMemoryStream; S: string; R: Variant;\nbegin\n"
                                   "  L := TStringList.Create;\n  M := TMemoryStream.Create;\n  N := TMemoryStream.Create;\n"
                                   "  try\n%1\n  finally\n    L.Free; M.Free; N.Free;\n  end;\nend.")
                        .arg(QString::fromUtf8(body))
                        .split(QLatin1Char('\n')));
    if (!engine.Execute())
        return QStringLiteral("error: ") + engine.ErrorMessage();
    return engine.Variable(QStringLiteral("R")).ToString();
}

class StandardMembers : public testing::TestWithParam<MemberCase> {};

TEST_P(StandardMembers, GiveTheirResults)
{
    EXPECT_EQ(RunBody(GetParam().body), QString::fromUtf8(GetParam().expected));
}

std::string CaseName(const testing::TestParamInfo<MemberCase> &info)
{
    return info.param.name;
}

// Many rows pack several results into one string. "12ba" is the index 1 returned by the second
// Add, Count 2, then items 1 and 0. In CommaTextReads blanks separate items as commas do and a
// trailing comma adds an empty item: "a b", c, d, empty, e"f, empty make 6. In ValuesWrite the
// name A matches a, so its line is replaced by A=3, while an empty value removes the line of b.
// SortedIgnoresDuplicates gets index 0 back, that of the item already there.
const MemberCase StringListCases[] = {
    {"AddCountStrings", "L.Add('a'); R := IntToStr(L.Add('b')) + IntToStr(L.Count) + L.Strings[1] + L[0];", "12ba"},
    {"InsertDelete", "L.Add('a'); L.Add('c'); L.Insert(1, 'b'); L.Delete(0); R := L.CommaText;", "b,c"},
    {"Clear", "L.Add('a'); L.Clear; R := L.Count;", "0"},
    {"WriteByIndex", "L.Add('a'); L[0] := 'z'; L.Strings[0] := L[0] + 'y'; R := L.Text;", "zy\r\n"},
    {"IndexOfIgnoresCase", "L.Add('Alpha'); L.Add('beta'); R := IntToStr(L.IndexOf('BETA')) + IntToStr(L.IndexOf('x'));",
     "1-1"},
    {"TextSplitsAnyLineBreak", "L.Text := 'a'#13#10'b'#10'c'; R := IntToStr(L.Count) + L[2];", "3c"},
    {"Sort", "L.CommaText := 'pear,Apple,fig'; L.Sort; R := L.CommaText;", "Apple,fig,pear"},
    {"SortedAddsInPlace", "L.Sorted := True; L.Add('m'); L.Add('a'); R := IntToStr(L.Add('c')) + L.CommaText;", "1a,c,m"},
    {"SortedIgnoresDuplicates", "L.Sorted := True; L.Add('a'); R := IntToStr(L.Add('A')) + IntToStr(L.Count);", "01"},
    {"SortedAcceptsDuplicates", "L.Sorted := True; L.Duplicates := dupAccept; L.Add('a'); L.Add('a'); R := L.Count;",
     "2"},
    {"SortedRefusesDuplicates", "L.Sorted := True; L.Duplicates := dupError; L.Add('a'); L.Add('a');",
     "error: {Список не допускает повторов}: a"},
    {"SortedRefusesInsert", "L.Sorted := True; L.Insert(0, 'a');", "error: {Операция недопустима для упорядоченного списка}"},
    {"CommaTextQuotes", "L.Add('a b'); L.Add('x\"y'); L.Add(''); L.Add('c'); R := L.CommaText;",
     "\"a b\",\"x\"\"y\",,c"},
    {"CommaTextReads", "L.CommaText := ' \"a b\" , c d,,\"e\"\"f\",'; R := IntToStr(L.Count) + '|' + L.Text;",
     "6|a b\r\nc\r\nd\r\n\r\ne\"f\r\n\r\n"},
    {"NamesAndValues", "L.Add('a=1'); L.Add('plain'); L.Add('B=2'); R := L.Names[0] + L.Names[1] + L.Values['b'];",
     "a2"},
    {"ValuesWrite", "L.Values['a'] := '1'; L.Values['b'] := '2'; L.Values['A'] := '3'; L.Values['b'] := ''; R := L.Text;",
     "A=3\r\n"},
    {"IndexOutOfRange", "R := L[0];", "error: {Индекс списка вне границ}: 0"},
    {"IndexMissing", "R := L; R := R.Strings;", "error: {Неверное число параметров}: STRINGS"},
    {"CountIsReadOnlyThroughAVariant", "R := L; R.Count := 3;", "error: {Свойство только для чтения}: COUNT"},
};

INSTANTIATE_TEST_SUITE_P(StringList, StandardMembers, testing::ValuesIn(StringListCases), CaseName);

TEST(StandardStringList, SaveAndLoadFilesInTheAnsiCodePage)
{
    QTemporaryDir folder;
    // Clear comes between saving and loading, so the final CommaText can come only from the file.
    EXPECT_EQ(RunBody("L.Add('Окно'); L.Add('b'); L.SaveToFile(Folder + '/l.txt'); L.Clear;\n"
                      "  L.LoadFromFile(Folder + '/l.txt'); R := L.CommaText;",
                      folder.path()),
              QStringLiteral("Окно,b"));
    QFile file(folder.filePath(QStringLiteral("l.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are read without the engine: four letters take four bytes, and the last line ends
    // in CR LF too.
    EXPECT_EQ(file.readAll(), QByteArray("\xCE\xEA\xED\xEE\r\nb\r\n"));
    // The fixed part of the message is 34 characters long, so 38 leaves the first four characters
    // of the path. That is enough to show that the file is named.
    EXPECT_EQ(RunBody("L.LoadFromFile(Folder + '/none.txt');", folder.path()).left(38),
              QStringLiteral("error: {Не удалось открыть файл}: ") + folder.path().left(4));
}

// Write and Read return the number of bytes moved and advance Position, so after writing 5 bytes a
// read of 10 from position 3 gives 2 and "lo". CopyFrom with count 0 copies the whole source even
// though N stands at its end; with another count it starts at N's position. It raises when too
// little is left: one byte remains in CopyFromTooMuch, and five are asked for.
const MemberCase StreamCases[] = {
    {"WriteMovesPositionAndSize", "R := IntToStr(M.Write('hello', 3)) + IntToStr(M.Position) + IntToStr(M.Size);", "333"},
    {"ReadFromPosition", "M.Write('hello', 5); M.Position := 1; R := IntToStr(M.Read(S, 3)) + S;", "3ell"},
    {"ReadStopsAtTheEnd", "M.Write('hello', 5); M.Position := 3; R := IntToStr(M.Read(S, 10)) + S;", "2lo"},
    {"CyrillicIsOneBytePerLetter", "R := M.Write('Окно', 4);", "4"},
    {"SizeCuts", "M.Write('hello', 5); M.Size := 2; M.Position := 0; M.Read(S, 5); R := S + IntToStr(M.Size);", "he2"},
    {"CopyFromWholeSource", "N.Write('abc', 3); R := IntToStr(M.CopyFrom(N, 0)) + IntToStr(M.Size);", "33"},
    {"CopyFromPosition", "N.Write('abcd', 4); N.Position := 1; M.CopyFrom(N, 2); M.Position := 0; M.Read(S, 9); R := S;",
     "bc"},
    {"CopyFromTooMuch", "N.Write('ab', 2); N.Position := 1; M.CopyFrom(N, 5);", "error: {Ошибка чтения потока}"},
    {"CopyFromAList", "M.CopyFrom(L, 0);", "error: {Неверное преобразование}: TStream"},
    {"Clear", "M.Write('abc', 3); M.Clear; R := IntToStr(M.Size) + IntToStr(M.Position);", "00"},
};

INSTANTIATE_TEST_SUITE_P(Stream, StandardMembers, testing::ValuesIn(StreamCases), CaseName);

TEST(StandardStream, FilesGoThroughMemoryAndFileStreams)
{
    QTemporaryDir folder;
    // N.Read gets all four bytes without setting Position first, so a freshly loaded stream stands
    // at its start.
    EXPECT_EQ(RunBody("M.Write('data', 4); M.SaveToFile(Folder + '/m.bin');\n"
                      "  N.LoadFromFile(Folder + '/m.bin'); N.Read(S, 9); R := S + IntToStr(N.Position);",
                      folder.path()),
              QStringLiteral("data4"));
    ScriptEngine engine;
    engine.SetVariable(QStringLiteral("Folder"), folder.path());
    engine.SetLines({QStringLiteral("var F: TFileStream; S: string; R: Variant;"), QStringLiteral("begin"),
                     QStringLiteral("  F := TFileStream.Create(Folder + '/f.bin', fmCreate); F.Write('xyz', 3); F.Free;"),
                     QStringLiteral("  F := TFileStream.Create(Folder + '/f.bin', fmOpenRead);"),
                     QStringLiteral("  R := IntToStr(F.Size); F.Read(S, 2); R := R + S; F.Free;"),
                     QStringLiteral("  F := TFileStream.Create(Folder + '/none/f.bin', fmOpenRead);"), QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    // R keeps what was assigned before the failure: size 3, then the two characters read.
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("3xy"));
    // RawMessage still has its %s, unlike the ErrorMessage texts compared elsewhere, where the
    // detail is filled in.
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Не удалось открыть файл}: %s"));
    EXPECT_EQ(engine.ErrorLine(), 6);
}

// On a full disk a script's file writes raise, naming the file, and the old
// file stays whole.
TEST(StandardFiles, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("l.txt"));
    // The old file has to exist before the disk is made full, and the empty result shows that this
    // save raised nothing.
    ASSERT_EQ(RunBody("L.Add('old'); L.SaveToFile(Folder + '/l.txt');", folder.path()), QString());
    FullDiskAt full(4096);
    // Both bodies produce more than 4096 bytes: 1000 lines of 8 characters plus a line break are
    // 10000 bytes, and the stream grows in steps of 10 to 9000.
    for (const char *body : {"while L.Count < 1000 do L.Add('xxxxxxxx'); L.SaveToFile(Folder + '/l.txt');",
                             "while M.Size < 9000 do M.Write('xxxxxxxxxx', 10); M.SaveToFile(Folder + '/l.txt');"})
        EXPECT_EQ(RunBody(body, folder.path()), QStringLiteral("error: {Не удалось записать файл %1}").arg(fileName))
            << body;
    EXPECT_EQ(ReadFileBytes(fileName), QByteArray("old\r\n"));
}

// Answers as told and records what it was asked.
class AnsweringPrompt : public ScriptPrompt {
public:
    void ShowMessage(const QString &text) override { asked.append(QStringLiteral("show:") + text); }
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        // Type and buttons are recorded as integers; the set [mbYes, mbNo] arrives as 3.
        asked.append(QStringLiteral("dlg:%1:%2:%3").arg(text).arg(int(type)).arg(buttons));
        return mrYes;
    }
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        // value carries the old text in and the answer out, so it is recorded before it is
        // overwritten.
        asked.append(QStringLiteral("input:%1:%2:%3").arg(caption, prompt, value));
        value = QStringLiteral("typed");
        return true;
    }
    QStringList asked;
};

TEST(ScriptPrompts, GoThroughThePromptInterface)
{
    AnsweringPrompt prompt;
    ScriptPrompt *previous = SetScriptPrompt(&prompt);
    ScriptEngine engine;
    engine.SetLines({QStringLiteral("var S: string; A, B: Variant;"), QStringLiteral("begin"),
                     QStringLiteral("  ShowMessage('hi'); S := 'old';"),
                     QStringLiteral("  A := MessageDlg('sure?', mtConfirmation, [mbYes, mbNo], 0) = mrYes;"),
                     QStringLiteral("  B := InputQuery('Name', 'Enter', S);"), QStringLiteral("end.")});
    const bool ran = engine.Execute();
    // Restored before ASSERT_TRUE, which leaves the test on failure and would keep the local
    // prompt installed after its lifetime.
    SetScriptPrompt(previous);
    ASSERT_TRUE(ran) << engine.ErrorMessage().toStdString();
    EXPECT_EQ(prompt.asked, QStringList({QStringLiteral("show:hi"), QStringLiteral("dlg:sure?:3:3"),
                                         QStringLiteral("input:Name:Enter:old")}));
    // True because the prompt answered mrYes and the script compared the result with mrYes.
    EXPECT_TRUE(engine.Variable(QStringLiteral("A")).ToBoolean());
    EXPECT_TRUE(engine.Variable(QStringLiteral("B")).ToBoolean());
    EXPECT_EQ(engine.Variable(QStringLiteral("S")).ToString(), QStringLiteral("typed"));
}

} // namespace

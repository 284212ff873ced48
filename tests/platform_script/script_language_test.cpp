/*
 * Checks the script language itself by running small scripts and comparing what they leave behind.
 * Three tables of rows feed one parameterised test: each row becomes a program, runs in a fresh
 * ScriptEngine, and the value of its variable R is compared with the expected QVariant. The
 * separate tests after the tables cover what a row cannot express: parent scripts, variables and
 * format settings given by the host, objects whose members are looked up by name at run time, and
 * values converted between QVariant and ScriptValue.
 */
#include "platform/script/script_engine.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A row's text is a whole script, or an expression whose value R takes.
struct LanguageCase {
    // Also becomes part of the GoogleTest test name, so it must be unique within its table and
    // consist of letters, digits and underscores.
    const char *name;
    const char *text;
    // Holds the value as the host sees it after ToVariant: qint64 for integers, double for reals,
    // bool or QString for the rest.
    QVariant expected;
};

// Tells the two kinds of row apart by looking for "begin" in any letter case. An expression must
// therefore not contain these letters, not even inside a string literal, or it would be run as a
// whole script.
QString Program(const char *text)
{
    const QString source = QString::fromUtf8(text);
    if (source.contains(QLatin1String("begin"), Qt::CaseInsensitive))
        return source;
    // R is a Variant, so it takes whatever type the expression gives. The inserted text is not
    // searched for place markers again, so formats such as '%d|%5s' in a row reach the script
    // unchanged.
    return QStringLiteral("var R: Variant;\nbegin\n  R := %1;\nend.").arg(source);
}

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// LanguageCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LanguageCase &row, std::ostream *os)
{
    *os << row.name;
}

class ScriptLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(ScriptLanguage, GivesTheExpectedValue)
{
    // A new engine for each row keeps variables and errors of one script out of the next.
    ScriptEngine engine;
    engine.SetLines(Program(GetParam().text).split(QLatin1Char('\n')));
    // An ASSERT, since R means nothing when the script did not run; the message then shows where
    // the script stopped.
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString() << " at " << engine.ErrorLine() << ":"
                                  << engine.ErrorColumn();
    // Asks for "r" while the scripts declare R, which works because names ignore case.
    EXPECT_EQ(engine.Variable(QStringLiteral("r")).ToVariant(), GetParam().expected);
}

// Some rows pack several rules into one value. Conversions adds 12 + 0.5 - 2 + 2 + 0.25 = 12.75,
// so Trunc(-2.7) must cut towards zero. BooleanOperators needs or and xor to share one precedence,
// read from the left: (true or false) xor true is false. In WhileAndRepeat i climbs to 5 and then
// falls to 3, 1 and -1, giving three rounds. VarParameter passes R twice: y := 0 changes a copy,
// so 42 remains. In the row that gives 12fp2b, the exception raised in a finally part replaces the
// one under way, hence the final b.
const LanguageCase LanguageCases[] = {
    {"IntegerDivision", "7 div 2", qint64(3)},
    {"ModulusKeepsTheDividendsSign", "-7 mod 2", qint64(-1)},
    {"StringsIndexFromOne", "'abc'[1]", QStringLiteral("a")},
    {"CopyCountsLetters", "Copy('Привет', 2, 3)", QStringLiteral("рив")},
    {"ShiftLeft", "1 shl 4", qint64(16)},
    {"PrecedenceOfPascal", "2 + 3 * 4 - 10 div 3 = 11", true},
    {"RealDivision", "7 / 2", 3.5},
    {"StringsJoinWithCodes", "'a'#13#10'b' + #$41", QStringLiteral("a\r\nbA")},
    {"QuoteInsideAString", "'it''s'", QStringLiteral("it's")},
    {"HexAndRealLiterals", "$FF + 1e3", 1255.0},
    {"BooleanOperators", "not (true and false) or false xor true", false},
    {"RoundHalfToEven", "IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5))", QStringLiteral("24-2")},
    {"ArithmeticWithNullGivesNull", "VarIsNull(Null + 1) and VarIsNull(2 * Null)", true},
    {"NullComparesEqualOnlyToNull", "(Null = Null) and not (Null = 1)", true},
    {"TextRoutines",
     "Trim('  a ') + UpperCase('b') + LowerCase('C') + IntToStr(Pos('lo', 'hello')) + IntToStr(Length('abc'))"
     " + StringReplace('aXbxc', 'x', '-', [rfReplaceAll, rfIgnoreCase])",
     QStringLiteral("aBc43a-b-c")},
    {"Format", "Format('%d|%5s|%.2f|%-3d|', [42, 'ab', 2.5, 7])", QStringLiteral("42|   ab|2.50|7  |")},
    {"Conversions", "StrToInt('12') + StrToFloat('0.5') + Trunc(-2.7) + Int(2.9) + Frac(1.25)", 12.75},
    {"MathRoutines", "Abs(-3) + Sqrt(16) + Power(2, 10)", 1031.0},
    {"Characters", "Chr(Ord('A') + 1)", QStringLiteral("B")},
    {"FormatFloat", "FormatFloat('0.00', 2.5)", QStringLiteral("2.50")},
    {"Dates", "DateToStr(EncodeDate(2024, 2, 29) + 1)", QStringLiteral("01.03.2024")},
    {"SetMembership",
     "var x: Integer; R: Variant;\nbegin\n  x := 7; R := x in [1..3, 7];\n  x := 5; R := R and not (x in [1..3, 7]);\nend.",
     true},
    {"CaseOnStrings",
     "var s, R: String;\nbegin\n  s := 'two';\n  case s of\n    'one': R := '1';\n    'two', 'three': R := '2';\n"
     "  else R := '?';\n  end;\nend.",
     QStringLiteral("2")},
    {"CaseWithRangesAndElse",
     "var R: String; i: Integer;\nbegin\n  for i := 1 to 12 do\n    case i of\n      1..3: R := R + 'a';\n"
     "      5, 7: R := R + 'b';\n    else R := R + '.';\n    end;\nend.",
     QStringLiteral("aaa.b.b.....")},
    {"ForDowntoWithBreakAndContinue",
     "var i: Integer; R: String;\nbegin\n  for i := 10 downto 1 do begin\n    if i mod 2 = 0 then continue;\n"
     "    if i < 4 then break;\n    R := R + IntToStr(i);\n  end;\nend.",
     QStringLiteral("975")},
    {"WhileAndRepeat",
     "var i, R: Integer;\nbegin\n  while i < 5 do Inc(i);\n  repeat Dec(i, 2); R := R + 1 until i <= 0;\nend.",
     qint64(3)},
    {"FinallyRunsOnExitAndOnRaise",
     "var R: String;\nprocedure P;\nbegin\n  try\n    R := R + 'a';\n    Exit;\n    R := R + 'x';\n  finally\n"
     "    R := R + 'f';\n  end;\nend;\nbegin\n  P;\n  try\n    try\n      raise Exception.Create('e');\n    finally\n"
     "      R := R + 'g';\n    end;\n  except\n    R := R + ExceptionMessage;\n  end;\nend.",
     QStringLiteral("afge")},
    {"ExceptCatchesTheRaisedMessage",
     "var R: String;\nbegin\n  try\n    raise Exception.Create('Нет ' + 'файла');\n    R := 'not here';\n  except\n"
     "    R := ExceptionMessage;\n  end;\nend.",
     QStringLiteral("Нет файла")},
    {"ReraiseReachesTheOuterHandler",
     "var R: String;\nbegin\n  try\n    try\n      raise Exception.Create('inner');\n    except\n      R := 'x';\n"
     "      raise;\n    end;\n  except\n    R := R + ExceptionMessage;\n  end;\nend.",
     QStringLiteral("xinner")},
    {"ExceptCatchesRunTimeErrors",
     "var R: String; a, b: Integer;\nbegin\n  try\n    a := 1 div b;\n  except\n    R := ExceptionMessage;\n  end;\nend.",
     QStringLiteral("{Деление на ноль}")},
    {"VarParameter",
     "var R: Integer;\nprocedure Twice(var x: Integer; y: Integer);\nbegin\n  x := x * 2; y := 0;\nend;\n"
     "begin\n  R := 21; Twice(R, R);\nend.",
     qint64(42)},
    {"VarParameterOnAnArrayCell",
     "var a: array[1..3] of Integer; R: Integer;\nprocedure Bump(var x: Integer);\nbegin\n  x := x + 5;\nend;\n"
     "begin\n  Bump(a[2]); R := a[2] + a[1];\nend.",
     qint64(5)},
    {"DefaultArgumentLeftOut",
     "var R: String;\nfunction Money(v: Real; unit: String = 'грн.'): String;\nbegin\n  Result := FloatToStr(v) + ' ' + unit;\n"
     "end;\nbegin\n  R := Money(1.5) + '/' + Money(2, 'коп.');\nend.",
     QStringLiteral("1.5 грн./2 коп.")},
    {"NestedRoutinesSeeTheirParentsLocals",
     "var R: Integer;\nfunction Outer(n: Integer): Integer;\nvar total: Integer;\n  procedure Add(k: Integer);\n"
     "  begin\n    total := total + k * n;\n  end;\nbegin\n  Add(1); Add(2);\n  Outer := total;\nend;\nbegin\n"
     "  R := Outer(10);\nend.",
     qint64(30)},
    {"RecursionKeepsItsOwnLocals",
     "var R: Integer;\nfunction Fib(n: Integer): Integer;\nbegin\n  if n < 2 then Result := n\n"
     "  else Result := Fib(n - 1) + Fib(n - 2);\nend;\nbegin\n  R := Fib(15);\nend.",
     qint64(610)},
    {"ArrayWithNegativeLowBound",
     "var a: array[-1..20] of Integer; i, R: Integer;\nbegin\n  for i := -1 to 20 do a[i] := i;\n"
     "  R := a[-1] + a[20] + Low(a) * 100 + High(a) * 1000;\nend.",
     qint64(-1 + 20 - 100 + 20000)},
    {"DynamicArrayWithSetLength",
     "var a: array of String; R: String;\nbegin\n  SetLength(a, 3); a[2] := 'z';\n  SetLength(a, Length(a) + 1);\n"
     "  R := a[0] + a[2] + IntToStr(Length(a));\nend.",
     QStringLiteral("z4")},
    {"TwoDimensionsReadEitherWay",
     "var a: array[1..2, 0..3] of Real; R: Real;\nbegin\n  a[2, 3] := 1.5; a[1][0] := 2;\n  R := a[2][3] + a[1, 0];\nend.", 3.5},
    {"ArraysCopyOnAssignment",
     "var a, b: array[1..2] of Integer; R: Integer;\nbegin\n  a[1] := 1; b := a; b[1] := 2;\n  R := a[1] * 10 + b[1];\nend.",
     qint64(12)},
    {"VariantArrayHoldingArrays",
     "var a, row: Variant; R: String;\nbegin\n  a := VarArrayCreate([1, 3, 0, 30], varVariant);\n"
     "  a[2, 5] := VarArrayCreate([1, 10, 1, 20], varVariant);\n  a[2, 5][10, 20] := 'x';\n  row := a[2, 5];\n"
     "  R := row[10, 20] + Format('%d %d %d %d %d %d %d', [VarArrayDimCount(a), VarArrayLowBound(a, 1),"
     " VarArrayHighBound(a, 1), VarArrayLowBound(a, 2), VarArrayHighBound(a, 2), VarArrayLowBound(row, 2),"
     " VarArrayHighBound(row, 2)]);\nend.",
     QStringLiteral("x2 1 3 0 30 1 20")},
    {"VariantArrayFromMinusOne",
     "var a: Variant; R: Integer;\nbegin\n  a := VarArrayCreate([-1, 1], varInteger);\n  a[-1] := 4;\n"
     "  R := a[-1] + a[0] + VarArrayLowBound(a, 1);\nend.",
     qint64(3)},
    {"StringLetterAssignment", "var R: String;\nbegin\n  R := 'abc'; R[2] := 'X';\nend.", QStringLiteral("aXc")},
    {"ConstantsAndTypedVariables",
     "const Base = 10; Name: String = 'n';\nvar R: String; d: Double;\nbegin\n  d := Base div 4;\n"
     "  R := Name + FloatToStr(d);\nend.",
     QStringLiteral("n2")},
    {"BooleansOrderFalseBeforeTrue",
     "var B: Boolean; V: Variant; i: Integer; R: String;\nbegin\n  B := True;\n  case B of\n    False..True: R := 'c';\n  end;\n"
     "  if (True > False) and (False < True) and not (True <= False) then R := R + '>';\n"
     "  V := True; i := V;\n  R := R + IntToStr(i);\nend.",
     QStringLiteral("c>1")},
    {"TrimTakesControlCharactersAndKeepsOtherBlanks", "Trim(#0#9' a'#13#10#1) + '|' + Trim(#$A0'b')",
     QStringLiteral("a|\u00A0b")},
    {"ARaiseLeavesLoopsAndRoutinesForItsHandler",
     "var R: String; i: Integer;\nprocedure P(n: Integer);\nbegin\n  for i := 1 to 10 do begin\n"
     "    R := R + IntToStr(i);\n    if i = n then raise Exception.Create('p' + IntToStr(n));\n  end;\n  R := R + 'x';\nend;\n"
     "begin\n  try\n    while true do\n      try P(2) finally R := R + 'f' end;\n  except\n    R := R + ExceptionMessage;\n"
     "  end;\n  try\n    try raise Exception.Create('a') finally raise Exception.Create('b') end;\n  except\n"
     "    R := R + ExceptionMessage;\n  end;\nend.",
     QStringLiteral("12fp2b")},
    {"NamesIgnoreCase", "var R: Integer;\nBEGIN\n  r := 1; Inc(R);\nEnd.", qint64(2)},
    {"CommentsOfEveryKind", "var R: Integer; { a } (* b *)\nbegin // c\n  R := 1 {2} + 2;\nend.", qint64(3)},
};

// The name function replaces the default numbering, so a failure is reported as
// Table/ScriptLanguage.GivesTheExpectedValue/IntegerDivision, for example. The first argument must
// differ between the instantiations of this fixture.
INSTANTIATE_TEST_SUITE_P(Table, ScriptLanguage, testing::ValuesIn(LanguageCases),
                         [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

// Numbers as Pascal writes them, every text rounded as FormatFloat rounds.
const LanguageCase NumberTextCases[] = {
    {"GeneralFormIsFixedUpTo15Digits", "FloatToStr(0.1 + 0.2) + ' ' + FloatToStr(-123456789012345) + ' ' + FloatToStr(1 / 3)",
     QStringLiteral("0.3 -123456789012345 0.333333333333333")},
    {"GeneralFormIsScientificBeyond",
     "FloatToStr(1e15) + ' ' + FloatToStr(1e100) + ' ' + FloatToStr(-2.5e-6) + ' ' + FloatToStr(1.5e-5) + ' ' + FloatToStr(1e-5)",
     QStringLiteral("1E15 1E100 -2.5E-6 0.000015 0.00001")},
    {"AVariantRealAsText", "VarToStr(1e20) + ' ' + VarToStr(0.000001)", QStringLiteral("1E20 1E-6")},
    {"FormatGeneral", "Format('%g|%g|%.3g', [0.000001, 123.456, 1234.5])", QStringLiteral("1E-6|123.456|1.23E3")},
    {"FormatScientific", "Format('%.3e|%e|%.2e', [12345.678, -0.5, 0])",
     QStringLiteral("1.23E+004|-5.00000000000000E-001|0.0E+000")},
    {"FormatFixedRoundsAsFormatFloat",
     "Format('%.3f %.2f', [1.0005, 2.675]) + ' ' + FormatFloat('0.000', 1.0005) + ' ' + FormatFloat('0.00', 2.675)",
     QStringLiteral("1.001 2.68 1.001 2.68")},
    {"NoNegativeZero", "Format('%.2f|%.0f|%.1e', [-0.004, -0.4, -0.0]) + '|' + FloatToStr(-0.0)",
     QStringLiteral("0.00|0|0E+000|0")},
    {"FormatFloatSections",
     "FormatFloat('0.00;(0.00)', -3) + FormatFloat('0.00;(0.00)', 3) + FormatFloat('0.00;(0.00);-', 0)"
     " + FormatFloat('0.0;;zero', -0.01) + FormatFloat('0.0;;zero', -1)",
     QStringLiteral("(3.00)3.00-zero-1.0")},
};

INSTANTIATE_TEST_SUITE_P(NumberTexts, ScriptLanguage, testing::ValuesIn(NumberTextCases),
                         [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

// `s := s + x` grows the variable's text in place; what a script sees must
// stay as if a new text were made each time.
const LanguageCase AppendCases[] = {
    {"AppendsInALoopGiveTheWholeText",
     "var R: String; i: Integer;\nbegin\n  for i := 0 to 9 do R := R + IntToStr(i) + ',';\n"
     "  for i := 1 to 3 do R := R + Chr(64 + i);\nend.",
     QStringLiteral("0,1,2,3,4,5,6,7,8,9,ABC")},
    {"ACopyTakenBeforeAnAppendKeepsItsValue",
     "var s, t, u, R: String;\nbegin\n  s := 'ab'; t := s;\n  s := s + 'c'; u := s;\n  s := s + 'd' + 'e';\n"
     "  s := s + s;\n  R := t + '|' + u + '|' + s;\nend.",
     QStringLiteral("ab|abc|abcdeabcde")},
    {"AnArrayCellCopiedFromTheTextKeepsItsValue",
     "var a: array[0..1] of String; s, R: String;\nbegin\n  s := 'x'; a[0] := s; s := s + 'y';\n"
     "  a[1] := s; s := s + 'z';\n  R := a[0] + a[1] + s;\nend.",
     QStringLiteral("xxyxyz")},
    {"AppendsThroughAVarParameterAndToTheResult",
     "var R, keep: String;\nprocedure Add(var t: String; x: String);\nbegin\n  t := t + x + ';';\nend;\n"
     "function Line(n: Integer): String;\nvar i: Integer;\nbegin\n  for i := 1 to n do Result := Result + IntToStr(i);\nend;\n"
     "begin\n  Add(R, 'a'); keep := R; Add(R, Line(3));\n  R := keep + '|' + R;\nend.",
     QStringLiteral("a;|a;123;")},
    // A part that changes the variable: the sum reads it after its first part.
    {"APartThatChangesTheVariable",
     "var s, t, R: String;\nfunction F: String;\nbegin\n  s := 'X'; t := 'Y'; Result := 'f';\nend;\n"
     "begin\n  s := 'a'; s := s + F; R := s;\n  t := 'b'; t := t + '-' + F + '!'; R := R + '|' + t;\nend.",
     QStringLiteral("Xf|b-f!")},
    {"AVariantThatIsNoTextAddsAsNumbers",
     "var v, R: Variant;\nbegin\n  v := '1'; v := v + 2 + '5';\n  R := v;\nend.", 8.0},
    {"ANullPartMakesTheSumNull",
     "var v: Variant; R: Boolean;\nbegin\n  v := 'a'; v := v + 'b' + Null;\n  R := VarIsNull(v);\nend.", true},
};

// The row named APartThatChangesTheVariable fixes the order of evaluation. In s + F the function
// runs before s is read, so the new 'X' is used and the result is Xf. In t + '-' + F + '!' the sum
// has already taken 'b' before F sets t, which gives b-f!. The variant row must not be treated as
// text: '1' + 2 is 3, and adding '5' gives 8.
INSTANTIATE_TEST_SUITE_P(Appends, ScriptLanguage, testing::ValuesIn(AppendCases),
                         [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

TEST(ScriptEngine, SeesTheGlobalsOfItsParentScript)
{
    ScriptEngine unit;
    // The parent has to run before the child, since its main block gives Shared the 41 that the
    // child adds to.
    unit.SetLines({QStringLiteral("var Shared: Integer;"), QStringLiteral("begin Shared := 41; end.")});
    ASSERT_TRUE(unit.Execute());
    ScriptEngine child;
    // Needed before the child is compiled: its source uses Shared without declaring it.
    child.SetParent(&unit);
    child.SetLines({QStringLiteral("begin Shared := Shared + 1; end.")});
    ASSERT_TRUE(child.Execute()) << child.ErrorMessage().toStdString();
    // Read from the parent, not the child: the assignment changes the parent's own variable and
    // does not make a copy in the child.
    EXPECT_EQ(unit.Variable(QStringLiteral("SHARED")).ToInteger(), 42);
}

TEST(ScriptEngine, HostVariablesAreSetBeforeAndReadAfterARun)
{
    ScriptEngine engine;
    // The script never declares this variable; setting it from the host is enough for the script
    // to read and assign it under any letter case.
    engine.SetVariable(QStringLiteral("filename"), QStringLiteral("a.txt"));
    // Given as text although the script declares Count as Integer. It is converted to 5, so Count
    // + 1 gives the integer 6 and not a joined text.
    engine.SetVariable(QStringLiteral("Count"), QStringLiteral("5"));
    engine.SetLines({QStringLiteral("var Count: Integer;"),
                     QStringLiteral("begin FileName := FileName + '.bak'; Count := Count + 1; end.")});
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString();
    EXPECT_EQ(engine.Variable(QStringLiteral("FileName")).ToString(), QStringLiteral("a.txt.bak"));
    // The host's value wins over the declaration's start, converted to its type.
    EXPECT_EQ(engine.Variable(QStringLiteral("Count")).ToVariant(), QVariant(qint64(6)));
}

TEST(ScriptEngine, FormatSettingsComeFromTheHost)
{
    ScriptEngine engine;
    // Given before the run. The first value is the decimal separator, and the last is the date
    // pattern in Qt's notation, where MM is the month.
    engine.SetFormatSettings({QLatin1Char(','), QLatin1Char(' '), QStringLiteral("yyyy-MM-dd")});
    engine.SetLines({QStringLiteral("var R: String;"),
                     QStringLiteral("begin R := FloatToStr(StrToFloat('1,5')) + ' ' + DateToStr(StrToDate('2024-05-06')); end.")});
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString();
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("1,5 2024-05-06"));
}

// A late-bound object that records what the script asks of it.
class RecordingDispatch : public ScriptDispatch {
public:
    // Method calls alone are listed here, in order; property reads and writes go through the hash
    // below.
    QStringList calls;
    // Keyed by the property name followed directly by the text of the first index: Items[1] is
    // stored under ITEMS1. Further indices are ignored.
    QHash<QString, ScriptValue> properties;

    ScriptValue Call(const QString &name, std::vector<ScriptValue> &arguments) override
    {
        QStringList texts;
        for (const ScriptValue &a : arguments)
            texts << a.ToString();
        calls << name + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
        // The number of arguments serves as the result, so a script can show that a returned value
        // reached it: Add(1, 'b') gives 2.
        return qint64(arguments.size());
    }
    ScriptValue GetProperty(const QString &name, const std::vector<ScriptValue> &indices) override
    {
        // A key that was never set gives a default-made ScriptValue and no error.
        return properties.value(name + (indices.empty() ? QString() : indices.front().ToString()));
    }
    void SetProperty(const QString &name, const std::vector<ScriptValue> &indices, const ScriptValue &value) override
    {
        // Uses the same key as GetProperty, so a value written by the script can be read back; a
        // second write replaces the first.
        properties.insert(name + (indices.empty() ? QString() : indices.front().ToString()), value);
    }
};

TEST(ScriptEngine, CallsAndPropertiesOfALateBoundObjectGoByName)
{
    // The test keeps its own shared pointer of the concrete type so that it can look into the
    // object after the run.
    auto object = std::make_shared<RecordingDispatch>();
    // Written in upper case because that is how the engine passes names on, whatever the script's
    // spelling.
    object->properties.insert(QStringLiteral("ITEMS1"), QStringLiteral("one"));
    ScriptEngine engine;
    // The pointer is converted to the base type first, so that the value is made from a
    // ScriptDispatch pointer.
    engine.SetVariable(QStringLiteral("Obj"), ScriptValue(std::shared_ptr<ScriptDispatch>(object)));
    // Lets the script declare and cast to TStringList. No member is registered for it here, and
    // List.Add is still passed by name to the object behind the cast.
    engine.AddClass(QStringLiteral("TStringList"), QStringLiteral("TObject"));
    // Add returns 2, its argument count, and the with block passes that on as Width. Obj[2]
    // indexes the object itself, so the property name is empty and the key is just 2; its value is
    // read from Items[1].
    engine.SetLines(QStringLiteral("var R: Variant; List: TStringList;\nbegin\n  List := TStringList(Obj);\n"
                                   "  R := List.Add(1, 'b');\n  Obj.Clear;\n  Obj.Caption := 'c';\n"
                                   "  Obj[2] := Obj.Items[1];\n  with Obj do Width := R;\nend.")
                        .split(QLatin1Char('\n')));
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString();
    // Clear is written without brackets in the script and still arrives as a call with no
    // arguments.
    EXPECT_EQ(object->calls, QStringList({QStringLiteral("ADD(1,b)"), QStringLiteral("CLEAR()")}));
    EXPECT_EQ(object->properties.value(QStringLiteral("CAPTION")).ToString(), QStringLiteral("c"));
    EXPECT_EQ(object->properties.value(QStringLiteral("2")).ToString(), QStringLiteral("one"));
    EXPECT_EQ(object->properties.value(QStringLiteral("WIDTH")).ToInteger(), 2);
}

// An object whose every call fails as the host's code fails.
class FailingDispatch : public RecordingDispatch {
public:
    ScriptValue Call(const QString &name, std::vector<ScriptValue> &) override
    {
        // The template and the method name are handed over apart, so the engine's error can give
        // back the raw message and its arguments separately.
        throw EConvertError(QStringLiteral("{Нет метода %s}"), {name});
    }
};

TEST(ScriptEngine, AHostErrorKeepsItsMessageAndTakesTheCallingStatement)
{
    ScriptEngine engine;
    engine.SetVariable(QStringLiteral("Obj"), ScriptValue(std::shared_ptr<ScriptDispatch>(std::make_shared<FailingDispatch>())));
    // Open fails inside a try, so its message lands in R and the script goes on to add '!'. Close
    // fails unprotected and ends the run, and it is this second error that the engine keeps.
    engine.SetLines({QStringLiteral("var R: String;"), QStringLiteral("begin"),
                     QStringLiteral("  try Obj.Open; except R := ExceptionMessage; end;"), QStringLiteral("  R := R + '!';"),
                     QStringLiteral("    Obj.Close(1);"), QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("{Нет метода OPEN}!"));
    // Error() is an optional, so it must hold a value before the next lines dereference it.
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Нет метода %s}"));
    EXPECT_EQ(engine.Error()->Arguments(), QStringList{QStringLiteral("CLOSE")});
    EXPECT_EQ(engine.ErrorLine(), 5);
    EXPECT_EQ(engine.ErrorColumn(), 5);
}

TEST(ScriptEngine, ValuesCrossTheBoundaryAsVariants)
{
    const QVariantList list{1, QStringLiteral("a"), 2.5};
    // The int 1 comes back as a qint64, since the conversion works on the list's elements as well
    // as on the list.
    EXPECT_EQ(ScriptValue::FromVariant(list).ToVariant(), QVariant(QVariantList{qint64(1), QStringLiteral("a"), 2.5}));
    // A variant holding a null pointer turns into the script's Null.
    EXPECT_TRUE(ScriptValue::FromVariant(QVariant::fromValue(nullptr)).IsNull());
    // Noon makes the time count: a conversion that kept just the date would not give the same
    // moment back.
    const QDateTime moment(QDate(2024, 1, 2), QTime(12, 0));
    EXPECT_EQ(ScriptValue::FromVariant(moment).ToVariant().toDateTime(), moment);
}

} // namespace

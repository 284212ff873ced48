/*
 * Checks how the script engine reports failure: which message and argument it gives, at which line
 * and column, and what is left of the variables. Two tables share one row type; compile errors
 * must leave the host variable X at 0, while run-time errors must leave it at 1, set before the
 * failing statement. The remaining tests cover failed allocations, the translation of messages and
 * the limits on a run. The step limit and the interrupt check end a run with the same message,
 * also inside long built-in calls.
 */
#include "platform/script/script_engine.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <new>

namespace {

// One failing script and the report expected from it. Lines and columns count from 1, and message
// is the raw text before translation and before %s is filled in.
struct ErrorCase {
    const char *name;
    const char *text;
    const char *message;
    const char *argument; // the %s, or null
    int line;
    int column;
};

// GoogleTest finds this overload by argument type and prints the row's name in place of its raw
// bytes.
void PrintTo(const ErrorCase &row, std::ostream *os)
{
    *os << row.name;
}

class ScriptCompileErrors : public testing::TestWithParam<ErrorCase> {};

// Each compile error names its place and runs nothing: X keeps its value.
TEST_P(ScriptCompileErrors, NamePlaceAndRunNothing)
{
    const ErrorCase &row = GetParam();
    ScriptEngine engine;
    // The scripts use X without declaring it, so it has to exist on the engine before they are
    // compiled.
    engine.SetVariable(QStringLiteral("X"), qint64(0));
    engine.SetLines(QString::fromUtf8(row.text).split(QLatin1Char('\n')));
    EXPECT_FALSE(engine.Compile());
    EXPECT_FALSE(engine.Execute());
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QString::fromUtf8(row.message));
    EXPECT_EQ(engine.Error()->Arguments(), row.argument ? QStringList{QString::fromUtf8(row.argument)} : QStringList());
    EXPECT_EQ(engine.ErrorLine(), row.line);
    EXPECT_EQ(engine.ErrorColumn(), row.column);
    EXPECT_EQ(engine.Variable(QStringLiteral("X")).ToInteger(), 0);
}

// A missing word is reported at the token found in its place: in MissingThen that is the second X,
// at column 12. An unclosed string or comment is reported where it opens. In DeepNesting the first
// bracket is at column 12, so column 111 is the 100th. DuplicateParameter shows that a and A are
// one name.
const ErrorCase CompileCases[] = {
    {"MissingEnd", "begin\n  X := 1;\n", "{Ожидается} %s", "'end'", 3, 1},
    {"MissingSemicolon", "begin\n  X := 1\n  X := 2;\nend.", "{Ожидается} %s", "'end'", 3, 3},
    {"MissingThen", "begin\n  if X = 1 X := 2;\nend.", "{Ожидается} %s", "'then'", 2, 12},
    {"UnknownName", "begin\n  X := 1;\n  Foo := 2;\nend.", "{Неизвестный идентификатор}: %s", "Foo", 3, 3},
    {"UnknownType", "var a: TFoo;\nbegin X := 1; end.", "{Неизвестный идентификатор}: %s", "TFoo", 1, 8},
    {"TooManyArguments", "begin\n  X := 1;\n  X := Length('a', 'b');\nend.", "{Неверное число параметров}: %s", "Length", 3, 8},
    {"TooFewArguments", "procedure P(a, b: Integer);\nbegin end;\nbegin X := 1; P(1); end.", "{Неверное число параметров}: %s", "P", 3, 15},
    {"VarArgumentNotAVariable", "procedure P(var a: Integer);\nbegin end;\nbegin X := 1; P(1 + 2); end.", "{Требуется переменная}: %s", "1", 3, 17},
    {"AssignmentToAConstant", "const C = 1;\nbegin X := 1; C := 2; end.", "{Требуется переменная}: %s", "C", 2, 15},
    {"StringIntoInteger", "var i: Integer;\nbegin X := 1; i := 'a'; end.", "{Несовместимые типы}", nullptr, 2, 20},
    {"StringPlusNumber", "var s: String;\nbegin X := 1; s := 'a' + 1; end.", "{Несовместимые типы}", nullptr, 2, 24},
    {"ConditionNotBoolean", "begin X := 1; if 'a' then X := 2; end.", "{Несовместимые типы}", nullptr, 1, 18},
    {"DuplicateVariable", "var a: Integer;\n    a: String;\nbegin X := 1; end.", "{Повторное объявление}: %s", "a", 2, 5},
    {"DuplicateParameter", "procedure P(a: Integer; A: String);\nbegin end;\nbegin X := 1; end.", "{Повторное объявление}: %s", "A", 1, 25},
    {"UnterminatedString", "begin\n  X := 1;\n  X := 'abc;\nend.", "{Незакрытая строка}", nullptr, 3, 8},
    {"BadCharacter", "begin\n  X := 1 ? 2;\nend.", "{Недопустимый символ}: %s", "?", 2, 10},
    {"UnterminatedComment", "begin X := 1; { no end", "{Ожидается} %s", "'}'", 1, 15},
    {"StaticArrayTooLarge", "var a: array[1..10000] of array[0..9999] of Byte;\nbegin X := 1; end.", "{Слишком большой массив}", nullptr, 1, 8},
    {"BreakOutsideALoop", "begin X := 1; break; end.", "{Неизвестный идентификатор}: %s", "break", 1, 15},
    {"DeepNesting", "begin X := ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                    "1; end.", "{Переполнение стека вызовов}", nullptr, 1, 111},
};

// Names each test after its row, so names must be unique in the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ScriptCompileErrors, testing::ValuesIn(CompileCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) { return info.param.name; });

class ScriptRunErrors : public testing::TestWithParam<ErrorCase> {};

// A run-time error stops the run at its statement; what ran before stays.
TEST_P(ScriptRunErrors, StopAtTheirStatement)
{
    const ErrorCase &row = GetParam();
    ScriptEngine engine;
    engine.SetVariable(QStringLiteral("X"), qint64(0));
    engine.SetLines(QString::fromUtf8(row.text).split(QLatin1Char('\n')));
    // Separates the two kinds of failure: a script that does not compile would also fail in
    // Execute, but for the wrong reason.
    ASSERT_TRUE(engine.Compile()) << engine.ErrorMessage().toStdString();
    EXPECT_FALSE(engine.Execute());
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QString::fromUtf8(row.message));
    EXPECT_EQ(engine.Error()->Arguments(), row.argument ? QStringList{QString::fromUtf8(row.argument)} : QStringList());
    EXPECT_EQ(engine.ErrorLine(), row.line);
    EXPECT_EQ(engine.ErrorColumn(), row.column);
    // Every script in the table sets X to 1 before it fails. In LetterOutOfBounds the failing
    // statement assigns to X itself, and the old value stays.
    EXPECT_EQ(engine.Variable(QStringLiteral("X")).ToInteger(), 1);
}

const ErrorCase RunCases[] = {
    {"IndexOutOfBounds", "var a: array[1..3] of Integer; i: Integer;\nbegin\n  X := 1;\n  i := 4;\n  a[i] := 1;\nend.",
     "{Индекс вне границ}: %s", "4", 5, 3},
    {"LetterOutOfBounds", "var s: String;\nbegin\n  X := 1;\n  s := 'ab';\n  X := Ord(s[3]);\nend.", "{Индекс вне границ}: %s", "3", 5, 3},
    {"DivisionByZero", "var z: Integer;\nbegin\n  X := 1;\n    X := 10 mod z;\nend.", "{Деление на ноль}", nullptr, 4, 5},
    {"BadConversion", "begin\n  X := 1;\n  X := StrToInt('12a');\nend.", "{Неверное преобразование}: %s", "12a", 3, 3},
    {"NilObject", "var o: Variant;\nbegin\n  X := 1;\n  o := nil;\n  o.Free;\nend.", "{Объект не задан}", nullptr, 5, 3},
    {"ErrorInsideARoutine", "procedure P;\nvar a: array of Integer;\nbegin\n  a[0] := 1;\nend;\nbegin\n  X := 1;\n  P;\nend.",
     "{Индекс вне границ}: %s", "0", 4, 3},
    {"UncaughtRaise", "begin\n  X := 1;\n  raise Exception.Create('Стоп');\nend.", "%s", "Стоп", 3, 3},
    {"ArrayTooLarge", "var a: Variant;\nbegin\n  X := 1;\n  a := VarArrayCreate([0, 10000, 0, 10000], varVariant);\nend.",
     "{Слишком большой массив}", nullptr, 4, 3},
    {"DeepRecursion", "procedure Down(n: Integer);\nbegin\n  if n > 0 then Down(n - 1);\nend;\nbegin\n  X := 1;\n  Down(100000);\nend.",
     "{Переполнение стека вызовов}", nullptr, 3, 17},
    {"TextDoubledWithoutEnd", "var s: String;\nbegin\n  X := 1;\n  s := 'ab';\n  while true do\n    s := s + s;\nend.",
     "{Слишком длинная строка}", nullptr, 6, 5},
    {"FormatWidthBeyondAText", "var s: String;\nbegin\n  X := 1;\n  s := Format('%2000000000d', [1]);\nend.",
     "{Слишком длинная строка}", nullptr, 4, 3},
    {"TextSetTooLong", "var s: String;\nbegin\n  X := 1;\n  SetLength(s, 200000000);\nend.", "{Слишком длинная строка}",
     nullptr, 4, 3},
    {"DynamicArrayTooLarge", "var a: array of Integer;\nbegin\n  X := 1;\n  SetLength(a, 40000000);\nend.",
     "{Слишком большой массив}", nullptr, 4, 3},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptRunErrors, testing::ValuesIn(RunCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) { return info.param.name; });

TEST(ScriptLimits, AnEndlessLoopStopsAtTheStepLimit)
{
    ScriptEngine engine;
    engine.SetStepLimit(1000);
    engine.SetLines({QStringLiteral("var i: Integer;"), QStringLiteral("begin"), QStringLiteral("  while true do ;"),
                     QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Выполнение скрипта прервано}"));
    EXPECT_EQ(engine.ErrorLine(), 3);

    // The limit counts: 400 rounds of one statement fit in 1000 steps.
    engine.SetLines({QStringLiteral("var i: Integer;"), QStringLiteral("begin"),
                     QStringLiteral("  for i := 1 to 400 do ;"), QStringLiteral("end.")});
    // The count starts anew with each run, since the first script had used up the whole limit. A
    // round may cost at most 1000 / 400 = 2.5 steps.
    EXPECT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString();
}

TEST(ScriptErrors, AnAllocationFailureIsThePositionedError)
{
    ScriptEngine engine;
    // Stands for a host function that runs out of memory. The engine has to turn the exception
    // into a script error rather than let it out of Execute.
    engine.AddFunction(QStringLiteral("function Grow: Integer;"),
                       [](const QString &, std::vector<ScriptValue> &) -> ScriptValue { throw std::bad_alloc(); });
    engine.SetLines({QStringLiteral("var R: String;"), QStringLiteral("begin"),
                     QStringLiteral("  try Grow; except R := ExceptionMessage; end;"), QStringLiteral("  R := R + '!';"),
                     QStringLiteral("    Grow;"), QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("{Недостаточно памяти}!"));
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Недостаточно памяти}"));
    EXPECT_EQ(engine.ErrorLine(), 5);
    EXPECT_EQ(engine.ErrorColumn(), 5);
}

// The script's own message reads back as written; the engine's own are translated.
TEST(ScriptErrors, AScriptsOwnMessageKeepsItsBraces)
{
    Exception::SetTranslator([](const QString &text) { return QString(text).remove(QLatin1Char('{')).remove(QLatin1Char('}')); });
    // The translator is global; the guard removes it on any way out of the test, so that later
    // tests see raw messages.
    const auto restore = qScopeGuard([] { Exception::SetTranslator({}); });
    ScriptEngine engine;
    engine.SetLines(QStringLiteral("var R: String; z: Integer;\nbegin\n  try\n    raise Exception.Create('value {x} missing');\n"
                                   "  except\n    R := ExceptionMessage;\n  end;\n  try\n    z := 1 div z;\n  except\n"
                                   "    R := R + '/' + ExceptionMessage;\n  end;\n  raise Exception.Create(R + ' {y}');\nend.")
                        .split(QLatin1Char('\n')));
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("value {x} missing/Деление на ноль"));
    EXPECT_EQ(engine.ErrorMessage(), QStringLiteral("value {x} missing/Деление на ноль {y}"));
    EXPECT_EQ(engine.ErrorLine(), 13);
}

struct LongWorkCase {
    const char *name;
    const char *statement; // over S, a text of 2,097,152 letters
};

void PrintTo(const LongWorkCase &row, std::ostream *os)
{
    *os << row.name;
}

QStringList LongWorkScript(const char *statement, int rounds = 1)
{
    return {QStringLiteral("var S: String; V: Variant; i: Integer;"), QStringLiteral("begin"),
            QStringLiteral("  S := 'a';"), QStringLiteral("  for i := 1 to 21 do S := S + S;"),
            QStringLiteral("  for i := 1 to %1 do").arg(rounds), QStringLiteral("    %1;").arg(QString::fromUtf8(statement)),
            QStringLiteral("end.")};
}

class ScriptLongWork : public testing::TestWithParam<LongWorkCase> {};

// A built-in going through a long text or array counts toward the step limit:
// one call over two million letters takes more than a thousand steps.
TEST_P(ScriptLongWork, CountsTowardTheStepLimit)
{
    ScriptEngine engine;
    engine.SetStepLimit(1000);
    engine.SetLines(LongWorkScript(GetParam().statement));
    EXPECT_FALSE(engine.Execute());
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Выполнение скрипта прервано}"));
    EXPECT_EQ(engine.ErrorLine(), 6);
}

// Each row gives the built-in over a million letters or elements to handle. Pos looks for a letter
// that S does not contain and so has to go through all of it.
const LongWorkCase LongWorkCases[] = {
    {"StringReplace", "V := StringReplace(S, 'a', 'b', [rfReplaceAll])"},
    {"Pos", "V := Pos('b', S)"},
    {"UpperCase", "V := UpperCase(S)"},
    {"Trim", "V := Trim(S)"},
    {"Copy", "V := Copy(S, 1, 3000000)"},
    {"Format", "V := Format('%3000000d', [1])"},
    {"SetLengthOfAText", "SetLength(S, 3000000)"},
    {"VarArrayCreate", "V := VarArrayCreate([0, 1100000], varInteger)"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptLongWork, testing::ValuesIn(LongWorkCases),
                         [](const testing::TestParamInfo<LongWorkCase> &info) { return info.param.name; });

TEST(ScriptLimits, LongBuiltInsAskTheInterruptCheck)
{
    ScriptEngine engine;
    // With the step limit off, nothing but the interrupt check can end the run early.
    engine.SetStepLimit(0);
    int asked = 0;
    // Says stop the first time it is asked; a count of exactly 1 afterwards shows that the engine
    // did not ask again.
    engine.SetInterruptCheck([&] { return ++asked == 1; });
    // 40 rounds of a few steps each: only the built-in's own work reaches the check.
    engine.SetLines(LongWorkScript("V := Pos('b', S)", 40));
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Выполнение скрипта прервано}"));
}

TEST(ScriptLimits, ALoopOfRaisesStopsAtTheStepLimit)
{
    ScriptEngine engine;
    engine.SetStepLimit(100000);
    // Each round raises and catches an error, so the loop never ends by itself, and the limit must
    // stop it even when reached inside try.
    engine.SetLines({QStringLiteral("begin"), QStringLiteral("  while true do"),
                     QStringLiteral("    try raise Exception.Create('x'); except end;"), QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Выполнение скрипта прервано}"));
}

TEST(ScriptLimits, AnEndlessLoopStopsThroughTheInterruptCheck)
{
    ScriptEngine engine;
    engine.SetStepLimit(0);
    std::atomic<int> asked = 0;
    engine.SetInterruptCheck([&] { return ++asked == 3; });
    // The loop runs inside try with an empty except, so the stop must get past the script's own
    // handler.
    engine.SetLines({QStringLiteral("begin"), QStringLiteral("  try while true do ; except end;"), QStringLiteral("end.")});
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Выполнение скрипта прервано}"));
}

} // namespace

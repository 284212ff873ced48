/*
 * Checks both directions between C++ host code and a script: functions, classes, objects and
 * modules that the host registers, and script routines that the host calls by name. Each test
 * builds its own ScriptEngine, registers what the script will name, sets the source lines, and
 * then compiles or executes them. Results come back through engine variables, through the host
 * objects the handlers touched, or through the engine's stored error with its line and column.
 * Registration has to come first, because a name the engine does not know already fails the
 * compile. GlobalModules() is shared by the whole test program, so the test that adds a module
 * also removes it.
 */
#include "platform/script/script_engine.h"
#include "platform/script/script_module.h"
#include "platform/script/script_standard.h"

#include <gtest/gtest.h>

namespace {

QStringList Lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Runs the script and fails the test with the engine's message when it does not run.
void RunScript(ScriptEngine &engine, const char *text)
{
    // Replaces the engine's source, so anything the script names must be registered or set before
    // this helper is called.
    engine.SetLines(Lines(text));
    // A failed ASSERT leaves this helper but not the test that called it, so the EXPECT lines
    // after RunScript still run and may add further failures to the report.
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString() << " at " << engine.ErrorLine() << ":"
                                  << engine.ErrorColumn();
}

// Records each call as NAME(arg,arg).
struct CallLog {
    // Calls in the order they were made, so a comparison with a whole list checks order and count
    // as well as arguments.
    QStringList calls;

    // The returned handler keeps a pointer to this log, so the log must stay alive and in place as
    // long as a script can call the function. The result is copied into the handler and returned
    // for each call; left out, it is a default-made value, which suits procedures.
    ScriptFunctionHandler Handler(ScriptValue result = {})
    {
        return [this, result](const QString &name, std::vector<ScriptValue> &args) {
            QStringList texts;
            for (const ScriptValue &arg : args)
                texts.append(arg.ToString());
            // The name is logged as the engine passes it, in upper case: Twice(5) in the script
            // becomes TWICE(5) here.
            calls.append(name + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
            return result;
        };
    }
};

TEST(ScriptHost, AFunctionGetsItsArgumentsInOrderAndWritesVarParametersBack)
{
    ScriptEngine engine;
    QStringList seen;
    // The handler gets one slot per declared parameter: s is args[0], A and B are args[1] and
    // args[2], Sep is args[3]. The slot of a parameter left out of the call holds its default, so
    // the first call below splits 'ab-cd' at '-'. Assigning to the slot of a Var parameter is what
    // changes the caller's variable.
    engine.AddFunction(QStringLiteral("procedure Split(s:string;Var A,B:string; Sep:string = '-')"),
                       [&](const QString &name, std::vector<ScriptValue> &args) {
                           seen.append(name);
                           const QStringList parts = args[0].String().split(args[3].String());
                           // QStringList::value gives an empty string when the index is past the
                           // end, so a text without the separator sets B to an empty string
                           // instead of failing.
                           args[1] = parts.value(0);
                           args[2] = parts.value(1);
                           return ScriptValue();
                       });
    // Both parameters are declared real, so the integer 3 in the script is already a real when the
    // handler compares it with 2.5.
    engine.AddFunction(QStringLiteral("function minr(a,b:real):real;"), [](const QString &, std::vector<ScriptValue> &args) {
        return ScriptValue(std::min(args[0].Double(), args[1].Double()));
    });
    // The second call passes array cells as Var arguments. SetLength comes before it because the
    // cells have to exist before they can be written to.
    RunScript(engine, "var X, Y: string; Z: array of string; M: Variant;\nbegin\n  Split('ab-cd', X, Y);\n"
                "  SetLength(Z, 2);\n  Split('e+f', Z[0], Z[1], '+');\n  M := minr(3, 2.5);\nend.");
    // The signature and the script both spell the name Split, yet the handler hears SPLIT.
    EXPECT_EQ(seen, QStringList({QStringLiteral("SPLIT"), QStringLiteral("SPLIT")}));
    EXPECT_EQ(engine.Variable(QStringLiteral("X")).ToString(), QStringLiteral("ab"));
    EXPECT_EQ(engine.Variable(QStringLiteral("Y")).ToString(), QStringLiteral("cd"));
    const ScriptValue z = engine.Variable(QStringLiteral("Z"));
    EXPECT_EQ(z.Array().Cell(0).ToString(), QStringLiteral("e"));
    EXPECT_EQ(z.Array().Cell(1).ToString(), QStringLiteral("f"));
    // Arguments arrive in the parameters' types.
    EXPECT_EQ(engine.Variable(QStringLiteral("M")).ToVariant(), QVariant(2.5));
}

TEST(ScriptHost, AFunctionRegisteredTwiceKeepsTheFirstAndTheDesignerSeesItOnce)
{
    ScriptEngine engine;
    CallLog first, second;
    // The two registrations return different values, 1 here and 2 below, so the value of R tells
    // which handler ran.
    engine.AddFunction(QStringLiteral("function Twice(i:integer):integer;"), first.Handler(1), QStringLiteral("Korvale"),
                       QStringLiteral("the first"));
    // The name differs from the first just in letter case, and the parameter and result types
    // differ too. It still counts as the same function, so neither its handler nor its signature
    // takes effect.
    engine.AddFunction(QStringLiteral("Function TWICE(s:string):string;"), second.Handler(2), QStringLiteral("Korvale"));
    engine.AddFunction(QStringLiteral("procedure Other;"), first.Handler());
    RunScript(engine, "var R: Variant;\nbegin R := Twice(5); end.");
    EXPECT_EQ(first.calls, QStringList{QStringLiteral("TWICE(5)")});
    EXPECT_TRUE(second.calls.isEmpty());
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToInteger(), 1);

    // The list is kept in a local variable because the iterator found below points into it and is
    // used up to the end of the test.
    std::vector<ScriptFunctionCategory> categories = engine.FunctionCategories();
    const auto korvale = std::find_if(categories.begin(), categories.end(),
                                      [](const ScriptFunctionCategory &c) { return c.name == QLatin1String("Korvale"); });
    // These two checks are ASSERTs because the lines after them dereference the iterator and read
    // functions[0].
    ASSERT_NE(korvale, categories.end());
    ASSERT_EQ(korvale->functions.size(), 1u);
    EXPECT_EQ(korvale->functions[0].signature, QStringLiteral("function Twice(i:integer):integer;"));
    EXPECT_EQ(korvale->functions[0].description, QStringLiteral("the first"));
}

TEST(ScriptHost, AScriptThatDoesNotCompileCallsNothing)
{
    ScriptEngine engine;
    CallLog log;
    engine.AddFunction(QStringLiteral("procedure Note(s:string);"), log.Handler());
    engine.SetLines(Lines("begin\n  Note('a');\n  Note('b', 'c');\nend."));
    EXPECT_FALSE(engine.Execute());
    // RawMessage is the template with its %s still unfilled; the values that belong in it are kept
    // apart, in Arguments().
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Неверное число параметров}: %s"));
    EXPECT_EQ(engine.ErrorLine(), 3);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(ScriptHost, AFailingHandlerStopsAtTheCallingStatementAndCanBeCaught)
{
    ScriptEngine engine;
    // The return type has to be written out: a lambda whose body just throws would be deduced to
    // return void, which does not fit a handler that returns a ScriptValue.
    engine.AddFunction(QStringLiteral("procedure Fail(s:string);"), [](const QString &, std::vector<ScriptValue> &args) -> ScriptValue {
        throw Exception(QStringLiteral("{Нет файла}: %s"), {args[0].String()});
    });
    // The first Fail is caught and its message goes into R; the '!' added on the next line shows
    // that the script carried on. The second Fail stands outside any try, so it ends the run.
    engine.SetLines(Lines("var R: string;\nbegin\n  try Fail('a.txt'); except R := ExceptionMessage; end;\n"
                          "  R := R + '!';\n    Fail('b.txt');\nend."));
    EXPECT_FALSE(engine.Execute());
    // Variables stay readable after a failed run. Inside the script the message already has its
    // argument filled in.
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToString(), QStringLiteral("{Нет файла}: a.txt!"));
    EXPECT_EQ(engine.Error()->Arguments(), QStringList{QStringLiteral("b.txt")});
    EXPECT_EQ(engine.ErrorLine(), 5);
    EXPECT_EQ(engine.ErrorColumn(), 5);
}

// A data set as a host object: its record count and a log of what was called on it.
struct FakeDataSet {
    // Returned by the RecordCount handler at each read, so a test can set it after the class is
    // registered.
    int records = 0;
    QStringList log;
};

// TDataSet with a read-only RecordCount whose handler logs what it hears.
void AddDataSetClass(ScriptEngine &engine)
{
    // AddClass throws when the parent is unknown, so TComponent must already be known to a fresh
    // engine. It returns the new class, which is why the property can be chained onto it.
    engine.AddClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"))
        .AddProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"), ScriptAccess::Read,
                     [](void *instance, const ScriptClass &owner, const QString &name, const std::vector<ScriptValue> &) {
                         // The instance arrives as a bare void pointer and the cast is not
                         // checked. This holds as long as objects registered under TDataSet, or
                         // under a class derived from it, really are FakeDataSet objects.
                         auto &data = *static_cast<FakeDataSet *>(instance);
                         data.log.append(owner.Name() + QLatin1Char('.') + name);
                         return ScriptValue(data.records);
                     });
}

TEST(ScriptHost, AMemberAddedToAParentServesClassesRegisteredLater)
{
    ScriptEngine engine;
    AddDataSetClass(engine);
    // Registered without members of its own, so RecordCount can be found just by way of the
    // parent.
    engine.AddClass(QStringLiteral("TClientDataSet"), QStringLiteral("TDataSet"));
    FakeDataSet data;
    data.records = 7;
    // The engine is given the address of data, so data must outlive the run and keep its place.
    engine.AddObject(QStringLiteral("DS"), &data, QStringLiteral("TClientDataSet"));
    RunScript(engine, "var R: Variant;\nbegin R := DS.RecordCount; end.");
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToInteger(), 7);
    // The handler hears the class the member was registered on and the upper-case name.
    EXPECT_EQ(data.log, QStringList{QStringLiteral("TDataSet.RECORDCOUNT")});
}

TEST(ScriptHost, AMemberOfOneClassIsNotCalledForAnObjectOfAnother)
{
    ScriptEngine engine;
    AddDataSetClass(engine);
    engine.AddClass(QStringLiteral("TCanvas"), QStringLiteral("TPersistent"));
    // A FakeDataSet stands behind the TCanvas object on purpose: if the handler were called by
    // mistake, it would leave an entry in the log instead of reading foreign memory.
    FakeDataSet canvas;
    engine.SetVariable(QStringLiteral("C"), ScriptObject{&canvas, engine.FindClass(QStringLiteral("TCanvas"))});
    engine.SetLines(Lines("var R: Variant; V: Variant;\nbegin\n  V := C;\n  R := V.RecordCount;\nend."));
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Неизвестный идентификатор}: %s"));
    EXPECT_EQ(engine.ErrorLine(), 4);
    EXPECT_TRUE(canvas.log.isEmpty());
}

// A tree item: a name and sub-items, the sub-items its default indexed property.
struct Item {
    QString name;
    // A vector of the type being defined is allowed as a member since C++17, as long as the type
    // is complete before the vector's members are used.
    std::vector<Item> subItems;
};

TEST(ScriptHost, ADefaultIndexedPropertyIsReachedByIndexingTheObjectOrByName)
{
    ScriptEngine engine;
    ScriptClass &items = engine.AddClass(QStringLiteral("TXMLItem"), QStringLiteral("TObject"));
    QStringList reads;
    // The empty setter matches the Read access. The last argument makes SubItems the default
    // property, so Item[0] means the same as Item.SubItems[0].
    items.AddIndexedProperty(
        QStringLiteral("SubItems"), QStringLiteral("Integer"), QStringLiteral("TXMLItem"), ScriptAccess::Read,
        [&](void *instance, const ScriptClass &owner, const QString &name, const std::vector<ScriptValue> &indices) {
            reads.append(name);
            auto &item = *static_cast<Item *>(instance);
            // Passes on the address of an element inside the vector, so subItems must not be
            // resized while the script may still use the result. Using the owner as class gives
            // the sub-item the same members, which is how .Name works on it. A negative or too
            // large index makes at() throw.
            return ScriptValue(ScriptObject{&item.subItems.at(size_t(indices.at(0).ToInteger())), &owner});
        },
        {}, true);
    items.AddProperty(QStringLiteral("Name"), QStringLiteral("String"), ScriptAccess::ReadWrite,
                      [](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &) {
                          return ScriptValue(static_cast<Item *>(instance)->name);
                      },
                      [](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &,
                         const ScriptValue &value) { static_cast<Item *>(instance)->name = value.ToString(); });
    Item root{QStringLiteral("Root"), {{QStringLiteral("first"), {}}, {QStringLiteral("second"), {}}}};
    engine.AddObject(QStringLiteral("Item"), &root, QStringLiteral("TXMLItem"));
    // Assigning to Item.SubItems[1].Name reads the sub-item first and then writes Name on it, so
    // SubItems itself needs no write access.
    RunScript(engine, "var A, B: Variant;\nbegin\n  A := Item[0].Name;\n  B := Item.SubItems[1].Name;\n"
                "  Item.SubItems[1].Name := 'changed';\nend.");
    EXPECT_EQ(engine.Variable(QStringLiteral("A")).ToString(), QStringLiteral("first"));
    EXPECT_EQ(engine.Variable(QStringLiteral("B")).ToString(), QStringLiteral("second"));
    EXPECT_EQ(root.subItems[1].name, QStringLiteral("changed"));
    // Three reads: Item[0], SubItems[1] for B, and SubItems[1] again as the target of the
    // assignment. An indexed property is announced with .GET after its name, unlike the plain
    // RECORDCOUNT above.
    EXPECT_EQ(reads, QStringList(3, QStringLiteral("SUBITEMS.GET")));
}

TEST(ScriptHost, IndicesAfterAPlainPropertyIndexItsValue)
{
    ScriptEngine engine;
    // Lives in the test and is handed out by address, so writes made by the script can be checked
    // directly in params.lines.
    ScriptStringList params;
    params.lines = {QStringLiteral("a=1"), QStringLiteral("b=2")};
    // Params takes no index itself. The [1] in Item.Params[1] therefore applies to the TStrings
    // object that the handler returns, as do .Count and .Values.
    engine.AddClass(QStringLiteral("TXMLItem"), QStringLiteral("TObject"))
        .AddProperty(QStringLiteral("Params"), QStringLiteral("TStrings"), ScriptAccess::Read,
                     [&](void *, const ScriptClass &, const QString &, const std::vector<ScriptValue> &) {
                         return ScriptValue(ScriptObject{&params, engine.FindClass(QStringLiteral("TStrings"))});
                     });
    // Any address will do for the instance, since the Params handler ignores it.
    int item = 0;
    engine.AddObject(QStringLiteral("Item"), &item, QStringLiteral("TXMLItem"));
    RunScript(engine, "var S: string; N: Integer;\nbegin\n  S := Item.Params[1];\n  N := Item.Params.Count;\n"
                      "  Item.Params.Values['c'] := '3';\n  Item.Params[0] := 'z';\nend.");
    EXPECT_EQ(engine.Variable(QStringLiteral("S")).ToString(), QStringLiteral("b=2"));
    EXPECT_EQ(engine.Variable(QStringLiteral("N")).ToInteger(), 2);
    // Params[0] := 'z' replaces a=1, and Values['c'] := '3' appends c=3 because no such name was
    // there. N was read before the append, so it is 2.
    EXPECT_EQ(params.lines, QStringList({QStringLiteral("z"), QStringLiteral("b=2"), QStringLiteral("c=3")}));
}

TEST(ScriptHost, WritingAReadOnlyPropertyIsACompileError)
{
    ScriptEngine engine;
    AddDataSetClass(engine);
    FakeDataSet data;
    engine.AddObject(QStringLiteral("DS"), &data, QStringLiteral("TDataSet"));
    engine.SetLines(Lines("begin\n  DS.RecordCount := 3;\nend."));
    // Compile alone is enough to find the error, since DS is registered as a TDataSet and its
    // class is known without running.
    EXPECT_FALSE(engine.Compile());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Свойство только для чтения}: %s"));
    // The message names the property as the script spells it, not in the upper case that handlers
    // hear.
    EXPECT_EQ(engine.Error()->Arguments(), QStringList{QStringLiteral("RecordCount")});
    EXPECT_EQ(engine.ErrorLine(), 2);
    // Through a variant the class is known only when it runs.
    engine.SetLines(Lines("var V: Variant;\nbegin\n  V := DS;\n  V.RecordCount := 3;\nend."));
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Свойство только для чтения}: %s"));
    EXPECT_EQ(engine.ErrorLine(), 4);
    // Neither attempt reached the read handler, so a refused write does not read the property
    // first.
    EXPECT_TRUE(data.log.isEmpty());
}

// Register may run for several engines, and each handler it hands out points to this one log. The
// module must therefore outlive the engines that can call Note.
class NoteModule : public ScriptModule {
public:
    void Register(ScriptEngine &engine) override
    {
        engine.AddFunction(QStringLiteral("procedure Note(s:string);"), log.Handler());
        engine.SetVariable(QStringLiteral("VX1"), QStringLiteral("shared"));
    }
    CallLog log;
};

TEST(ScriptHost, AGlobalModuleRegistersIntoEveryEngineMadeAfterIt)
{
    NoteModule module;
    GlobalModules().Add(&module);
    {
        // The engine lives in its own block, so it is gone before the module is removed. The
        // script uses Note and VX1 although nothing here registers them on this engine.
        ScriptEngine engine;
        RunScript(engine, "begin Note(VX1); end.");
    }
    // Must come before module goes out of scope: the registry was given its address, and engines
    // made by later tests would otherwise use a destroyed object.
    GlobalModules().Remove(&module);
    EXPECT_EQ(module.log.calls, QStringList{QStringLiteral("NOTE(shared)")});
    ScriptEngine later;
    EXPECT_FALSE(later.FunctionCategories().empty()); // the standard ones
    later.SetLines(Lines("begin Note('x'); end."));
    // Note is unknown to an engine made after the removal, so the script no longer compiles.
    EXPECT_FALSE(later.Compile());
}

TEST(ScriptHost, TheHostCallsARoutineOfTheScriptByName)
{
    ScriptEngine engine;
    // The script has to run before its routine is called, because the main block sets Total to 10.
    // That value stays in the engine between calls.
    RunScript(engine, "var Total: Integer;\nfunction OnRow(Amount: Integer; var Text: string): Integer;\nbegin\n"
                "  Total := Total + Amount;\n  Text := Text + '*';\n  Result := Total;\nend;\nbegin Total := 10; end.");
    // Total goes from 10 to 15 here and to 16 in the next call, which shows that the calls share
    // the script's globals. The name is matched without regard to case.
    EXPECT_EQ(engine.Call(QStringLiteral("onrow"), {5, QStringLiteral("a")}).ToInteger(), 15);
    EXPECT_EQ(engine.Call(QStringLiteral("OnRow"), {1, QStringLiteral("a")}).ToInteger(), 16);
    EXPECT_THROW(engine.Call(QStringLiteral("OnColumn")), EScriptError);
    // One argument for two parameters, neither of which has a default. The call throws, and the
    // error can also be read from the engine afterwards.
    EXPECT_THROW(engine.Call(QStringLiteral("OnRow"), {1}), EScriptError);
    EXPECT_EQ(engine.Error()->RawMessage(), QStringLiteral("{Неверное число параметров}: %s"));
}

TEST(ScriptHost, AnEventCalledDuringARunJoinsIt)
{
    ScriptEngine engine;
    // The handler calls back into the engine that is executing it, so the script, the host and
    // OnFire are nested in one run.
    engine.AddFunction(QStringLiteral("function Fire(i:integer):integer;"),
                       [&](const QString &, std::vector<ScriptValue> &args) { return engine.Call(QStringLiteral("OnFire"), {args[0]}); });
    // Fire(4) sets R to 8. Fire(0) raises inside OnFire, and the exception passes through the C++
    // handler to the script's except, making R 9. The last Fire(0) is caught by nobody and ends
    // the run.
    engine.SetLines(Lines("var R: Integer;\nfunction OnFire(I: Integer): Integer;\nbegin\n  if I = 0 then raise Exception.Create('zero');\n"
                          "  Result := I * 2;\nend;\nbegin\n  R := Fire(4);\n  try Fire(0); except R := R + 1; end;\n  Fire(0);\nend."));
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.Variable(QStringLiteral("R")).ToInteger(), 9);
    EXPECT_EQ(engine.ErrorMessage(), QStringLiteral("zero"));
    EXPECT_EQ(engine.ErrorLine(), 4);
}

TEST(ScriptHost, AChildScriptCallsTheRoutinesOfItsParent)
{
    ScriptEngine unit;
    // The parent is run first so that Base holds 3 when the child calls Scaled.
    RunScript(unit, "var Base: Integer;\nfunction Scaled(X: Integer): Integer;\nbegin Result := X * Base; end;\n"
              "begin Base := 3; end.");
    ScriptEngine child;
    // Set before the child's source is compiled, because Scaled is declared in the parent alone.
    child.SetParent(&unit);
    RunScript(child, "var R: Integer;\nbegin R := Scaled(4); end.");
    // Scaled works with the Base of its own script even when called from the child: 4 * 3 = 12.
    EXPECT_EQ(child.Variable(QStringLiteral("R")).ToInteger(), 12);
}

TEST(ScriptHost, ObjectsOfAClassAreMadeAndFreedByTheScript)
{
    ScriptEngine engine;
    // Static, so that the two lambdas below can use it without capturing it.
    static int alive = 0;
    engine.AddClass(QStringLiteral("TCounter"), QStringLiteral("TObject"))
        .SetConstructor([](const ScriptClass &, std::vector<ScriptValue> &) -> void * { return new int(++alive); },
                        [](void *instance) {
                            delete static_cast<int *>(instance);
                            --alive;
                        });
    RunScript(engine, "var C: TCounter;\nbegin\n  C := TCounter.Create;\n  C.Free;\nend.");
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(engine.KnowsClass(QStringLiteral("TUnknown")));
    EXPECT_TRUE(engine.KnowsClass(QStringLiteral("tcounter")));
    // A parent must be registered before its children; a name the engine does not know is refused
    // with an exception.
    EXPECT_THROW(engine.AddClass(QStringLiteral("TOrphan"), QStringLiteral("TNoSuchParent")), EScriptError);
}

} // namespace

/*
 * Checks the office functions that scripts can call, through direct calls of OOFunctions with an
 * argument vector and through a whole script run by ScriptEngine. Results of Var parameters come
 * back in the same vector, so a test that opens a document keeps the vector and takes the document
 * from it. The cell name test works without an office; the rest use the OfficeTest fixture and
 * real spreadsheets. A document is closed by the test that opened it, or by the script itself in
 * the last test.
 */
#include "foundation/office/oo_functions.h"
#include "foundation/office/uno_dispatch.h"
#include "foundation/office/uno_support.h"

#include "office_test_support.h"
#include "platform/script/script_engine.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QFile>

#include <gtest/gtest.h>

using namespace css;

namespace {

// The eight office functions as the script library registers them.
void AddOfficeFunctions(ScriptEngine &engine)
{
    // One handler serves all the signatures and can tell the calls apart only by the name it is
    // given. The direct calls in the tests pass that name in upper case.
    for (const char *signature :
         {"procedure OO_RunCalc(Var OO,Desktop,Calc:variant;File:string;Hidden:boolean;FN,FF:string='');",
          "procedure OO_SetBorder(OO,Range:variant);", "procedure OO_SetTitleCel(OO,Range:variant);",
          "procedure OO_SetBgColor(OO,Range:variant;Color : integer);",
          "function OO_GetNumberFormat(OO:variant;NumberFormat:string):integer;",
          "function OO_GetCellName(x,y:integer):string;",
          "procedure OO_SaveDoc(Var OO,Calc:variant;FileName:string;Hidden:boolean;FN,FF:string='');",
          "procedure ClearVariant(v:variant);"})
        engine.AddFunction(QString::fromLatin1(signature), OOFunctions);
}

ScriptValue Call(const char *name, std::vector<ScriptValue> args)
{
    // The vector is this helper's own copy, so anything the handler writes into it is lost on
    // return. A test that needs a Var result calls OOFunctions with a vector of its own.
    return OOFunctions(QString::fromLatin1(name), args);
}

TEST(OOFunctionsTest, CellNamesAndUnknownNames)
{
    // Column and row both count from 0: column 25 is Z, so 26 starts the two-letter names with AA,
    // and row 9 is written as 10.
    const struct {
        int X, Y;
        const char *Name;
    } cases[] = {{0, 0, "A1"}, {5, 0, "F1"}, {25, 0, "Z1"}, {26, 9, "AA10"}};
    for (const auto &c : cases)
        EXPECT_EQ(Call("OO_GETCELLNAME", {c.X, c.Y}).ToString().toStdString(), c.Name);
    // An unknown name is not an error: the result is unassigned and the arguments stay as they
    // were.
    std::vector<ScriptValue> args{QStringLiteral("kept")};
    EXPECT_TRUE(OOFunctions(QStringLiteral("OO_UNKNOWN"), args).IsUnassigned());
    EXPECT_EQ(args[0].ToString(), QStringLiteral("kept"));
}

using OOFunctionsOfficeTest = OfficeTest;

uno::Any Document(const std::vector<ScriptValue> &args)
{
    // OO_RunCalc takes OO, Desktop and Calc first, so index 2 is the document.
    return UnoObjectOf(args[2]);
}

TEST_F(OOFunctionsOfficeTest, RunCalcOpensNewDocumentsAndFilesThroughTheirFilter)
{
    const QString csv = folder.filePath(QStringLiteral("цены.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a;7\nb;8\n");
    file.close();
    // The spreadsheet is stored and closed first, so that the third case loads a file instead of
    // meeting a document that is still open.
    const QString ods = SaveAndClose(NewSpreadsheet().Calc, QStringLiteral("saved.ods"));

    // B1 shows whether the filter arrived: "a;7" has to be split at the semicolon to put 7 there.
    // The new and the saved spreadsheet are both empty, so B1 is empty too.
    const struct {
        QString File;
        const char *Filter;
        const char *Flags;
        const char *B1;
    } cases[] = {
        {QString(), "", "", ""},                                       // a new spreadsheet
        {csv, "Text - txt - csv (StarCalc)", "59,34,76,1", "7"},     // three load properties
        {ods, "", "", ""},                                           // one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        // Each case starts with three unassigned slots, which the call must fill with objects.
        std::vector<ScriptValue> args{ScriptValue(), ScriptValue(), ScriptValue(), c.File,
                                      true,          QString::fromLatin1(c.Filter), QString::fromLatin1(c.Flags)};
        OOFunctions(QStringLiteral("OO_RUNCALC"), args);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(args[size_t(i)].Kind(), ScriptKind::Dispatch);
        // UNO_QUERY_THROW ends the test here if the slot holds no component, before a null
        // reference can be used.
        const uno::Reference<lang::XComponent> document(Document(args), uno::UNO_QUERY_THROW);
        EXPECT_EQ(CellText(document, QStringLiteral("B1")).toStdString(), c.B1);
        Close(document);
    }
}

TEST_F(OOFunctionsOfficeTest, RangeHelpersSaveDocAndClearVariant)
{
    std::vector<ScriptValue> args{ScriptValue(), ScriptValue(), ScriptValue(), QString(), true, QString(), QString()};
    OOFunctions(QStringLiteral("OO_RUNCALC"), args);
    const uno::Reference<lang::XComponent> document(Document(args), uno::UNO_QUERY_THROW);
    // Text without a leading "=" is stored as plain text. It is the mark looked for when the saved
    // file is read back at the end.
    Cell(document, QStringLiteral("A1"))->setFormula("x");
    // Wraps the cell the way a script would hold it, since the functions take their ranges as
    // dispatch objects.
    const ScriptValue a1(std::make_shared<UnoDispatch>(uno::Any(Cell(document, QStringLiteral("A1")))));

    // The function takes red in the lowest byte, the office keeps it in the highest, so 0x0000FF
    // must come back as 0xFF0000. With the bytes left unswapped the cell would turn blue.
    Call("OO_SETBGCOLOR", {args[0], a1, 0x0000FF});
    const uno::Reference<beans::XPropertySet> cell(Cell(document, QStringLiteral("A1")), uno::UNO_QUERY_THROW);
    EXPECT_EQ(cell->getPropertyValue("CellBackColor").get<sal_Int32>(), 0xFF0000);

    // The first call may have to add the format to the document; the second must find the same key
    // and not add it again. Reading the format string by that key shows that it belongs to the
    // requested format.
    const qint64 key = Call("OO_GETNUMBERFORMAT", {args[2], QStringLiteral("0.000\" м\"")}).ToInteger();
    EXPECT_GE(key, 0);
    EXPECT_EQ(Call("OO_GETNUMBERFORMAT", {args[2], QStringLiteral("0.000\" м\"")}).ToInteger(), key);
    const uno::Reference<util::XNumberFormats> formats =
        uno::Reference<util::XNumberFormatsSupplier>(document, uno::UNO_QUERY_THROW)->getNumberFormats();
    EXPECT_EQ(ToQString(formats->getByKey(sal_Int32(key))->getPropertyValue("FormatString").get<rtl::OUString>()),
              QStringLiteral("0.000\" м\""));

    // "Overwrite" comes from the fourth argument: false refuses an existing file.
    const QString saved = folder.filePath(QStringLiteral("x.xls"));
    // The temporary QFile closes at the end of the statement and leaves an empty file. The first
    // save has to refuse it, and the size check after the second save proves that it was replaced.
    QFile(saved).open(QIODevice::WriteOnly);
    EXPECT_THROW(Call("OO_SAVEDOC", {args[0], args[2], saved, false, QStringLiteral("MS Excel 97"), QString()}),
                 EOfficeError);
    // The path goes in with backslashes, while the check opens the same file with slashes, so the
    // function has to convert them.
    Call("OO_SAVEDOC", {args[0], args[2], QString(saved).replace(QLatin1Char('/'), QLatin1Char('\\')), true,
                        QStringLiteral("MS Excel 97"), QString()});
    EXPECT_TRUE(QFile(saved).open(QIODevice::ReadOnly) && QFile(saved).size() > 0);

    // The weak pointer watches the object without holding it. The copy in args is dropped before
    // the call, which leaves slot as the holder, so the pointer expires only if ClearVariant
    // really empties the slot. The document stays open through its own UNO reference.
    const std::weak_ptr<ScriptDispatch> held = args[2].Dispatch();
    std::vector<ScriptValue> slot{args[2]};
    args[2] = ScriptValue();
    OOFunctions(QStringLiteral("CLEARVARIANT"), slot);
    EXPECT_TRUE(slot[0].IsUnassigned());
    EXPECT_TRUE(held.expired());
    Close(document);

    OfficeParams back;
    back.FileName = saved;
    back.Hidden = true;
    OO_RunCalc(back);
    EXPECT_EQ(CellText(back.Calc, QStringLiteral("A1")), QStringLiteral("x"));
    Close(back.Calc);
}

TEST_F(OOFunctionsOfficeTest, AScriptWritesAndReadsARangeInOneCall)
{
    ScriptEngine engine;
    AddOfficeFunctions(engine);
    // FileName goes in as an engine variable that the script uses without declaring it; Outcome is
    // read back the same way after the run.
    engine.SetVariable(QStringLiteral("FileName"), folder.filePath(QStringLiteral("script.ods")));
    // Data has rows 0 to 2 and columns 0 to 3, while getCellRangeByPosition takes left, top,
    // right, bottom, hence (0, 0, 3, 2). The two must agree, because setDataArray refuses an array
    // of another size.
    engine.SetLines(QStringLiteral(R"(
var OO, Desktop, Calc, Sheet, Range, Data, Back, Prop: variant;
    i, j: integer;
    Outcome: string;
begin
  OO_RunCalc(OO, Desktop, Calc, '', True, '', '');
  Sheet := Calc.getSheets.getByIndex(0);
  Data := VarArrayCreate([0, 2, 0, 3], varVariant);
  for i := 0 to 2 do
    for j := 0 to 3 do
      if j = 0 then Data[i, j] := 'строка ' + IntToStr(i)
      else Data[i, j] := i * 10 + j;
  Range := Sheet.getCellRangeByPosition(0, 0, 3, 2);
  Range.setDataArray(Data);
  Sheet.getCellByPosition(0, 4).setString(OO_GetCellName(26, 9));
  Sheet.getCellByPosition(1, 4).setValue(2.5);
  OO_SetTitleCel(OO, Sheet.getCellRangeByPosition(0, 0, 3, 0));
  Sheet.getColumns.getByIndex(0).optimalWidth := True;
  Prop := OO.Bridge_GetStruct('com.sun.star.beans.PropertyValue');
  Prop.Name := 'Hidden';
  Prop.Value := True;
  Back := Sheet.getCellRangeByPosition(0, 0, 3, 2).getDataArray;
  Outcome := '';
  for i := 0 to 2 do
    for j := 0 to 3 do
      Outcome := Outcome + VarToStr(Back[i, j]) + ';';
  Outcome := Outcome + Sheet.getCellByPosition(0, 4).getString + ';' +
    FloatToStr(Sheet.getCellByPosition(1, 4).getValue) + ';' + Prop.Name;
  OO_SaveDoc(OO, Calc, FileName, True, 'calc8', '');
  Calc.close(True);
  ClearVariant(Calc);
end.
)").split(QLatin1Char('\n')));
    ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString() << " at " << engine.ErrorLine();
    // Column 0 holds text and the others i * 10 + j, so row 1 reads 11, 12, 13. Numbers pass
    // through the office as floating point, yet must print without a fraction where they have
    // none.
    EXPECT_EQ(engine.Variable(QStringLiteral("Outcome")).ToString(),
              QStringLiteral("строка 0;1;2;3;строка 1;11;12;13;строка 2;21;22;23;AA10;2.5;Hidden"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("script.ods"))));
}

} // namespace

/*
 * Compiles the built-in report scripts from their resources and runs a selection of them against a
 * real spreadsheet. ScriptForm owns the report form and drives it through the host interface in a
 * fixed order: clear, load, add the custom functions, compile, then set variables and execute. The
 * variable builders below imitate the nested arrays that the callers of the scripts pass, and the
 * last test compares chosen cells with the values put into those arrays. The script prompt and the
 * save name handler are shared by the whole process, so ScriptForm puts both back when it ends.
 */
#include "../foundation_office/office_test_support.h"
#include "foundation/office/uno_dispatch.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_array.h"
#include "offers/reports/offer_script.h"
#include "platform/save_file_name.h"
#include "platform/script/script_engine.h"
#include "reports/ui/reports_f.h"
#include "reports/script/scripts_prompt.h"
#include "reports/ui/script_dialogs.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace css;

namespace {

// The built-in scripts of the orders window with the file names their callers pass.
const std::pair<int, const char *> BuiltinScripts[] = {
    {606, "calculation.txt"},   {607, "report1.txt"},        {608, "report2.txt"},      {609, "report3.txt"},
    {610, "req1.txt"},          {611, "req2.txt"},           {612, "req3.txt"},         {613, "oftoexcel.txt"},
    {620, "comparepays.txt"},   {621, "offromexcel.txt"},    {622, "specification.txt"}, {623, "specification1.txt"},
    {624, "makepmatr.pas"},     {625, "report4.txt"},        {626, "report5.txt"},      {627, "report6.txt"},
    {628, "custscript1.txt"},   {629, "custscript2.pas"},    {630, "custscript3.pas"},  {631, "storeready.txt"},
};

// The report form as the orders window uses it, with the script library the
// session installs while it lives: the session's file dialogs would wait for
// a user in the tests that run after it in this process.
struct ScriptForm {
    // The earlier prompt and handler are taken in the initialiser list, before
    // InstallScriptLibrary can replace them. SetSaveFileNameHandler returns the handler it
    // replaces, so passing an empty one both reads and clears it.
    ScriptForm()
        : previousPrompt(CurrentScriptsPrompt()), previousSaveName(SetSaveFileNameHandler({}))
    {
        InstallScriptLibrary();
    }
    ~ScriptForm()
    {
        SetScriptsPrompt(previousPrompt);
        SetSaveFileNameHandler(previousSaveName);
    }
    // A copy would restore the prompt and the handler a second time, and its host would still
    // refer to the form of the first object.
    ScriptForm(const ScriptForm &) = delete;
    ScriptForm &operator=(const ScriptForm &) = delete;

    // Clears the previous script first, so one ScriptForm can compile many in turn. The resource
    // index is the tag less 600: tag 606 loads script 6. The custom functions have to be added
    // before compiling, since the compiler must know the names a script calls.
    bool Compile(int Tag, const QString &FileName)
    {
        host.ClearMainScript();
        host.LoadMainScript(Tag, Tag - 600, FileName);
        host.AddCustomFunctions();
        return host.CompileMainScript();
    }
    QString Error() const { return host.ScriptErrorMessage() + u' ' + host.ScriptErrorPosition(); }

    ScriptsPrompt *previousPrompt;
    SaveFileNameHandler previousSaveName;
    TReportsF form;
    // Refers to the form above it, so it must be declared after the form and is valid for as long
    // as the form.
    OffersReportHost &host = form;
};

TEST(BuiltinScripts, EveryScriptCompilesFromItsResource)
{
    ScriptForm run;
    for (const auto &[tag, fileName] : BuiltinScripts) {
        SCOPED_TRACE(tag);
        const QStringList &text = run.form.ScriptTexts(tag - 600);
        // A fatal check, because first() below needs at least one line.
        ASSERT_FALSE(text.isEmpty());
        // the byte order mark is no part of the first line
        EXPECT_TRUE(text.first().startsWith(QStringLiteral("//")));
        EXPECT_TRUE(run.Compile(tag, QLatin1String(fileName))) << run.Error().toStdString();
    }
    // the scripts without variables of their callers run without an office
    ASSERT_TRUE(run.Compile(631, QStringLiteral("storeready.txt")));
    // Compile has just replaced the last script of the loop with 631, so this is the one that
    // runs.
    EXPECT_NO_THROW(run.host.ExecuteMainScript());
}

// The upper bound follows from the number of values: ten values from Low 1 give the bounds 1 to
// 10. An empty list gives an upper bound one below Low.
OfferArray List(int Low, const QVariantList &Values)
{
    OfferArray array(Low, Low + int(Values.size()) - 1);
    for (int i = 0; i < Values.size(); ++i)
        array[Low + i] = Values[i];
    return array;
}

// Sets just the listed indices, which must lie within Low and High, and leaves the other elements
// as OfferArray created them. Scripts can then read an index that the test has no value for
// without leaving the bounds.
OfferArray Filled(int Low, int High, const std::map<int, QVariant> &Values)
{
    OfferArray array(Low, High);
    for (const auto &[index, value] : Values)
        array[index] = value;
    return array;
}

OfferScriptVariables ReportVariables()
{
    OfferArray figures({1, 10}, {1, 20});
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 20; ++c)
            figures.At(r, c) = 0.0;
    // These two figures are the ones looked for on the sheet: 3 in C4 and 18 in N4. The second row
    // keeps its zeros, so its name is left out and B5 is expected to be empty.
    figures.At(1, 1) = 3.0;
    figures.At(1, 18) = 18.0;
    const OfferArray order = Filled(0, 30, {{0, 7}, {1, QStringLiteral("15")}, {2, QStringLiteral("Иванов")},
                                            {3, QVariant(figures)}, {4, QStringLiteral("ул. Садовая, 1")},
                                            {7, 1500.0}, {10, QStringLiteral("01.02.2026")},
                                            {16, QStringLiteral("Петров")}, {17, QStringLiteral("срочно")}});
    // Index 0 here becomes index 1 in the script, because List(1, names) shifts the bounds. The
    // names thus line up with the rows of figures, which also start at 1.
    QVariantList names(10, QString());
    names[0] = QStringLiteral("Окна");
    names[1] = QStringLiteral("Отливы"); // named, without a figure
    return {{QStringLiteral("REP"), List(1, {QVariant(order)})}, {QStringLiteral("QO"), 1},
            {QStringLiteral("RN"), List(1, names)},                {QStringLiteral("RI"), List(1, names)},
            {QStringLiteral("KWork"), List(1, QVariantList(10, 1.0))}, {QStringLiteral("RepCount"), 10}};
}

// Three levels deep: CALC starts at 1 and holds the row, whose entry 6 is a list starting at 0
// that holds the line. Entry 7 of the row, "15, 16", is the text expected in A3, not the single
// number in entry 1.
OfferScriptVariables CalculationVariables()
{
    const OfferArray line =
        Filled(0, 20, {{0, 70}, {1, 101}, {2, 3.0}, {3, 0.5}, {4, 0}, {5, QStringLiteral("Профиль рамы")},
                       {6, 10.0}, {7, 20.0}, {8, QStringLiteral("м")}, {9, QStringLiteral("Профили")},
                       {10, QStringLiteral("A-1")}, {11, QString()}});
    const OfferArray row = Filled(0, 10, {{0, 7}, {1, QStringLiteral("15")}, {3, QDate(2026, 2, 1)}, {4, 2}, {5, 0},
                                          {6, QVariant(List(0, {QVariant(line)}))},
                                          {7, QStringLiteral("15, 16")}, {8, 1.5}});
    return {{QStringLiteral("FDIR"), QStringLiteral("/tmp/")}, {QStringLiteral("SDATE"), QStringLiteral("02.2026")},
            {QStringLiteral("LDATE"), QStringLiteral("01.02.2026")}, {QStringLiteral("QC"), 1},
            {QStringLiteral("CALC"), List(1, {QVariant(row)})}};
}

// ND has a second, empty entry while NC is 1, and the test expects nothing in A3 below the one
// item.
OfferScriptVariables RequestVariables()
{
    const OfferArray item = Filled(0, 10, {{0, 7}, {1, QStringLiteral("ПОДОКОННИК 300")}, {2, QStringLiteral("1200")},
                                           {3, QStringLiteral("2")}, {4, QStringLiteral("15")}, {5, 1}, {6, 70}});
    return {{QStringLiteral("ND"), List(1, {QVariant(item), QVariant()})}, {QStringLiteral("NC"), 1}};
}

// The bounds of the full array start at -1: that entry holds a flag for each column, entry 0 the
// titles and entry 1 the values of the first offer. The second flag is false, so "Скрыто" is left
// out and B1 already holds the next title, "Изделий".
OfferScriptVariables OffersVariables()
{
    const OfferArray offer = Filled(0, 100, {{0, 7}, {7, 3}, {8, 2},
                                             {9, QVariant(List(1, {QStringLiteral("Система А"), QStringLiteral("Система Б")}))}});
    const OfferArray full = Filled(-1, 1, {{-1, QVariant(List(1, {true, false}))},
                                           {0, QVariant(List(1, {QStringLiteral("Номер"), QStringLiteral("Скрыто")}))},
                                           {1, QVariant(List(1, {QStringLiteral("15"), QStringLiteral("x")}))}});
    return {{QStringLiteral("QO"), 1}, {QStringLiteral("OFF"), List(1, {QVariant(offer)})},
            {QStringLiteral("OFFFull"), full}, {QStringLiteral("CFields"), 2}};
}

// The order's entries are counted from 1 here, while the other builders start their records at 0.
// Entry 7, the 1000, is expected in F2.
OfferScriptVariables PaymentVariables()
{
    const OfferArray order = Filled(1, 20, {{1, 7}, {2, QStringLiteral("15")}, {3, QStringLiteral("01.02.2026")},
                                            {4, QStringLiteral("Иванов")}, {5, QStringLiteral("ул. Садовая, 1")},
                                            {6, QStringLiteral("555")}, {7, 1000.0}, {8, 300.0}, {9, 200.0},
                                            {10, 0.0}});
    return {{QStringLiteral("O"), List(1, {QVariant(order)})}, {QStringLiteral("CO"), 1}};
}

using BuiltinScriptsOffice = OfficeTest;

// One script of each kind of caller writes its variables into a spreadsheet
// that it leaves open for the user.
TEST_F(BuiltinScriptsOffice, EachKindWritesItsCallersDataToASheet)
{
    const struct {
        int Tag;
        const char *FileName;
        OfferScriptVariables Variables;
        std::vector<std::pair<const char *, const char *>> Cells;
    } cases[] = {
        {607, "report1.txt", ReportVariables(),
         {{"A1", "№ заказа"}, {"A2", "15"}, {"C2", "Иванов"}, {"G2", "срочно"}, {"B3", "Позиция"}, {"C3", "Кол-во"},
          {"N3", "Затраты 1"}, {"B4", "Окна"}, {"C4", "3"}, {"N4", "18"}, {"B5", ""}}},
        {623, "specification1.txt", CalculationVariables(),
         {{"A1", "Спецификация 02.2026"}, {"C2", "Наименование"}, {"A3", "15, 16"}, {"B3", "01.02.2026"},
          {"C4", "Профиль рамы"}, {"E4", "3"}, {"I4", "60"}, {"J4", "Профили"}}},
        {610, "req1.txt", RequestVariables(), {{"A2", "15"}, {"B2", "1"}, {"C2", "ПОДОКОННИК 300"}, {"E2", "2"}, {"A3", ""}}},
        {613, "oftoexcel.txt", OffersVariables(),
         {{"A1", "Номер"}, {"B1", "Изделий"}, {"A2", "15"}, {"B2", "3"}, {"C2", "Система А, Система Б"}}},
        {620, "comparepays.txt", PaymentVariables(), {{"A2", "15"}, {"F2", "1000"}, {"J2", "500"}}},
    };
    ScriptForm run;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tag);
        ASSERT_TRUE(run.Compile(c.Tag, QLatin1String(c.FileName))) << run.Error().toStdString();
        // Variables go in after compiling, as Compile begins by clearing the script, and before
        // the run that reads them.
        for (const auto &[name, value] : c.Variables)
            run.host.SetScriptVariable(name, value);
        run.host.ExecuteMainScript();
        // The script leaves its document in the variable Book. UNO_QUERY_THROW raises an exception
        // if that is not a document, so the cell checks don't work on an empty reference.
        const uno::Reference<lang::XComponent> document(
            UnoObjectOf(run.form.fsMAIN->Engine().Variable(QStringLiteral("Book"))), uno::UNO_QUERY_THROW);
        for (const auto &[cell, text] : c.Cells)
            EXPECT_EQ(CellText(document, QLatin1String(cell)).toStdString(), text) << cell;
        // The script leaves the document open, so it is closed here before the next case opens its
        // own.
        Close(document);
        run.host.ClearMainScript();
    }
}

} // namespace

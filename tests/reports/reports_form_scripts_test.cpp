/*
 * Runs short user scripts through the report host and checks the values they read and the errors
 * they raise. A test stores its lines with Script, compiles them with Compile, fills the declared
 * globals by name and then executes. The result is read back from a script variable of the form's
 * main engine.
 */
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_array.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "reports/ui/reports_f.h"

#include <gtest/gtest.h>

// The report form as the orders window's report host: the user scripts run
// on its main script with the window's arrays, bounds and all.
class ReportsFormScriptsTest : public ::testing::Test {
protected:
    // Index 26 is also the second argument Compile gives LoadMainScript; the two have to change
    // together.
    void Script(const QStringList &Lines) { form.ScriptTexts(26) = Lines; }
    bool Compile()
    {
        OffersReportHost &run = host;
        run.ClearMainScript();
        run.LoadMainScript(626, 26, QStringLiteral("report20.txt"));
        run.AddCustomFunctions();
        return run.CompileMainScript();
    }

    TReportsF form;
    // Refers to the host part of form, so it is declared after it: members are initialised in
    // declaration order.
    OffersReportHost &host = form;
};

TEST_F(ReportsFormScriptsTest, ScriptReadsTheArraysWithTheirBounds)
{
    OfferArray matrix({1, 10}, {1, 20});
    matrix.At(1, 18) = 2.5;
    OfferArray order(0, 30);
    order[1] = QStringLiteral("15");
    order[3] = matrix;
    OfferArray rep(1, 2);
    rep[1] = order;
    OfferArray full(-1, 0);
    full[-1] = true;

    // the scripts declare the globals that the window fills after compiling
    Script({QStringLiteral("var REP, F, R: Variant;"), QStringLiteral("begin"),
            QStringLiteral("  R := IntToStr(VarArrayLowBound(REP, 1)) + '..' + IntToStr(VarArrayHighBound(REP, 1)) + ' ' +"),
            QStringLiteral("    REP[1][1] + ' ' + FloatToStr(REP[1][3][1, 18]) + ' ' + IntToStr(VarArrayLowBound(F, 1));"),
            QStringLiteral("end.")});
    ASSERT_TRUE(Compile()) << host.ScriptErrorMessage().toStdString() << host.ScriptErrorPosition().toStdString();
    host.SetScriptVariable(QStringLiteral("REP"), rep);
    host.SetScriptVariable(QStringLiteral("F"), full);
    host.SetScriptVariable(QStringLiteral("R"), QString());
    host.ExecuteMainScript();
    // REP runs 1..2, its first element holds "15" at 1 and the matrix at 3, whose cell [1, 18] is
    // 2.5; F starts at -1.
    EXPECT_EQ(form.fsMAIN->Engine().Variable(QStringLiteral("R")).ToString(), QStringLiteral("1..2 15 2.5 -1"));
}

TEST_F(ReportsFormScriptsTest, CompileAndRunErrorsNameTheirPlace)
{
    Script({QStringLiteral("begin"), QStringLiteral("  x := ;"), QStringLiteral("end.")});
    EXPECT_FALSE(Compile());
    EXPECT_FALSE(host.ScriptErrorMessage().isEmpty());
    // The part before the first colon is the line, counted from 1: the broken assignment is the
    // second line.
    EXPECT_EQ(host.ScriptErrorPosition().section(u':', 0, 0), QStringLiteral("2"));

    // The divisor is a variable, so the script compiles, and the zero set afterwards makes it fail
    // in the run.
    Script({QStringLiteral("var R, Z: Variant;"), QStringLiteral("begin"), QStringLiteral("  R := 1 div Z;"),
            QStringLiteral("end.")});
    ASSERT_TRUE(Compile());
    host.SetScriptVariable(QStringLiteral("R"), 0);
    host.SetScriptVariable(QStringLiteral("Z"), 0);
    EXPECT_THROW(host.ExecuteMainScript(), Exception);
}

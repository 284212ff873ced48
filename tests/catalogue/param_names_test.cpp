/*
 * Checks two text rewriters against tables of cases: ReplacePrmvalues on formulas and
 * ReplaceParams on comma-separated lists of names and values. Each table row becomes a test of its
 * own, which converts the text from UTF-8, rewrites it in the row's mode and compares the result
 * as UTF-8 bytes.
 */
#include "catalogue/services/param_names.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Rewrite {
    const char *Text;
    int Mode;
    const char *Expected;
};

// Shown in the test names as the text and its mode.
void PrintTo(const Rewrite &Row, std::ostream *Out)
{
    *Out << '"' << Row.Text << "\" mode " << Row.Mode;
}

class ReplacePrmvaluesTest : public ::testing::TestWithParam<Rewrite> {};
class ReplaceParamsTest : public ::testing::TestWithParam<Rewrite> {};

TEST_P(ReplacePrmvaluesTest, RewritesFormulas)
{
    const Rewrite &row = GetParam();
    EXPECT_EQ(ReplacePrmvalues(QString::fromUtf8(row.Text), row.Mode).toStdString(), std::string(row.Expected))
        << row.Text << " mode " << row.Mode;
}

TEST_P(ReplaceParamsTest, RewritesParameterLists)
{
    const Rewrite &row = GetParam();
    EXPECT_EQ(ReplaceParams(QString::fromUtf8(row.Text), row.Mode).toStdString(), std::string(row.Expected))
        << row.Text << " mode " << row.Mode;
}

// Modes 1 and 2 give [W] and [H] different names and mode 0 leaves them alone, while [Q], [L], AND
// and NOT change in all three. Lower-case [w], [q] and "and" stay as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacePrmvaluesTest,
    ::testing::Values(Rewrite{"[W]*[H]", 0, "[W]*[H]"}, Rewrite{"[W]*[H]", 1, "[Ширина]*[Высота]"},
                      Rewrite{"[W]*[H]", 2, "[ШСФ]*[ВСФ]"}, Rewrite{"[TP]", 2, "[КодОткрывания]"},
                      Rewrite{"[T]+[T1]+[SHTULP]", 2, "[ТипОткрывания]+[Штульп]+[Штульп]"},
                      Rewrite{"[T]+[TP]", 1, "[T]+[TP]"},
                      Rewrite{"[Q]>1 AND NOT([L]<100)", 0, "[Кво]>1 И НЕ([Длина]<100)"},
                      Rewrite{"[Q]>1 AND NOT([L]<100)", 1, "[Кво]>1 И НЕ([Длина]<100)"},
                      Rewrite{"[Q]>1 AND NOT([L]<100)", 2, "[Кво]>1 И НЕ([Длина]<100)"},
                      Rewrite{"[W]>100 AND NOT([T]=1)", 2, "[ШСФ]>100 И НЕ([ТипОткрывания]=1)"},
                      Rewrite{"[W]>100 AND NOT([T]=1)", 1, "[Ширина]>100 И НЕ([T]=1)"},
                      Rewrite{"[A]=1 OR [B]=2", 1, "[A]=1 ИЛИ [B]=2"},
                      Rewrite{"[w]>1 and [q]<2", 1, "[w]>1 and [q]<2"}, Rewrite{"", 2, ""}));

// The name before the equals sign is rewritten in upper or lower case, so q becomes Кво, but the
// value follows the formula rules and keeps [w]. An empty value loses its sign: "A=" becomes "A",
// whereas "=5" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceParamsTest,
    ::testing::Values(Rewrite{"Q=[Q]*2,W,H", 2, "Кво=[Кво]*2,W,H"}, Rewrite{"Q=1,W=[W]", 2, "Кво=1,W=[ШСФ]"},
                      Rewrite{"Q=1,W=[W]", 1, "Кво=1,W=[Ширина]"}, Rewrite{"q=[w],l=3", 1, "Кво=[w],Длина=3"},
                      Rewrite{"A=,B=1", 1, "A,B=1"}, Rewrite{"=5", 1, "=5"}, Rewrite{"", 1, ""},
                      Rewrite{"X=[H] AND [L]>0", 0, "X=[H] И [Длина]>0"}));

} // namespace

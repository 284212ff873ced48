// The product's material list after the merge: negligible rows dropped,
// rows of non-rectangular frames and sashes marked non-standard.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/spisok_rows.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

matlist Row(const char *Prof, int Qty, double Znach, double MatType, double Recyclers, double Prize)
{
    matlist row;
    row.prof = QString::fromUtf8(Prof);
    row.qty = Qty;
    row.znach = Znach;
    row.mat_type = MatType;
    row.recyclers = Recyclers;
    row.prize = Prize;
    return row;
}

TEST(RemoveNegligibleRowsTest, DropsRowsOfNoAmountAndNoCost)
{
    MaterialList &list = Calc().CalcSpisok;
    list.Rows = {
        Row("tiny", 1, 5e-8, 1, 0, 200),       // q 5e-8, cost 1e-5: goes
        Row("zero", 0, 3, 1, 0, 5),            // q exactly 0 stays
        Row("costly", 1, 5e-8, 1, 0, 4000),    // cost 2e-4 stays
        Row("edge", 1, 1e-7, 1, 0, 0),         // q not below 1e-7 stays
        Row("negative", 1, -5e-8, 1, 0, 0),    // stays
        Row("waste", 1, 9e-8, 1, 20, 0),       // 1.08e-7 with waste stays
        Row("per m2", 2, 0.04, 1e6, 0, 10),    // 8e-8, cost 8e-7: goes
        Row("pieces", 1, 2, 1, 0, 3),          // stays
        Row("unused", 1, 1e-9, 1, 0, 0),       // beyond the last index, stays
    };
    list.Last = 7;

    RemoveNegligibleRows();

    QStringList left;
    for (int i = 0; i <= list.Last; ++i)
        left << list.Rows[size_t(i)].prof;
    EXPECT_EQ(left.join(QLatin1Char(' ')), QStringLiteral("zero costly edge negative waste pieces"));
    EXPECT_EQ(list.Rows.size(), 9u);
    list = MaterialList();
}

class MarkNonStandardRowsTest : public ::testing::Test {
protected:
    MarkNonStandardRowsTest()
    {
        State.BindEnvironment(&Fixture.Environment());
        State.CalcElements.Names = QStringList{QStringLiteral("1_1"), QStringLiteral("1_2")};
        State.CalcElements.GPT = {0, 1};
    }
    ~MarkNonStandardRowsTest() override
    {
        State.ProductImage = nullptr;
        State.CalcElements = ElementRegistry();
        State.CalcSpisok = MaterialList();
        State.BindEnvironment(nullptr);
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

TEST_F(MarkNonStandardRowsTest, RowsOfShapedFramesAndSashes)
{
    struct Case {
        const char *Model;
        int Nor;
        int Nos;
        const char *Pid;
        bool Marked;
    };
    // The arch window's frame and sash are arched; the base window's are rectangles.
    const Case cases[] = {
        {"arch_window", 1, 0, "1_1, 1_2", true},
        {"arch_window", 0, 1, "1_1", true},
        {"arch_window", 1, 1, "1_2, 1_1", false}, // an element always standard
        {"arch_window", 1, 0, "9_9", false},      // not registered
        {"arch_window", 1, 0, "", false},         // no element
        {"arch_window", 0, 0, "1_1", false},
        {"arch_window", 2, 0, "1_1", false},      // no such frame
        {"base_window", 1, 1, "1_1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Model << " " << c.Nor << " " << c.Nos << " " << c.Pid);
        const std::unique_ptr<TZkImage> image = Fixture.RaiseModel(QString::fromLatin1(c.Model));
        State.ProductImage = image.get();
        matlist row;
        row.nor = c.Nor;
        row.nos = c.Nos;
        row.pid = QString::fromLatin1(c.Pid);
        State.CalcSpisok.Rows = {row};
        State.CalcSpisok.Last = 0;

        MarkNonStandardRows();

        EXPECT_EQ(State.CalcSpisok.Rows[0].IsNonStandart, c.Marked);
        State.ProductImage = nullptr;
    }
}

} // namespace

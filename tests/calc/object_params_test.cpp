// Parameter resolution on an object table built by hand: own, ancestor and
// global values, the cache, the failure texts and their warnings, reference
// cycles, and the two expanders.

#include "calc/state/calc_state.h"
#include "calc/matlist/object_params.h"
#include "calc/matlist/object_table.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

class ObjectParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calc().GlobalVarNames.clear();
        Calc().GlobalVarValues.clear();
        Calc().Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
    }
    void TearDown() override
    {
        Calc().Hooks.AddCalcWarning = nullptr;
        Calc().GlobalVarNames.clear();
        Calc().GlobalVarValues.clear();
    }
    // Slot n named Name under Parent with "NAME=formula" parameters.
    void Object(int n, const QString &Name, int Parent, const QStringList &Params)
    {
        ObjectSlot &slot = Objects[n];
        slot.Name = Name;
        slot.Parent = Parent;
        slot.GoodsID = 100 + n;
        for (const QString &param : Params) {
            slot.ParamNames << param.section(QLatin1Char('='), 0, 0);
            slot.ParamValues << param.section(QLatin1Char('='), 1);
            slot.ParamCache << QString();
        }
        Objects.ObjCount = std::max(Objects.ObjCount, n);
    }
    QString Value(int Slot, const QString &Name, bool Quiet = false)
    {
        return ObjectParamValue(Objects, Slot, Name, Quiet);
    }

    CalcObjectTable Objects;
    QStringList Warnings;
};

TEST_F(ObjectParamsTest, ValuesComeFromTheObjectItsAncestorsTheGoodsIdAndGlobals)
{
    Object(1, QStringLiteral("Root"), 0, {QStringLiteral("W=1000"), QStringLiteral("H=[W]/2")});
    Object(2, QStringLiteral("Mid"), 1, {QStringLiteral("X=3")});
    // An empty formula reads the same name in the container.
    Object(3, QStringLiteral("Leaf"), 2, {QStringLiteral("W="), QStringLiteral("S=[W]+[X]")});
    Calc().GlobalVarNames = QStringList{QStringLiteral("Gl"), QStringLiteral("Plain")};
    Calc().GlobalVarValues = QStringList{QStringLiteral("1200/800"), QStringLiteral("7*2")};

    struct Case {
        int Slot;
        const char *Name;
        const char *Pt;
        const char *Expected;
    } cases[] = {
        {1, "h", "", "500"},   // own, case-insensitive, evaluated through its own W
        {3, "H", "", "500"},   // the grandparent's
        {3, "W", "", "1000"},  // "[W]" read in the container
        {3, "S", "", "1003"},  // references are read in the container, which climbs too
        {3, "gid", "", "103"}, // the goods ID
        {3, "GL", "", "1200"}, // a global before the "/" ...
        {3, "GL", "1", "800"}, // ... and after it for pt "1"
        {2, "PLAIN", "", "7*2"}, // globals are not evaluated
    };
    for (const Case &c : cases) {
        Objects[c.Slot].Req.pt = QString::fromLatin1(c.Pt);
        EXPECT_EQ(Value(c.Slot, QString::fromUtf8(c.Name)), QString::fromUtf8(c.Expected)) << c.Slot << c.Name;
    }
    EXPECT_TRUE(Warnings.isEmpty());
    EXPECT_EQ(Objects[1].ParamCache, (QStringList{QStringLiteral("1000"), QStringLiteral("500")}));
}

TEST_F(ObjectParamsTest, AMissingParameterIsReportedOnceUnlessQuiet)
{
    Object(1, QStringLiteral("Root"), 0, {});
    Object(2, QStringLiteral("Child"), 1, {});
    EXPECT_EQ(Value(2, QStringLiteral("Q"), true), ParamNotFound);
    EXPECT_TRUE(Warnings.isEmpty());
    EXPECT_EQ(Value(2, QStringLiteral("Q")), ParamNotFound);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_EQ(Warnings.at(0), QStringLiteral("{Не найден параметр объекта для подстановки значения в условие}!\r\r"
                                             "{Объект}: Child\r{Содержащий объект}: Root\r{Параметр}: Q"));
}

TEST_F(ObjectParamsTest, AnErrorIsCachedWithoutASecondWarning)
{
    Object(1, QStringLiteral("Root"), 0, {QStringLiteral("A=1/0"), QStringLiteral("B=2+")});
    for (const char *name : {"A", "B"}) {
        Warnings.clear();
        EXPECT_EQ(Value(1, QString::fromLatin1(name)), ParamError);
        EXPECT_EQ(Value(1, QString::fromLatin1(name)), ParamError);
        ASSERT_EQ(Warnings.size(), 1) << name;
        EXPECT_TRUE(Warnings.at(0).startsWith(QStringLiteral("{Ошибка расчета значения параметра объекта}!")));
        EXPECT_TRUE(Warnings.at(0).contains(QStringLiteral("{Ошибка}: ")));
    }
}

TEST_F(ObjectParamsTest, AReferenceCycleReadsAsNotFoundWithOneWarning)
{
    struct Case {
        const char *Label;
        QStringList RootParams;
        QStringList ChildParams;
        int Slot;
        const char *Name;
    } cases[] = {
        // A root parameter without a formula reads its own name in itself.
        {"self", {QStringLiteral("A=")}, {}, 1, "A"},
        {"direct", {QStringLiteral("A=[A]+1")}, {}, 1, "A"},
        {"pair", {QStringLiteral("A=[B]"), QStringLiteral("B=[A]*2")}, {}, 1, "A"},
        // The child's E reads the root's C, whose cycle with D is reported there.
        {"through the container",
         {QStringLiteral("C=[D]"), QStringLiteral("D=[C]")},
         {QStringLiteral("E=[C]")},
         2,
         "E"},
    };
    for (Case &c : cases) {
        Objects.Clear();
        Warnings.clear();
        Object(1, QStringLiteral("Root"), 0, c.RootParams);
        Object(2, QStringLiteral("Child"), 1, c.ChildParams);
        const QString value = Value(c.Slot, QString::fromLatin1(c.Name));
        if (c.Slot == 1) {
            EXPECT_EQ(value, ParamNotFound) << c.Label;
            EXPECT_EQ(Warnings.size(), 1) << c.Label;
        } else {
            // The object outside the cycle gets an error from the substituted "(NOT FOUND)".
            EXPECT_EQ(value, ParamError) << c.Label;
            EXPECT_EQ(Warnings.size(), 2) << c.Label;
        }
        // Asking again uses the cache.
        Warnings.clear();
        EXPECT_EQ(Value(c.Slot, QString::fromLatin1(c.Name)), value) << c.Label;
        EXPECT_TRUE(Warnings.isEmpty()) << c.Label;
    }
}

TEST_F(ObjectParamsTest, ExpandersStopAtAClosingBracketBeforeTheFirstOpening)
{
    Object(1, QStringLiteral("Root"), 0, {QStringLiteral("A=2"), QStringLiteral("B=[A]*3")});
    // A global's text is put in as it stands and read again.
    Calc().GlobalVarNames = QStringList{QStringLiteral("G")};
    Calc().GlobalVarValues = QStringList{QStringLiteral("[A]-1")};
    struct Case {
        const char *Text;
        const char *Expected;
    } cases[] = {
        {"[A]+[B]", "2+6"},
        {"([G])*[B]", "(2-1)*6"},
        {"x]+[A]", "x]+[A]"},
        {"[A]+x]+[B]", "2+x]+[B]"},
        {"[A", "[A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandParamRefs(Objects, QString::fromLatin1(c.Text), 1, false), QString::fromLatin1(c.Expected))
            << c.Text;
    EXPECT_EQ(ExpandParamsAndInline(Objects, QStringLiteral("L=(*[A]+[B]*) mm, (*1/4*)")),
              QStringLiteral("L=8 mm, 0.25"));
    EXPECT_THROW(ExpandParamsAndInline(Objects, QStringLiteral("(*1+*)")), Exception);
}

TEST_F(ObjectParamsTest, ANumberThatIsNoneNamesTheObjectAndTheKeyword)
{
    Object(1, QStringLiteral("Root"), 0, {QStringLiteral("K=2.5"), QStringLiteral("E=1/0")});
    EXPECT_EQ(ObjectParamNumber(Objects, 1, QStringLiteral("K")), 2.5);
    for (const char *name : {"E", "NONE"}) {
        try {
            ObjectParamNumber(Objects, 1, QString::fromLatin1(name));
            ADD_FAILURE() << name;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Arguments().contains(QStringLiteral("Root"))) << name;
            EXPECT_TRUE(e.Arguments().contains(QString::fromLatin1(name))) << name;
        }
    }
}

} // namespace

// The material-list walk through the calculation data module on the
// fixture's embedded catalogue, with calculation objects added for each
// behaviour: the sash container of the fixture, measures and quantities,
// the object limit, link kinds, rules, colours, global variables, keywords
// and the stored rows' prices.

#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/mat_list_merge.h"
#include "calc/matlist/object_keywords.h"
#include "data/brsrv.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

#include <gtest/gtest.h>

namespace {

// "prof qty x znach" of the rows of a section of the hand-worked bill of
// materials that name one of the objects.
QStringList ExpectedRows(const char *Section, const QStringList &Objects)
{
    // The bill's rows are the subitems whose names start with R; other subitems of the section are
    // passed over. They come back in file order, so a comparison with Rows checks the order as
    // well.
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *section = file.Root().NamedItem(QString::fromLatin1(Section));
    QStringList rows;
    for (int i = 0; i < section->SubItemCount(); ++i) {
        TXMLItem *row = section->SubItems(i);
        const QString prof = row->NamedItem(QStringLiteral("prof"))->Text();
        if (row->Name().startsWith(QLatin1Char('R')) && Objects.contains(prof))
            rows << QStringLiteral("%1 %2x%3")
                        .arg(prof)
                        .arg(row->NamedItem(QStringLiteral("qty"))->AsInteger())
                        .arg(row->NamedItem(QStringLiteral("znach"))->AsFloat());
    }
    return rows;
}

// "prof qty x znach" of the rows first + 1 .. last.
QStringList Rows(const MaterialList &List, int First = 0)
{
    QStringList rows;
    // Last is an index and not a count: it is -1 for an empty list, for which the loop does not
    // run, so the bound is inclusive.
    for (int r = First; r <= List.Last; ++r) {
        const matlist &row = List.Rows[size_t(r)];
        rows << QStringLiteral("%1 %2x%3").arg(row.prof).arg(row.qty).arg(row.znach);
    }
    return rows;
}

// The walk reads and writes the process-wide state returned by Calc(), so each test starts from a
// reset state and hands one back. Warnings arrive through a hook and are collected, which lets a
// test demand that there were none.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CalcState &state = Calc();
        state.Reset();
        state.ProductQty = 1;
        state.ReportRefusals = true;
        state.VirtualConstruction = false;
        state.ColorCode = 0;
        state.GlobalVarNames.clear();
        state.GlobalVarValues.clear();
        // The text is stored before OnWarning runs, so a test's callback can act in the middle of
        // a walk with the warning already recorded.
        state.Hooks.AddCalcWarning = [this](const QString &Text) {
            Warnings << Text;
            if (OnWarning)
                OnWarning();
        };
    }
    void TearDown() override
    {
        CalcState &state = Calc();
        // The hook captures this fixture object, while the state holding it outlives the test;
        // left in place it would write into a destroyed Warnings list.
        state.Hooks.AddCalcWarning = nullptr;
        state.Reset();
        state.ResetAt(CalcResetPoint::Elements);
        state.ResetAt(CalcResetPoint::Panes);
        state.CalcElements = ElementRegistry();
        // Colour, refusal and global variable settings are put back by hand, because the tests
        // below change them and the state is shared with whatever test runs next.
        state.ColorCode = 0;
        state.ColorMass = 0;
        state.ColorChoice = 0;
        state.ColorSideA = 0;
        state.ReportRefusals = true;
        state.VirtualConstruction = false;
        state.GlobalVarNames.clear();
        state.GlobalVarValues.clear();
    }

    void Catalogue(const QString &Sql, const QVariantList &Params)
    {
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"), Sql, Params);
    }
    // A goods row: its name, type, measure formula and further columns.
    void Goods(int ID, const QString &Name, double MatType, const QString &Expr, const QVariantMap &More = {})
    {
        // The keys of More become column names in the statement, while their values are bound.
        // Columns, marks and values grow together in the loop, so {OPTCT: 1} adds one name, one
        // question mark and one value at the same position.
        QString columns = QStringLiteral("ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP");
        QString marks = QStringLiteral("?, ?, ?, ?, 10, 0");
        QVariantList values{ID, Name, MatType, Expr};
        for (auto field = More.begin(); field != More.end(); ++field) {
            columns += QStringLiteral(", ") + field.key();
            marks += QStringLiteral(", ?");
            values << field.value();
        }
        Catalogue(QStringLiteral("insert into goods (%1) values (%2)").arg(columns, marks), values);
    }
    void Link(int ID, int Owner, int Child, const QString &Params = {}, const QString &Condition = {}, int Type = 0)
    {
        // G_PID is the containing object and G_ID the contained one. PARAMS holds either a bare
        // quantity such as 2.5 or assignments such as D=[D]+1, and an empty CONFEXPR leaves the
        // link unconditional.
        Catalogue(
            QStringLiteral("insert into links (ID, G_PID, G_ID, PARAMS, CONFEXPR, ZTYPE) values (?, ?, ?, ?, ?, ?)"),
            {ID, Owner, Child, Params, Condition, Type});
    }
    TDMr &Dmr()
    {
        // The module is built on first use. Tests that add catalogue rows insert all of them
        // before their first walk or Dmr() call, and a new test should keep that order.
        if (!FDmr) {
            FModule = Databases.Module();
            FDmr = std::make_unique<TDMr>(*FModule);
        }
        return *FDmr;
    }
    // Walks one root into List with the requisites given.
    void Walk(MaterialList &List, const QString &Root, QStringList Vars = {}, int Qty = 1, ttipr Req = {},
              bool OFL = false)
    {
        // New rows go behind List.Last, so walking into the same list again keeps what earlier
        // walks wrote there.
        Dmr().GetMatList(List.Rows, List.Last, Root, Vars, Qty, Req.a1, Req.a2, QString(), Req.vh, true, Req.pid,
                         Req.cid, Req.nor, Req.nos, Req.nop, Req.nok, OFL, Req.pt, Req.redid);
    }
    QStringList Walked(const QString &Root, const QStringList &Vars = {}, int Qty = 1, const ttipr &Req = {},
                       bool OFL = false)
    {
        // A fresh list for each call keeps the result free of rows from earlier walks, while the
        // TDMr and the state behind it stay the same within a test.
        MaterialList list;
        Walk(list, Root, Vars, Qty, Req, OFL);
        return Rows(list);
    }
    // Walks several roots at once through the engine's root tables.
    void WalkRoots(MaterialList &List, const QStringList &Names, const QList<ttipr> &Reqs)
    {
        CalcState &state = Calc();
        // The root tables belong to the shared state, so every slot in use is overwritten to drop
        // the variables of an earlier walk. QList::value gives a default ttipr past the end, which
        // is why a caller may pass an empty Reqs.
        for (int i = 0; i < Names.size(); ++i) {
            state.CalcRootVars[i].clear();
            state.CalcRootQty[i] = 1;
            state.CalcRootReq[i] = Reqs.value(i);
        }
        Dmr()._GetMatList(List.Rows, List.Last, Names, state.CalcRootVars, state.CalcRootQty, state.CalcRootReq, true,
                          false);
    }

    // The declaration order matters: members are destroyed from the last to the first, so the TDMr
    // goes before the module it was built on, and the module before the databases.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    QStringList Warnings;
    std::function<void()> OnWarning;
};

// Two stages are checked on one set of objects: first the rows as the walk stores them in the sash
// list, then the lists after the merge, against the bill of materials as well.
TEST_F(WalkTest, TheSashContainerGivesTheHandleWhileTheSashOpensAndTheHingesByTheLinksQuantity)
{
    // These requisites are not used for selection here; vh and a1 are expected back unchanged on
    // the handle's row.
    ttipr req;
    req.vh = QStringLiteral("*");
    req.a1 = 90;
    req.a2 = 90;
    req.nor = 1;
    req.nos = 1;
    CalcState &state = Calc();
    // The rows go straight into the state's sash list and not into a local one, because
    // MergeMatLists further down takes its input from there.
    Walk(state.SashList, QStringLiteral("СтворкаВСборе"), {QStringLiteral("*КОДОТКРЫВАНИЯ=1")}, 1, req);
    // The container writes no row; a piece row of 1 x 2 becomes 2 x 1.
    ASSERT_EQ(Rows(state.SashList), (QStringList{QStringLiteral("Ручка 1x1"), QStringLiteral("Петля 2x1")}));
    const matlist &handle = state.SashList.Rows[0];
    EXPECT_EQ(handle.prize, 15);
    EXPECT_EQ(handle.inprize, 15);
    EXPECT_EQ(handle.vh, QStringLiteral("*"));
    EXPECT_EQ(handle.a1, 90);
    EXPECT_EQ(handle.redid, 0);
    EXPECT_EQ(handle.ver, 1);
    EXPECT_EQ(state.SashList.Rows[1].prize, 4);
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join(QStringLiteral("\n")).toStdString();
    // The session's first walk cleared the purchase prices in memory, never in the catalogue.
    EXPECT_TRUE(Dmr().Objects.PurchasePricesReset);
    EXPECT_EQ(Dmr().t_parts->ChangeCount(), 0);

    // The product's list folds the hinges per product copy; the sash list
    // keeps 2 x 1: the rows of the hand-worked bill of materials.
    MergeMatLists();
    const QStringList objects{QStringLiteral("Ручка"), QStringLiteral("Петля")};
    EXPECT_EQ(Rows(state.CalcSpisok), (QStringList{QStringLiteral("Ручка 1x1"), QStringLiteral("Петля 1x2")}));
    // The literal rows above and the bill from the fixture file must both match, so a change to
    // either the code or the fixture data shows up.
    EXPECT_EQ(Rows(state.CalcSpisok), ExpectedRows("CalcSpisok", objects));
    EXPECT_EQ(Rows(state.SashList), ExpectedRows("SashList", objects));

    // Without a sash (opening code 16) the handle goes.
    EXPECT_EQ(Walked(QStringLiteral("СтворкаВСборе"), {QStringLiteral("*КОДОТКРЫВАНИЯ=16")}, 1, req),
              QStringList{QStringLiteral("Петля 2x1")});
}

// Each group of goods below forms a small tree with its own root, so the cases can share one
// catalogue and one TDMr without meeting each other's objects.
TEST_F(WalkTest, MeasuresQuantitiesAndLinkKinds)
{
    // With a link quantity of 2.5 the formula gives 2500; the row carries it as 1000 with a
    // quantity of 3, the 2.5 taken up to whole pieces.
    Goods(100, QStringLiteral("Профиль"), 1000, QStringLiteral("1000*[КВО]"));
    // The formula tells the two possible quantities apart: 1 gives 100, whereas the caller's 5
    // would have given 500.
    Goods(101, QStringLiteral("Длина"), 1000, QStringLiteral("[КВО]*100"));
    // Piece measures move into the quantity when the product is whole: with quantity 2, M=3 gives
    // 6x1 and M=1.5 gives 3x1. M=1.25 would make 2.5 pieces, so that row stays 2x1.25.
    Goods(102, QStringLiteral("Штука"), 1, QStringLiteral("[M]"));
    Goods(103, QStringLiteral("Узел"), 0, QString());
    Link(100, 103, 100, QStringLiteral("2.5"));
    // Substitution: the first child of link type 1 replaces its parent's row;
    // its own links are not followed.
    Goods(120, QStringLiteral("Рама"), 1, QStringLiteral("1"));
    Goods(121, QStringLiteral("Подмена"), 1, QStringLiteral("1"));
    Goods(122, QStringLiteral("Подмена2"), 1, QStringLiteral("2"));
    Goods(123, QStringLiteral("Внук"), 1, QStringLiteral("1"));
    // Both children hang on links of type 1, but just the first one substitutes. The parent's row
    // stays in the list with quantity 0, and the second child is written like an ordinary piece
    // row, its measure 2 becoming 2x1.
    Link(120, 120, 121, {}, {}, 1);
    Link(121, 120, 122, {}, {}, 1);
    Link(122, 121, 123);
    // Three levels for the first-level walk.
    Goods(124, QStringLiteral("Верх"), 1, QStringLiteral("1"));
    Goods(125, QStringLiteral("Сред"), 1, QStringLiteral("1"));
    Goods(126, QStringLiteral("Низ"), 1, QStringLiteral("1"));
    // With OFL set the walk stops one level below the root, so the middle object is listed and the
    // lowest one is not; without it all three appear.
    Link(124, 124, 125);
    Link(125, 125, 126);
    // Links of the additional items' mode.
    Goods(127, QStringLiteral("Доп"), 1, QStringLiteral("1"));
    Goods(128, QStringLiteral("Всегда"), 1, QStringLiteral("1"));
    Goods(129, QStringLiteral("Иногда"), 1, QStringLiteral("1"));
    // The three links cover the flag set to 1, set to 0 and absent. An ordinary walk follows all
    // of them; with AlwaysCalcOnly on, just the link with 1 is followed, so absent counts like 0.
    Link(127, 127, 128, QStringLiteral("ВСЕГДАСЧИТАТЬ=1"));
    Link(128, 127, 129, QStringLiteral("ВСЕГДАСЧИТАТЬ=0"));
    Link(129, 127, 126);

    struct Case {
        const char *Root;
        QStringList Vars;
        int Qty;
        bool OFL;
        QStringList Expected;
    } cases[] = {
        // The link's plain quantity 2.5 is the child's КВО: qty x 3, znach / 2.5.
        {"Узел", {}, 1, false, {QStringLiteral("Профиль 3x1000")}},
        // A root's own КВО is 1 whatever the caller gives.
        {"Длина", {QStringLiteral("*КВО=5")}, 1, false, {QStringLiteral("Длина 1x100")}},
        // Piece rows: whole pieces become the quantity; the last line of a name wins.
        {"Штука", {QStringLiteral("*M=7"), QStringLiteral("*M=3")}, 2, false, {QStringLiteral("Штука 6x1")}},
        {"Штука", {QStringLiteral("*M=1.5")}, 2, false, {QStringLiteral("Штука 3x1")}},
        {"Штука", {QStringLiteral("*M=1.25")}, 2, false, {QStringLiteral("Штука 2x1.25")}},
        {"Рама",
         {},
         1,
         false,
         {QStringLiteral("Рама 0x1"), QStringLiteral("Подмена 1x1"), QStringLiteral("Подмена2 2x1")}},
        {"Верх", {}, 1, true, {QStringLiteral("Верх 1x1"), QStringLiteral("Сред 1x1")}},
        {"Верх", {}, 1, false, {QStringLiteral("Верх 1x1"), QStringLiteral("Сред 1x1"), QStringLiteral("Низ 1x1")}},
        {"Нет такого", {}, 1, false, {}},
    };
    // The root's name is attached to each comparison, because the loop would otherwise not tell
    // which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(Walked(QString::fromUtf8(c.Root), c.Vars, c.Qty, {}, c.OFL), c.Expected) << c.Root;
    EXPECT_EQ(Walked(QStringLiteral("Доп")), (QStringList{QStringLiteral("Доп 1x1"), QStringLiteral("Всегда 1x1"),
                                                          QStringLiteral("Иногда 1x1"), QStringLiteral("Низ 1x1")}));
    Dmr().Objects.AlwaysCalcOnly = true;
    EXPECT_EQ(Walked(QStringLiteral("Доп")), (QStringList{QStringLiteral("Доп 1x1"), QStringLiteral("Всегда 1x1")}));
    // The mode belongs to the shared TDMr and would also narrow the walks that follow.
    Dmr().Objects.AlwaysCalcOnly = false;

    // A missing root adds nothing and the next root is walked.
    MaterialList list;
    WalkRoots(list, {QStringLiteral("Нет такого"), QStringLiteral("Низ")}, {});
    EXPECT_EQ(Rows(list), QStringList{QStringLiteral("Низ 1x1")});
    // A virtual construction walks nothing.
    Calc().VirtualConstruction = true;
    Walk(list, QStringLiteral("Низ"));
    // The single row is the one left by the previous walk; Last would be 1 if the virtual
    // construction had added anything.
    EXPECT_EQ(list.Last, 0);
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join(QStringLiteral("\n")).toStdString();
}

// The chain is built by an object that links to itself and counts in D. The first variant fills
// the table exactly and must succeed; the second differs by one more link under its tail and must
// be refused.
TEST_F(WalkTest, TwoThousandObjectsFitAndTheNextLinkIsRefused)
{
    // Root, chain objects D = 2 .. 1999 and a tail in slot 2000; the second
    // tail has a link left to examine.
    for (int variant = 0; variant < 2; ++variant) {
        const int base = 200 + 10 * variant;
        const QString suffix = variant == 0 ? QString() : QStringLiteral("2");
        Goods(base, QStringLiteral("Начало") + suffix, 0, QString());
        Goods(base + 1, QStringLiteral("Цепь") + suffix, 0, QString());
        Goods(base + 2, QStringLiteral("Хвост") + suffix, 1, QStringLiteral("1"));
        Link(base, base, base + 1, QStringLiteral("D=[D]+1"));
        // The condition reads the D of the containing object: the one with 1998 still adds a last
        // one with 1999, which then links to the tail alone. That makes 1 root, 1998 chain objects
        // and 1 tail, 2000 in all.
        Link(base + 1, base + 1, base + 1, QStringLiteral("D=[D]+1"), QStringLiteral("[D]<1999"));
        Link(base + 2, base + 1, base + 2, QString(), QStringLiteral("[D]=1999"));
    }
    Goods(230, QStringLiteral("Лишний"), 1, QStringLiteral("1"));
    // Object 212 is the tail of the second variant (210 + 2), so examining this link asks for slot
    // 2001.
    Link(230, 212, 230);

    MaterialList list;
    Walk(list, QStringLiteral("Начало"), {QStringLiteral("*D=1")});
    EXPECT_EQ(Rows(list), QStringList{QStringLiteral("Хвост 1x1")});
    EXPECT_EQ(Dmr().Objects.ObjCount, 2000);

    try {
        Walk(list, QStringLiteral("Начало2"), {QStringLiteral("*D=1")});
        FAIL() << "no overflow";
    } catch (const EMathError &e) {
        // The message has two parts divided by a double carriage return: the refusal text, then
        // object names one to a line.
        const QStringList parts = e.Message().split(QStringLiteral("\r\r"));
        ASSERT_EQ(parts.size(), 2);
        EXPECT_TRUE(parts[0].contains(QStringLiteral("Переполнение буфера расчета объектов")));
        // The names run from the newest object backwards and stop at ten: the tail and the nine
        // chain objects before it.
        QStringList newest{QStringLiteral("Хвост2")};
        for (int i = 0; i < 9; ++i)
            newest << QStringLiteral("Цепь2");
        EXPECT_EQ(parts[1].split(QLatin1Char('\r')), newest);
    }
    // Rows written before the refusal stay.
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("Хвост 1x1"), QStringLiteral("Хвост2 1x1")}));
}

// Three kinds of failure are covered: a condition that cannot be parsed, which warns and keeps the
// object; a walk started during another, which is refused; and a keyword without a usable number,
// which ends the walk with EConvertError.
TEST_F(WalkTest, BrokenConditionsAndNumbersAndAWalkInsideAWalk)
{
    Goods(130, QStringLiteral("Ломаный"), 0, QString());
    Goods(131, QStringLiteral("Ребенок"), 1, QStringLiteral("1"));
    Link(130, 130, 131, {}, QStringLiteral("1+"));
    // Here the keyword is present but its expression names a variable nobody sets, so its text
    // reads (ERROR). The next object lacks the keyword ТИП altogether, which reads (NOT FOUND).
    Goods(132, QStringLiteral("Угол"), 1, QStringLiteral("1"),
          {{QStringLiteral("PARAMS"), QStringLiteral("НУГОЛ1=[НЕТ]")}});
    Goods(133, QStringLiteral("Фреза"), 1, QStringLiteral("1"), {{QStringLiteral("PARAMS"), QStringLiteral("ОЦ=1")}});

    // A walk started from inside a walk (here from its warning) is refused.
    QString nested;
    // The exception is caught inside the callback, so it cannot unwind the outer walk that raised
    // the warning. Only its message is kept, to show afterwards that the refusal happened.
    OnWarning = [&] {
        try {
            Walked(QStringLiteral("Ребенок"));
        } catch (const Exception &e) {
            nested = e.Message();
        }
    };
    // The broken condition is reported by the walk and by the evaluation; the object stays.
    EXPECT_EQ(Walked(QStringLiteral("Ломаный")), QStringList{QStringLiteral("Ребенок 1x1")});
    // Exactly two also shows that the refused inner walks added no warnings of their own.
    ASSERT_EQ(Warnings.size(), 2);
    for (const QString &warning : Warnings) {
        EXPECT_TRUE(warning.startsWith(QStringLiteral("{Ошибка в условии элемента линка}!\r\r{Объект}: Ребенок\r"
                                                      "{Содержащий Объект}: Ломаный\r{Условие}: 1+\r")));
    }
    EXPECT_FALSE(nested.isEmpty());
    // Without this, a warning in a later walk would start another nested one.
    OnWarning = nullptr;
    // The refusal left the running walk alone, and the table is free again.
    EXPECT_EQ(Walked(QStringLiteral("Ребенок")), QStringList{QStringLiteral("Ребенок 1x1")});

    // A keyword that needs a number names the object, the keyword and the text.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"Угол", "НУГОЛ1", "(ERROR)"}, {"Фреза", "ТИП", "(NOT FOUND)"}};
    for (const auto &[root, keyword, text] : cases) {
        try {
            Walked(QString::fromUtf8(root));
            // ADD_FAILURE records the miss and lets the loop reach the next case, where FAIL would
            // leave the test.
            ADD_FAILURE() << root;
        } catch (const EConvertError &e) {
            // The arguments come in the order text, object, keyword, which differs from the order
            // in the table above.
            EXPECT_EQ(e.Arguments(),
                      (QStringList{QString::fromLatin1(text), QString::fromUtf8(root), QString::fromUtf8(keyword)}));
        }
    }
}

// A rule is a condition that must hold: with [W]>1, W=2 passes while W=1 is refused. The same
// failing rule is then run through the ways of handling a refusal: thrown at once, thrown after
// the walk, collected as a message, or written on the row.
TEST_F(WalkTest, RestrictionAndWarningRules)
{
    Goods(140, QStringLiteral("Запрет"), 1, QStringLiteral("1"),
          {{QStringLiteral("MAT_RULE"), QStringLiteral("[W]>1")}});
    // The part of the message between (* and *) is evaluated, so 2+2 arrives in the text as 4.
    Goods(141, QStringLiteral("Позже"), 1, QStringLiteral("1"),
          {{QStringLiteral("MAT_RULE"), QStringLiteral("0")}, {QStringLiteral("MSG"), QStringLiteral("Нельзя (*2+2*)")},
           {QStringLiteral("MAT_RULE_AFTER"), 1}});
    // MAT_RULE1 with MSG1 only advises: when it fails, the row is still written and the text goes
    // to the message list, even with refusals reported.
    Goods(142, QStringLiteral("Совет"), 1, QStringLiteral("1"),
          {{QStringLiteral("MAT_RULE1"), QStringLiteral("0")}, {QStringLiteral("MSG1"), QStringLiteral("Осторожно")}});
    CalcState &state = Calc();

    EXPECT_EQ(Walked(QStringLiteral("Запрет"), {QStringLiteral("*W=2")}), QStringList{QStringLiteral("Запрет 1x1")});
    EXPECT_THROW(Walked(QStringLiteral("Запрет"), {QStringLiteral("*W=1")}), EMathError);
    // A deferred refusal is raised after the walk as a plain exception.
    try {
        // EMathError has a handler of its own ahead of the wider Exception, since an immediate
        // refusal would otherwise be taken for the deferred one.
        Walked(QStringLiteral("Позже"));
        FAIL() << "no deferred refusal";
    } catch (const EMathError &) {
        FAIL() << "a math error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Нельзя 4"));
    }
    // Collected refusals become messages and the walk goes on.
    state.CollectRefusals = true;
    EXPECT_EQ(Walked(QStringLiteral("Запрет"), {QStringLiteral("*W=0")}), QStringList{QStringLiteral("Запрет 1x1")});
    ASSERT_EQ(state.CalcMessageList.Root()->SubItemCount(), 1);
    // Emptied so that the single message expected at the end can come only from the advising rule.
    state.CalcMessageList.Clear();
    state.CollectRefusals = false;
    // Without reporting, the rows carry the texts and the walk goes on.
    state.ReportRefusals = false;
    MaterialList list;
    Walk(list, QStringLiteral("Запрет"), {QStringLiteral("*W=0")});
    ASSERT_EQ(list.Last, 0);
    EXPECT_TRUE(list.Rows[0].rule_msg.contains(QStringLiteral("Запрет - ")));
    EXPECT_EQ(list.Rows[0].rule_raise, list.Rows[0].rule_msg);
    state.ReportRefusals = true;

    EXPECT_EQ(Walked(QStringLiteral("Совет")), QStringList{QStringLiteral("Совет 1x1")});
    TXMLItem *messages = state.CalcMessageList.Root();
    ASSERT_EQ(messages->SubItemCount(), 1);
    EXPECT_EQ(messages->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("Осторожно"));
}

// Colours are checked on one row per combination of settings. The second half follows a global
// variable from the root's parameters through the shared state into a child's formula.
TEST_F(WalkTest, ColoursAndGlobalVariables)
{
    Goods(150, QStringLiteral("Цветной"), 1, QStringLiteral("1"), {{QStringLiteral("OPTCT"), 1}});
    // CGP names are plain: a root takes their values from the caller's plain lines.
    Goods(160, QStringLiteral("ГП"), 0, QString(), {{QStringLiteral("PARAMS"), QStringLiteral("CGP,CGP3,CGP5")}});
    // The type is 1000, a length, so the value read from GP3 stays in znach as 1x2; a piece row
    // would have turned it into 2x1.
    Goods(161, QStringLiteral("Читатель"), 1000, QStringLiteral("[GP3]"));
    Link(160, 160, 161);
    CalcState &state = Calc();
    state.ColorCode = 77;

    // With choice 2 the article gets a suffix for the side, or .4 for colour in the mass; with
    // choice 1 it stays the bare colour code and the side is empty.
    struct Case {
        int Choice, SideA, Mass;
        const char *Art;
        const char *Side;
    } cases[] = {{2, 1, 1, "77.1", "наружная"}, {2, 2, 1, "77.2", "внутренняя"}, {2, 3, 2, "77.4", "в массе"},
                 {1, 1, 1, "77", ""}};
    for (const Case &c : cases) {
        state.ColorChoice = c.Choice;
        state.ColorSideA = c.SideA;
        state.ColorMass = c.Mass;
        MaterialList list;
        Walk(list, QStringLiteral("Цветной"));
        ASSERT_EQ(list.Last, 0);
        EXPECT_EQ(list.Rows[0].color_art, QString::fromLatin1(c.Art));
        EXPECT_EQ(list.Rows[0].color_side, QString::fromUtf8(c.Side));
    }

    state.GlobalVarNames = QStringList{QStringLiteral("GP3")};
    state.GlobalVarValues = QStringList{QStringLiteral("0")};
    // GP3 set by the root is seen by its child; GP5 has no variable to take it.
    EXPECT_EQ(Walked(QStringLiteral("ГП"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}),
              QStringList{QStringLiteral("Читатель 1x2")});
    EXPECT_EQ(state.GlobalVarValues, QStringList{QStringLiteral("2")});
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(QStringLiteral("GP5")) && Warnings[0].contains(QStringLiteral("ГП")));
    // Without CGP "1" nothing changes.
    Warnings.clear();
    // CGP is 0 this time, so the 3 offered for CGP3 is ignored and the global keeps the 2 from the
    // walk before.
    Walked(QStringLiteral("ГП"), {QStringLiteral("0"), QStringLiteral("3")});
    EXPECT_EQ(state.GlobalVarValues, QStringList{QStringLiteral("2")});
}

// In both halves rows are emptied and not erased: a row merged into another, or moved to the
// machining list, remains in the walked list with quantity 0.
TEST_F(WalkTest, KeywordsMergeRowsByDirectionAndMoveMachiningRows)
{
    Goods(170, QStringLiteral("Деталь"), 1, QStringLiteral("1"));
    Goods(180, QStringLiteral("Фреза"), 1, QStringLiteral("1"),
          {{QStringLiteral("PARAMS"), QStringLiteral("ОЦ=1,ТИП=25,РАСПОЛОЖЕНИЕ=3,ИМПОСТ=0")}});
    CalcState &state = Calc();
    state.CalcElements.Names = QStringList{QStringLiteral("E1"), QStringLiteral("E2")};
    ttipr first;
    first.pid = QStringLiteral("E1");
    ttipr second;
    second.pid = QStringLiteral("E2");

    // Only the direction code of E1 changes between the passes; E2 keeps 1. With 2 the merged row
    // names E1 first, with 1 it names E2 first, and ptypes lists the codes in the same order as
    // pid.
    for (const auto &[code, pid, types] : {std::tuple{"2", "E1, E2", "2, 1"}, std::tuple{"1", "E2, E1", "1, 1"}}) {
        state.CalcElements.Directions = QStringList{QString::fromLatin1(code), QStringLiteral("1")};
        // Both passes walk the same roots under different directions, so nothing cached by the
        // first may reach the second.
        state.CalcCacheXML.Clear();
        MaterialList list;
        WalkRoots(list, {QStringLiteral("Деталь"), QStringLiteral("Деталь")}, {first, second});
        ASSERT_EQ(Rows(list), (QStringList{QStringLiteral("Деталь 2x1"), QStringLiteral("Деталь 0x1")})) << code;
        EXPECT_EQ(list.Rows[0].pid, QString::fromLatin1(pid));
        EXPECT_TRUE(list.Rows[0].nc);
        EXPECT_EQ(list.Rows[0].ptypes, QString::fromLatin1(types));
        // No cells give piece numbers: 1 .. qty, wrapping at the product quantity.
        EXPECT_EQ(list.Rows[0].numconstrs, QStringLiteral("1, 1"));
    }

    // Machining rows leave the list for MachiningList, typed by the sash's opening side.
    state.LineModel.SetSashCodeByNOS(1, 1);
    state.LineModel.SetSashCodeByNOS(2, 2);
    // The two roots differ only in the sash they belong to. ТИП=25 becomes 23 for sash 1 with code
    // 1 and 21 for sash 2 with code 2.
    ttipr left;
    left.nos = 1;
    ttipr right;
    right.nos = 2;
    MaterialList list;
    WalkRoots(list, {QStringLiteral("Фреза"), QStringLiteral("Фреза")}, {left, right});
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("Фреза 0x1"), QStringLiteral("Фреза 0x1")}));
    const MaterialList &machining = state.MachiningList;
    ASSERT_EQ(machining.Last, 1);
    EXPECT_EQ(machining.Rows[0].pt, QStringLiteral("23"));
    EXPECT_EQ(machining.Rows[1].pt, QStringLiteral("21"));
    // The keywords land in row fields: РАСПОЛОЖЕНИЕ=3 is stored in no and ИМПОСТ=0 in pos.
    EXPECT_EQ(machining.Rows[0].no, QStringLiteral("3"));
    EXPECT_EQ(machining.Rows[0].pos, QStringLiteral("0"));
    EXPECT_EQ(machining.Rows[0].qty, 1);
    // The sash codes are set back to 0 so that they do not affect machining types in later tests.
    state.LineModel.SetSashCodeByNOS(1, 0);
    state.LineModel.SetSashCodeByNOS(2, 0);
}

// One object carries both opening keywords, so a single walk must leave a resize request and a
// picture entry. The second half looks names up by ID and needs the same object in the catalogue.
TEST_F(WalkTest, OpeningKeywordsAndObjectNames)
{
    Goods(185, QStringLiteral("Проем"), 1, QStringLiteral("1"),
          {{QStringLiteral("PARAMS"),
            QStringLiteral("ИЗМЕНИТЬРАЗМЕРПРОЕМА=2.6,ШИРИНА=700,ВЫСОТА=[H]+1,РИСОВАТЬВПРОЕМЕ=1,ШИРИНАРИСУНКА=5")}});
    CalcState &state = Calc();
    TDMr &dmr = Dmr();
    ttipr req;
    // The two numbers go separate ways: nor ends up in the resize request, nop in the picture
    // entry.
    req.nor = 2;
    req.nop = 4;
    MaterialList list;
    Walk(list, QStringLiteral("Проем"), {QStringLiteral("*H=900")}, 1, req);
    ASSERT_EQ(list.Last, 0);
    ASSERT_EQ(state.OpeningResizeCount, 1);
    // Requests are numbered from 1, so with a count of 1 the request is at index 1. The const view
    // selects the reading form of the index operator.
    const TPaneSize &request = std::as_const(state.OpeningResizeRequests)[1];
    EXPECT_EQ(request.w, 700);
    EXPECT_EQ(request.h, 901);
    // The keyword's 2.6 is stored as a whole number, rounded to 3.
    EXPECT_EQ(request.znoi, 3);
    EXPECT_EQ(request.nor, 2);
    TXMLItem *pictures = state.DrawInOpeningXML.Root();
    ASSERT_EQ(pictures->SubItemCount(), 1);
    TXMLItem *picture = pictures->SubItems(0);
    EXPECT_EQ(picture->NamedItem(QStringLiteral("ID"))->AsInteger(), 185);
    EXPECT_EQ(picture->NamedItem(QStringLiteral("NOP"))->AsInteger(), 4);
    EXPECT_EQ(picture->NamedItem(QStringLiteral("W"))->Text(), QStringLiteral("5"));
    // A picture height nobody gave reads as not found.
    EXPECT_EQ(picture->NamedItem(QStringLiteral("H"))->Text(), QStringLiteral("(NOT FOUND)"));
    EXPECT_EQ(picture->NamedItem(QStringLiteral("T"))->Text(), QStringLiteral("1"));

    // Object names by ID from the catalogue cache, with the fallbacks.
    Warnings.clear();
    // DMr is a global pointer, set here for the lookups through Form4() and cleared at the end,
    // since the object it points to is destroyed with the fixture.
    DMr = &dmr;
    QString name;
    Form4().GetORName(185, QStringLiteral("asker"), name, QStringLiteral("fallback"));
    EXPECT_EQ(name, QStringLiteral("Проем"));
    // An unknown ID yields the asker's name and a warning that quotes both.
    Form4().GetORName(999, QStringLiteral("asker"), name, QStringLiteral("fallback"));
    EXPECT_EQ(name, QStringLiteral("asker"));
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(QStringLiteral("999")) && Warnings[0].contains(QStringLiteral("\"asker\"")));
    // ID 0 with no asker yields the fallback and is not worth a warning, so the count stays at 1.
    Form4().GetORName(0, QString(), name, QStringLiteral("fallback"));
    EXPECT_EQ(name, QStringLiteral("fallback"));
    EXPECT_EQ(Warnings.size(), 1);
    DMr = nullptr;
}

// In these cases the tens digit is kept and the last digit changes with the code: 5 becomes 3 for
// codes 1, 9 and 13 but 1 for codes 2 and 12, and 6 goes the opposite way. A last digit of 4, or
// code 16, leaves the type as it is.
TEST(MachiningTypeTest, HandleSideTypesFollowTheOpeningCode)
{
    const std::tuple<int, int, int> cases[] = {{25, 1, 23}, {25, 2, 21}, {26, 1, 21}, {26, 2, 23}, {24, 1, 24},
                                               {35, 13, 33}, {15, 12, 11}, {25, 16, 25}, {5, 9, 3}};
    for (const auto &[type, code, expected] : cases)
        EXPECT_EQ(MirrorMachiningType(type, code), expected) << type << " " << code;
}

TEST_F(WalkTest, StoredRowsTakeTheirPricesByPriceMode)
{
    Goods(190, QStringLiteral("Валютный"), 1, QStringLiteral("1"),
          {{QStringLiteral("PRICE_1"), 2}, {QStringLiteral("PRICE_2"), 3}, {QStringLiteral("PRICE_GROUP"), 7},
           {QStringLiteral("MATGROUP1"), QStringLiteral("PRIZE_1")}});
    TDMr &dmr = Dmr();
    // In mode 1 the price is summed over the currencies: PRICE_1 at the first rate plus PRICE_2 at
    // the second, 2 x 10 + 3 x 100 = 320.
    dmr.Pricing.CurrencyRates = {10, 100, 1};
    // One row is enough: each mode stores into index 0 again and must overwrite the prices of the
    // mode before.
    arrayofmatlist rows(1);
    struct Case {
        int Mode;
        double Price;
        double InPrice;
    } cases[] = {{0, 10, -1}, {1, 320, -1}, {2, 1, -10}};
    for (const Case &c : cases) {
        dmr.Pricing.PriceMode = c.Mode;
        ASSERT_TRUE(dmr.StorePartsInSpisokEx(rows, 0, 190, -1, true));
        EXPECT_EQ(rows[0].prize, c.Price) << c.Mode;
        // No stored purchase price: the cached one is -1.
        EXPECT_EQ(rows[0].inprize, c.InPrice) << c.Mode;
        EXPECT_EQ(rows[0].prof, QStringLiteral("Валютный"));
    }
    // An ID the catalogue does not have is reported by the return value and not by an exception.
    EXPECT_FALSE(dmr.StorePartsInSpisokEx(rows, 0, 999, -1, true));
}

} // namespace

/*
 * Describes the fields of the in-memory data sets in code, since no table supplies them. A builder
 * function makes each layout, and one table links the builders to the set names that use them. The
 * public functions all go through that table: one lists its names, one tests a name, and one runs
 * the builder of the set found. Sets listed in the same entry therefore cannot drift apart in
 * their fields.
 */
#include "data/dm_memory_sets.h"

#include "platform/errors.h"

#include <functional>
#include <vector>

namespace {

// Texts of the in-memory sets are Unicode; 255 characters hold every text the
// Parts give them, the memos hold the long ones.
constexpr int TextSize = 255;

// Names is one string with the field names separated by spaces, and the fields are added in that
// order. Only WideString gets a length, always TextSize; a text field of another length has to be
// added directly with Defs.Add.
void AddFields(FieldDefList &Defs, FieldType Type, const char *Names)
{
    const QStringList names = QString::fromLatin1(Names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &name : names)
        Defs.Add(name, Type, Type == FieldType::WideString ? TextSize : 0);
}

// Adds Prefix1 .. PrefixN of one type.
void AddNumbered(FieldDefList &Defs, FieldType Type, const char *Prefix, int First, int Last)
{
    // Last is included: "CUP" from 1 to 3 gives CUP1, CUP2 and CUP3.
    for (int i = First; i <= Last; ++i)
        Defs.Add(QString::fromLatin1(Prefix) + QString::number(i), Type, Type == FieldType::WideString ? TextSize : 0);
}

// The current construction's selected article per profile role.
FieldDefList CurArticuls()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "ID PARENTTIP ARTICULID");
    // Added directly because it holds 80 characters, not the 255 that AddFields would give. The
    // calls before and after it are split to keep the field order.
    defs.Add(QStringLiteral("NART"), FieldType::WideString, 80);
    AddFields(defs, FieldType::Integer, "SORTID QOP");
    return defs;
}

// The accessory lines of the current construction: the catalogue copy of the
// accessory, the values entered for it and what the calculation writes back.
FieldDefList CurKompl()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "NO KID TIP COL OR_ID AlType Updates SKP TN TNS TNPSD TNLD TNMLN TNMLV");
    AddFields(defs, FieldType::Integer, "RoundValue NPOS NPOSF UN90 HIQ LType RGROUP");
    // These four ranges add 37 integer fields: 9 + 3 + 5 + 20.
    AddNumbered(defs, FieldType::Integer, "UP", 1, 9);
    AddNumbered(defs, FieldType::Integer, "CUP", 1, 3);
    AddNumbered(defs, FieldType::Integer, "PP", 1, 5);
    AddNumbered(defs, FieldType::Integer, "GP", 1, 20);
    AddFields(defs, FieldType::Float, "PAR1 PAR2 PAR3 Par4 Par5 DEMONT AlTypeValue PPrice PInPrice MONT MQTY");
    AddFields(defs, FieldType::Float, "MPERCENT MLENGTH MinMont PQ PL WR");
    AddFields(defs, FieldType::WideString, "NAME MAT ZDESC UDSC UQTY UPRMS UPRMSQTY Par1S SKSSIZE CSH CSW SConfig");
    AddFields(defs, FieldType::WideString, "MarkNL CUP1Name CUP2Name CUP3Name OName DName p1 p2 p3 p4 p5");
    defs.Add(QStringLiteral("KUParams"), FieldType::Blob);
    return defs;
}

// The additions of the positions a report collects, with where they come from.
FieldDefList CurKomplBuffer()
{
    // Starts from the layout of curkompl, so a field added there reaches the buffer as well; the
    // three extra fields come last.
    FieldDefList defs = CurKompl();
    AddFields(defs, FieldType::Integer, "OID CID constructions_count");
    return defs;
}

// One row per material row of a calculation (the "CU" layout).
FieldDefList Calculation()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "NO OID CID ID");
    // The texts of this layout are memos, so they are not bound to the 255 characters of TextSize.
    AddFields(defs, FieldType::WideMemo, "NAME MAT_NAME");
    AddFields(defs, FieldType::Float, "VALUE InPrice Price ZSUMI ZSUM");
    AddFields(defs, FieldType::Integer, "QTY");
    AddFields(defs, FieldType::WideMemo, "RVALUE");
    AddFields(defs, FieldType::Float, "A1 A2");
    AddFields(defs, FieldType::Integer, "NOR NOS NOP NOK");
    AddFields(defs, FieldType::WideMemo, "IDS CELLS");
    AddFields(defs, FieldType::Integer, "OPID");
    AddFields(defs, FieldType::WideMemo, "VH PTypes NumConstrs");
    AddFields(defs, FieldType::Float, "Mat_type Mat_recyclers");
    AddFields(defs, FieldType::WideMemo, "matgroup matgroup1 EDIZM articul");
    AddFields(defs, FieldType::Float, "MAT_WEIGHT");
    AddFields(defs, FieldType::Integer, "DGroup DType DOrder");
    AddFields(defs, FieldType::WideMemo, "CalcRem ComplList");
    AddFields(defs, FieldType::Integer, "ComplListF ComplListC");
    AddFields(defs, FieldType::WideMemo, "DrawingRemark Offer Labels Demands Sp1");
    // Starts at 2 because the first field of the row, Sp1, is added above with its own spelling.
    AddNumbered(defs, FieldType::WideMemo, "SP", 2, 10);
    AddFields(defs, FieldType::WideMemo, "OptCode");
    AddFields(defs, FieldType::Integer, "OptNoF");
    // OptP1 to OptP5 are integers and OptSP1 to OptSP5 are memos, so a number from 1 to 5 picks
    // one of each.
    AddNumbered(defs, FieldType::Integer, "OptP", 1, 5);
    AddNumbered(defs, FieldType::WideMemo, "OptSP", 1, 5);
    AddFields(defs, FieldType::Float, "Rzn Lzn");
    AddFields(defs, FieldType::WideMemo, "ColorName ColorSide");
    return defs;
}

// The profile bars of a production batch taken for cutting, one a row.
FieldDefList Profiles()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "ID");
    AddFields(defs, FieldType::WideString, "NAME");
    AddFields(defs, FieldType::Integer, "GID");
    AddFields(defs, FieldType::Float, "L");
    AddFields(defs, FieldType::Integer, "Q");
    // Limited to 255 characters here, whereas the calculation layout keeps VH as a memo; a longer
    // text does not fit when copied across.
    AddFields(defs, FieldType::WideString, "VH");
    AddFields(defs, FieldType::Integer, "SN OID CID");
    AddFields(defs, FieldType::Float, "A1 A2");
    AddFields(defs, FieldType::WideMemo, "IDS CELLS");
    AddFields(defs, FieldType::Integer, "NonStandart");
    AddFields(defs, FieldType::WideString, "ColorName");
    AddFields(defs, FieldType::Integer, "NOR NOS NOP NOK");
    AddFields(defs, FieldType::WideMemo, "RCELLS");
    AddFields(defs, FieldType::Integer, "TP Shtulp Opt4Head");
    AddFields(defs, FieldType::WideMemo, "Types NumConstrs FOPTIONS CalcRem");
    return defs;
}

// Glass units, panels and openings without glass: of the current position
// and of the demand lists alike.
FieldDefList Panes()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "ID OID CID");
    // This field, NOPOS and NAME hold 80 characters, while OPTION below gets the full TextSize.
    defs.Add(QStringLiteral("NOOFFER"), FieldType::WideString, 80);
    defs.Add(QStringLiteral("NOPOS"), FieldType::WideString, 80);
    AddFields(defs, FieldType::Integer, "NOPANE");
    defs.Add(QStringLiteral("NAME"), FieldType::WideString, 80);
    // Whole numbers, so a size with a fraction has to be rounded before it is stored here.
    AddFields(defs, FieldType::Integer, "W H Q U90");
    AddFields(defs, FieldType::WideString, "OPTION");
    AddFields(defs, FieldType::Integer, "NOP PANETYPES_ID DEV Skin NOR NOS");
    return defs;
}

// Element images.
FieldDefList Gmgs()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "ID");
    AddFields(defs, FieldType::WideString, "NAME");
    AddFields(defs, FieldType::Graphic, "img img1");
    AddFields(defs, FieldType::Integer, "PID CID");
    return defs;
}

// The pictures of the current construction: product, panes, sashes, frames.
FieldDefList PanesImages()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "ID OID CID NOP");
    AddFields(defs, FieldType::Graphic, "IMG");
    return defs;
}

// One picture with dimension lines per arched profile piece.
FieldDefList ConstructionsArc()
{
    FieldDefList defs;
    AddFields(defs, FieldType::Integer, "OID CID");
    AddFields(defs, FieldType::WideString, "NAME");
    AddFields(defs, FieldType::Float, "R ARC L LR");
    AddFields(defs, FieldType::Integer, "NOR NOS");
    AddFields(defs, FieldType::Graphic, "IMG");
    return defs;
}

// The main form's pictures of the current construction.
FieldDefList LogoCD()
{
    FieldDefList defs;
    // Gives i1 to i4; the four pictures below have names of their own.
    AddNumbered(defs, FieldType::Graphic, "i", 1, 4);
    AddFields(defs, FieldType::Graphic,
              "constructions_img_big constructions_addrawing1 constructions_addrawing2 constructions_addrawing3");
    return defs;
}

// One layout and the names of the sets that share it. Fields is a function, so the definitions are
// built anew at each request and not kept in the table.
struct MemorySet {
    QStringList Names;
    std::function<FieldDefList()> Fields;
};

// The single list behind the three public functions: ten layouts for 23 names. A new set needs an
// entry here, or its name added to an existing entry when the layout is the same. The table is
// built at the first call and does not change afterwards.
const std::vector<MemorySet> &MemorySets()
{
    static const std::vector<MemorySet> sets = {
        {{QStringLiteral("curarticuls")}, CurArticuls},
        {{QStringLiteral("curkompl")}, CurKompl},
        {{QStringLiteral("CurKompl_Buffer")}, CurKomplBuffer},
        {{QStringLiteral("constructions_calculation"), QStringLiteral("constructions_calculationU"),
          QStringLiteral("calculation_buffer"), QStringLiteral("calculationU_buffer")},
         Calculation},
        {{QStringLiteral("profiles")}, Profiles},
        {{QStringLiteral("constructions_panes"), QStringLiteral("constructions_spanels"),
          QStringLiteral("constructions_nopanes"), QStringLiteral("panes"), QStringLiteral("spanels"),
          QStringLiteral("nopanes"), QStringLiteral("panesU"), QStringLiteral("spanelsU"), QStringLiteral("noPanesU")},
         Panes},
        {{QStringLiteral("GMGS")}, Gmgs},
        {{QStringLiteral("panes_images"), QStringLiteral("panes_images_buffer")}, PanesImages},
        {{QStringLiteral("constructions_arc"), QStringLiteral("constructions_arc_buffer")}, ConstructionsArc},
        {{QStringLiteral("LogoCD")}, LogoCD},
    };
    return sets;
}

// Returns a pointer into the static table, valid until the program ends, or nullptr for an unknown
// name.
const MemorySet *FindSet(const QString &Name)
{
    for (const MemorySet &set : MemorySets()) {
        // Compares whole names without regard to case: "PANESU" finds the set panesU, while "pane"
        // finds nothing.
        if (set.Names.contains(Name, Qt::CaseInsensitive))
            return &set;
    }
    return nullptr;
}

} // namespace

QStringList MemoryDataSetNames()
{
    QStringList names;
    for (const MemorySet &set : MemorySets())
        names += set.Names;
    // The names come in table order and in the spelling of the table, which may differ in case
    // from the one a caller uses.
    return names;
}

bool IsMemoryDataSet(const QString &Name)
{
    return FindSet(Name) != nullptr;
}

FieldDefList MemoryDataSetFields(const QString &Name)
{
    const MemorySet *set = FindSet(Name);
    // An unknown name fails here, before a data set could be created without fields.
    if (!set)
        throw EDatabaseError(QStringLiteral("{Нет описания полей набора данных %s}"), {Name});
    // The caller receives a list of its own and may extend it without changing the layout for
    // others.
    return set->Fields();
}

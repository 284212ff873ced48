#pragma once

#include <QString>

#include <vector>

// The records of a material list (bill of materials): one row per material,
// profile piece, fitting, glass unit, additional item, machining operation or
// price line. They travel between the calculation, the pricing panel, the
// orders window, reports, production and the order server. Rows are plain
// values; each list owns its rows.

// One material row. The amount of material of a row is qty * znach /
// mat_type, raised by recyclers percent for waste; its cost is that amount
// times prize. Rows whose qty is 0 were merged away or moved; consumers skip them.
struct matlist {
    QString no;          // position number; for machining rows the location
    QString pos;         // position text; for machining rows the impost
    QString prof;        // name of the calculation object
    QString ras;         // the object's measure formula after substitution, without blanks
    QString vh;          // requisite vh
    QString edizm;       // unit of measure
    QString matgroup;
    QString matgroup1;   // second material group, its references expanded
    QString articul;
    QString pt;          // side or kind code; for machining rows the machining type
    QString rznach;      // the same substituted measure text as ras
    QString offerrem;    // remark for offers
    QString ocname;      // option list of the goods
    QString nonstandart; // non-standard marker text
    QString devname;     // device or line name
    QString nposno;
    QString params_first; // evaluated parameters as name=formula pairs, ";"-joined
    QString params;       // evaluated parameters as name=value pairs, ";"-joined
    QString calcrem;      // link remark, else the nearest ancestor row's
    QString OptNPS;
    QString color_rule;
    QString color_art;   // colour code with its side suffix
    QString color_name;
    QString color_side;  // translated side text
    int cache_index = 0; // position of the goods in the catalogue cache by name
    int devpriority = 0;
    int qty = 0;         // pieces
    int tn1 = 0;
    int nor = 0;         // frame number
    int nos = 0;         // sash number
    int nop = 0;         // opening number
    int nok = 0;         // item number
    int dgroup = 0;
    int dtype = 0;
    int dorder = 0;
    int o_id = 0;
    int c_id = 0;
    int opid = 0;        // goods ID of the outermost ancestor object; 0 when none
    int OptL = 0;
    int OptCT = 0;       // not 0: the row takes the product colour
    int OptCC = 0;       // not 0: no side suffix
    int OptCCOld = 0;    // not 0: "[Цвет]" in the article is replaced
    int OptLamAfter = 0; // not 0: the row takes the product colour
    int ComplList = 0;
    int FieldFF = 0;
    QString pid;         // element identifiers, ", "-separated
    QString cid;         // cell identifiers, parallel to pid
    QString rcid;
    QString ptypes;      // direction codes of the pid elements, ", "-separated
    QString numconstrs;  // piece numbers, ", "-separated
    QString indrec;      // individual-record marker
    QString rule_msg;    // deferred rule messages
    QString rule_raise;  // deferred refusal text
    int ver = 0;         // 1 for rows written by the walk
    int id = 0;          // goods ID of the object
    int art = 0;
    int kurs = 0;
    int redid = 0;       // price category
    int extr = 0;
    int optorder = 0;
    int uOptProfile = 0; // optimisation profile
    double a1 = 0;       // first cut angle, degrees
    double a2 = 0;       // second cut angle
    double weight = 0;   // weight per unit
    double recyclers = 0; // waste allowance, percent
    double prize = 0;    // selling price per unit
    double inprize = 0;  // purchase price per unit
    double mat_type = 0; // unit divisor: 1 counted in pieces, 0 produces no row
    double znach = 0;    // measure value of one piece
    double minrec = 0;   // minimal reusable remnant
    double rzn = 0;
    double lzn = 0;
    double KGlass = 0;   // glass coefficient
    bool IsNonStandart = false;
    bool npos = false;
    bool nposf = false;
    bool nc = false;     // other rows were merged into this one
    bool notopt = false; // excluded from cutting optimisation
};

// The requisites of one calculation object: a caller gives one per root
// object, and every object reached through its links inherits them.
struct ttipr {
    QString vh;
    QString pid;
    QString cid;
    int redid = 0;
    int nor = 0;
    int nos = 0;
    int nop = 0;
    int nok = 0;
    double a1 = 0;
    double a2 = 0;
    QString pt;
};

// A list of rows. Its length is a capacity: a list always travels with a
// separate last index, rows 0..last index being valid.
using arrayofmatlist = std::vector<matlist>;

// A material list with its last index (-1: no valid rows, whatever the length).
struct MaterialList {
    arrayofmatlist Rows;
    int Last = -1;

    bool IsEmpty() const { return Last < 0; }
    // Forgets the rows; the capacity stays.
    void Reset() { Last = -1; }
};

// The growth rule of every growing array (material lists, glass panes,
// drawing lists, stock panes): an array of length L must grow before index N
// is used when L < N + 10, and then to N + 100 entries, so at least ten
// spare entries follow the last index used.
constexpr bool NeedsGrow(int L, int N)
{
    return L < N + 10;
}
constexpr int GrowSize(int N)
{
    return N + 100;
}
// Applies the rule to a vector before index N is used; it never shrinks.
template <typename T>
void GrowForIndex(std::vector<T> &Array, int N)
{
    if (NeedsGrow(int(Array.size()), N))
        Array.resize(size_t(GrowSize(N)));
}

// The n-th item (1-based) of a ", "-separated list; empty past its end. It
// expects the blank after each comma: on "12,15" the second item is "5".
QString CommaListItem(const QString &text, int n);

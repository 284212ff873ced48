/*
 * Turns one ProfileRowData into a child of Profiles in ProfileRowsDoc, field by field. The name is
 * checked before the child is created, so a refused row leaves nothing behind in the document.
 * Length and quantity are then brought to a positive length, and the small setters write every
 * value as text, integer or boolean under its own name.
 */
#include "calc/stages/profile_rows.h"

#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/sort_parallel_lists.h"
#include "data/settings/access_passwords.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

namespace {

void SetText(TXMLItem *Row, const char *Name, const QString &Value)
{
    Row->NamedItem(QString::fromLatin1(Name))->SetText(Value);
}

void SetLength(TXMLItem *Row, const char *Name, double Value)
{
    // At most one decimal is kept, for angles and radius as well as lengths: 1234.56 is stored as
    // 1234.6 and 44.96 as 45.
    SetText(Row, Name, FormatFloat(QStringLiteral("0.#"), Value));
}

void SetInteger(TXMLItem *Row, const char *Name, int Value)
{
    Row->NamedItem(QString::fromLatin1(Name))->SetAsInteger(Value);
}

// The progress window steps aside while the user reads the refusal.
void RefuseNameless(const QString &Label)
{
    // Either hook may be unset, hence the tests. When the refusal is thrown the progress window
    // stays hidden; it comes back only on the path that warns.
    CalcHooks &hooks = Calc().Hooks;
    if (hooks.HideProgress)
        hooks.HideProgress();
    const QString text = QStringLiteral("{Попытка рассчитать профиль без названия}: ") + Label;
    if (!AccessGranted(8))
        throw EMathError(text);
    AddCalcWarning(text);
    if (hooks.ShowProgress)
        hooks.ShowProgress(QStringLiteral("{Расчет}"));
}

} // namespace

void AddProfileRow(const QString &Label, const ProfileRowData &Row)
{
    if (Row.Name.isEmpty())
        RefuseNameless(Label);
    double length = Row.L;
    int quantity = Row.Q;
    // L = -250 with Q = 1 is written as L = 250, Q = -1. LAxis is not touched and keeps its sign.
    if (length < 0) {
        length = -length;
        quantity = -quantity;
    }
    TXMLItem *row = Calc().ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles"))->New();
    SetText(row, "Name", Row.Name);
    SetText(row, "Type", Row.Type);
    SetLength(row, "L", length);
    SetLength(row, "LAxis", Row.LAxis);
    SetLength(row, "A1", Row.A1);
    SetLength(row, "A2", Row.A2);
    SetLength(row, "R", Row.R);
    SetInteger(row, "Q", quantity);
    SetText(row, "IDS", Row.IDS);
    SetText(row, "IDSR", Row.IDS);
    SetText(row, "CELLS", Row.CELLS);
    SetInteger(row, "PIR", Row.PIR);
    SetInteger(row, "NOR", Row.NOR);
    SetInteger(row, "NOS", Row.NOS);
    SetInteger(row, "NOP", Row.NOP);
    SetInteger(row, "RedID", Row.RedID);
    SetInteger(row, "Articuls_ID", Row.Articuls_ID);
    // Sorted on copies because Row is const. The two lists must be sorted in one call, or an
    // element name would end up beside another element's cell; IDSR above already holds the
    // unsorted order.
    QString cells = Row.CELLS;
    QString ids = Row.IDS;
    SortParallelLists(cells, ids);
    SetText(row, "CELLS", cells);
    SetText(row, "IDS", ids);
    SetInteger(row, "TOM1", Row.TOM1);
    SetInteger(row, "TOM2", Row.TOM2);
    SetInteger(row, "SNM1", Row.SNM1);
    SetInteger(row, "SNM2", Row.SNM2);
    SetInteger(row, "SOM1", Row.SOM1);
    SetInteger(row, "SOM2", Row.SOM2);
    SetInteger(row, "AlType", Row.AlType);
    SetInteger(row, "T1", Row.T1);
    SetInteger(row, "T2", Row.T2);
    SetInteger(row, "TN1", Row.TN1);
    SetInteger(row, "TN2", Row.TN2);
    SetInteger(row, "KU1", Row.KU1);
    SetInteger(row, "KU2", Row.KU2);
    row->NamedItem(QStringLiteral("ARC1"))->SetAsBoolean(Row.ARC1);
    row->NamedItem(QStringLiteral("ARC2"))->SetAsBoolean(Row.ARC2);
}

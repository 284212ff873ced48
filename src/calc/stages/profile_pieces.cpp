/*
 * Gives the profile stages their common rules for one piece: its direction character, its element
 * list, its name and the ways it can be turned down. The functions do not call each other; they
 * share the calculation state, which supplies the product quantity, the message list and the
 * reporting switch. A problem either raises or ends as a message, depending on access lock 8 or on
 * the automation flag.
 */
#include "calc/stages/profile_pieces.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/group_margins.h"
#include "calc/product/product_constrs.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/text_helpers.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

namespace {

const ModelName OR1("OR1");

} // namespace

QString PieceDirection(double X1, double Y1, double X2, double Y2)
{
    // Tested first, so a piece whose two ends coincide counts as vertical.
    if (FloatsNear(X1, X2))
        return QStringLiteral("|");
    if (FloatsNear(Y1, Y2))
        return QStringLiteral("-");
    return QStringLiteral("/");
}

QString ElementCopies(const QString &Name)
{
    QString names;
    // Quantity 3 and name K7 give "K7, K7, K7"; quantity 0 leaves the list empty.
    for (int c = 1; c <= Calc().ProductQty; ++c)
        names = AddStrValue(names, Name, QStringLiteral(", "));
    return names;
}

QString ResultLineProfileName(const TXMLItem *Line)
{
    const QString given = Txt(Line, mn::NAME);
    if (given.isEmpty())
        return QString();
    QString name;
    Form4().GetORName(Int(Line, OR1), given, name, given);
    if (Bool(Line, mn::NOT_FOUND)) {
        const QString text = QStringLiteral("{Профиль больше не существует в текущей конфигурации}: ");
        if (!AccessGranted(8))
            throw Exception(text + QStringLiteral("%s"), {name});
        AddCalcWarning(text + name);
    }
    return name;
}

bool SkipFictitiousLine(const TXMLItem *Line)
{
    if (!Bool(Calc().Product().GetConfigRecord(Line), mn::Skip))
        return false;
    Calc().AddCalcMessage(QStringLiteral("Внимание! В конструкции присутствуют фиктивные элементы: \"") +
                          Txt(Line, mn::NAME) + QStringLiteral("\" !"));
    return true;
}

void RefuseRadius(const QString &Name)
{
    CalcState &state = Calc();
    // Comes before the automation test, so with reporting off not even a message is left.
    if (!state.ReportRefusals)
        return;
    const QString text = TranslateText(QStringLiteral("{Невозможно изготовить профиль такого радиуса}: ")) + Name;
    if (Flags().AutomationMode) {
        state.AddCalcMessage(text);
        return;
    }
    RaiseCalcError(text);
}

// The calculation form's formula variables: globals and the sash lines of the
// fitting extras.

#include "calc/matlist/form4.h"

#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/product/calc_variables.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

void TForm4::SetGlobalParam(const QString &Name, double Value)
{
    // The call yields a reference to the stored text, so the assignment writes the formatted
    // number straight into the variable.
    GlobalValueSlot(Calc(), Name, QString()) = VariableNumber(Value);
}

// Appends to slot j without clearing it, so a caller that starts a new object must set the slot's
// list first. Sizes and angles come from entry i, two further values from its partner's entry, and
// the opening parameters from the item snapshot.
void TForm4::AddLocalStvParams(int j, int i)
{
    CalcState &state = Calc();
    const SashRecord &s = state.SashTable[i];
    const SashRecord &p = state.SashTable[s.Partner];
    // VertexCount bounds the index into the per-side arrays below. The check comes before the
    // first append, so a refused sash leaves the slot unchanged.
    if (s.VertexCount > SashRecord::MaxSides)
        throw ERangeError(QStringLiteral("{Сторон створки больше 11}: %s"), {QString::number(s.VertexCount)});
    QStringList &list = state.CalcRootVars[j];
    const auto add = [&list](const char *Name, const QString &Value) {
        list << VariableLine(QString::fromUtf8(Name), Value);
    };
    add("ШСТВОРКИ", RoundedNumber(s.W));
    add("ВСТВОРКИ", RoundedNumber(s.H));
    // The size is rounded before 40 is taken off: a width of 700.4 gives 700, then 660. The
    // partner's width is treated the same way.
    add("ШСФ", VariableNumber(std::nearbyint(s.W) - 40));
    add("ВСФ", VariableNumber(std::nearbyint(s.H) - 40));
    add("ТИПОТКРЫВАНИЯ", VariableNumber(s.OpeningType));
    add("КОДОТКРЫВАНИЯ", VariableNumber(s.SashCode));
    add("ШТУЛЬП", VariableNumber(s.Shtulp));
    add("СТВОРКАВСТВОРКЕ", QStringLiteral("0"));
    add("ВЕССТВОРКИ", VariableNumber(s.Weight));
    add("КОДОТКРЫВАНИЯВТОРОЙСТВОРКИ", VariableNumber(p.SashCode));
    add("ШСФВТОРОЙСТВОРКИ", VariableNumber(std::nearbyint(p.W) - 40));
    add("МЕНЬШАЯВЕРТИКАЛЬ", RoundedNumber(s.VMin));
    add("БОЛЬШАЯВЕРТИКАЛЬ", RoundedNumber(s.VMax));
    add("МЕНЬШАЯГОРИЗОНТАЛЬ", RoundedNumber(s.HMin));
    add("БОЛЬШАЯГОРИЗОНТАЛЬ", RoundedNumber(s.HMax));
    add("МЕНЬШАЯПОДУГЛОМ", RoundedNumber(s.SMin));
    add("БОЛЬШАЯПОДУГЛОМ", RoundedNumber(s.SMax));
    add("РАДИУССТВОРКИ", RoundedNumber(s.Radius));
    add("ТИПМЕНЬШЕЙВЕРТИКАЛИ", RoundedNumber(s.VMinDir));
    add("ТИПБОЛЬШЕЙВЕРТИКАЛИ", RoundedNumber(s.VMaxDir));
    add("КВОВЕРШИНСТВОРКИ", VariableNumber(s.VertexCount));
    // Names count sides from 1 while the arrays start at 0, so "1_ДЛИНА" takes SideLength[0].
    for (int n = 1; n <= s.VertexCount; ++n) {
        const QString side = QString::number(n);
        const size_t k = size_t(n - 1);
        list << VariableLine(side + QStringLiteral("_ДЛИНА"), VariableNumber(s.SideLength[k]))
             << VariableLine(side + QStringLiteral("_РАДИУС"), VariableNumber(s.SideR[k]))
             << VariableLine(side + QStringLiteral("_ТИП"), VariableNumber(s.SideDirection[k]))
             << VariableLine(side + QStringLiteral("_УГОЛ1"), VariableNumber(s.SideStartAngle[k]))
             << VariableLine(side + QStringLiteral("_УГОЛ2"), VariableNumber(s.SideEndAngle[k]));
    }
    // Zero lines come first, so FP1 to FP20 and the opening parameters are present even when no
    // snapshot row belongs to this sash. Values found below are appended after them and do not
    // replace them, so a name can occur twice in the list.
    for (int n = 1; n <= 20; ++n)
        list << VariableLine(QStringLiteral("FP") + QString::number(n), QStringLiteral("0"));
    for (const QString &name : OpeningParamNames())
        list << VariableLine(name, QStringLiteral("0"));
    WalkItemSnapshot([&list, &s](const DataSet &Row) {
        // Only rows of TIP 3 whose PAR1, cut to a whole number, equals the sash's number are used.
        if (Row.FieldByName(QStringLiteral("TIP"))->AsInteger() != 3 ||
            int(Row.FieldByName(QStringLiteral("PAR1"))->AsFloat()) != s.NOS)
            return;
        for (int n = 1; n <= 20; ++n) {
            const QString gp = Row.FieldByName(QStringLiteral("GP") + QString::number(n))->AsString();
            // The integer value decides whether a line is added, but the line carries the field's
            // text. A zero field adds nothing and leaves the zero line above as the only one from
            // this row's GP fields.
            if (Row.FieldByName(QStringLiteral("GP") + QString::number(n))->AsInteger() != 0)
                list << VariableLine(QStringLiteral("FP") + QString::number(n), gp);
        }
        for (const auto &[name, value] : ItemParams(Row, {2}))
            list << VariableLine(name, value);
    });
}

void TForm4::CopyReq(int i1, int i2)
{
    CopyCalcObjectVars(i1, i2);
}

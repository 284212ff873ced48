/*
 * Moves single settings between a program variable and the settings row that carries its ID. Each
 * typed binder supplies two small lambdas, one copying columns into the variable and one copying
 * them back, and hands them to BindConfigRow, which picks the first for an existing row that is
 * only read and otherwise passes the second to WriteConfigRow. A variable must hold its default
 * before the call, since a missing row is created from it.
 */
#include "data/settings/user_config_u.h"

#include "data/settings/settings_table.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

const QString IdField = QStringLiteral("ID");

// The name must be that of an existing column, as the result is dereferenced without a check.
Field &Column(const DataSet &DS, const QString &name)
{
    return *DS.FieldByName(name);
}

} // namespace

void WriteConfigRow(DataSet &DS, int ID, const std::function<void(DataSet &)> &Fill)
{
    // ID is set on both paths: an appended row needs it to be found by the next Locate, and an
    // edited row already has that value.
    const auto fill = [&] {
        Column(DS, IdField).SetAsInteger(ID);
        Fill(DS);
    };
    if (DS.Locate(IdField, ID))
        EditRecord(DS, fill);
    else
        AppendRecord(DS, fill);
    DS.ApplyUpdates(-1);
}

void BindConfigRow(DataSet &DS, int ID, bool Write, const std::function<void(DataSet &)> &Read,
                   const std::function<void(DataSet &)> &Fill)
{
    // Locate comes first because Read takes its values from the row it makes current. When ID is
    // missing, even a call with Write false falls through to the write below, where WriteConfigRow
    // locates again to choose between editing and appending.
    if (DS.Locate(IdField, ID) && !Write) {
        Read(DS);
        return;
    }
    WriteConfigRow(DS, ID, Fill);
}

void SetConfigRowCaptions(DataSet &DS, const QString &Group, const QString &Name, const QString &Rem)
{
    Column(DS, QStringLiteral("GroupName")).SetAsString(Group);
    Column(DS, QStringLiteral("Name")).SetAsString(Name);
    Column(DS, QStringLiteral("Rem")).SetAsString(Rem);
}

bool ConfigFlag(const DataSet &DS, const QString &FieldName)
{
    // The higher bytes are masked off: 256 gives false, while 2, 257 and -1 give true.
    return (Column(DS, FieldName).AsInteger() & 0xFF) != 0;
}

void UserConfigBool(DataSet &DS, int ID, bool &Variable, bool Write)
{
    BindConfigRow(
        DS, ID, Write, [&](DataSet &row) { Variable = ConfigFlag(row, QStringLiteral("i1")); },
        [&](DataSet &row) { Column(row, QStringLiteral("i1")).SetAsInteger(Variable ? 1 : 0); });
}

void UserConfigInt(DataSet &DS, int ID, int &Variable, bool Write)
{
    BindConfigRow(
        DS, ID, Write, [&](DataSet &row) { Variable = Column(row, QStringLiteral("i1")).AsInteger(); },
        [&](DataSet &row) { Column(row, QStringLiteral("i1")).SetAsInteger(Variable); });
}

void UserConfigInt2(DataSet &DS, int ID, IntPair &Variable, bool Write)
{
    // Both columns travel in one Fill, so the pair is posted together in a single row change.
    BindConfigRow(
        DS, ID, Write,
        [&](DataSet &row) {
            Variable.I1 = Column(row, QStringLiteral("i1")).AsInteger();
            Variable.I2 = Column(row, QStringLiteral("i2")).AsInteger();
        },
        [&](DataSet &row) {
            Column(row, QStringLiteral("i1")).SetAsInteger(Variable.I1);
            Column(row, QStringLiteral("i2")).SetAsInteger(Variable.I2);
        });
}

void UserConfigFloat(DataSet &DS, int ID, double &Variable, bool Write)
{
    BindConfigRow(
        DS, ID, Write, [&](DataSet &row) { Variable = Column(row, QStringLiteral("f1")).AsFloat(); },
        [&](DataSet &row) { Column(row, QStringLiteral("f1")).SetAsFloat(Variable); });
}

void UserConfigStr(DataSet &DS, int ID, QString &Variable, bool Write)
{
    BindConfigRow(
        DS, ID, Write, [&](DataSet &row) { Variable = Column(row, QStringLiteral("s1")).AsString(); },
        [&](DataSet &row) { Column(row, QStringLiteral("s1")).SetAsString(Variable); });
}

void UserConfigStr2(DataSet &DS, int ID, TextPair &Variable, bool Write)
{
    BindConfigRow(
        DS, ID, Write,
        [&](DataSet &row) {
            Variable.S1 = Column(row, QStringLiteral("s1")).AsString();
            Variable.S2 = Column(row, QStringLiteral("s2")).AsString();
        },
        [&](DataSet &row) {
            Column(row, QStringLiteral("s1")).SetAsString(Variable.S1);
            Column(row, QStringLiteral("s2")).SetAsString(Variable.S2);
        });
}

void UserConfigText(DataSet &DS, int ID, QString &Variable)
{
    // b1 holds bytes, so the text is converted in both directions; the fixed false lets Fill run
    // just for a missing row.
    BindConfigRow(
        DS, ID, false, [&](DataSet &row) { Variable = AnsiToText(Column(row, QStringLiteral("b1")).AsBytes()); },
        [&](DataSet &row) { Column(row, QStringLiteral("b1")).SetAsBytes(TextToAnsi(Variable)); });
}

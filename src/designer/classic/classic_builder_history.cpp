/*
 * Keeps undo snapshots by storing both drawing tables as bytes in a numbered slot and loading them
 * back from it, with the index checked before a slot is touched.
 */
#include "designer/classic/classic_builder_history.h"

#include "platform/dataset/data_set.h"
#include "platform/errors.h"

std::size_t BuilderHistory::Checked(int Index)
{
    if (Index < 0 || Index >= Capacity)
        throw ERangeError(QStringLiteral("{Нет снимка построения %d}"), {QString::number(Index)});
    // The index is not negative here, so the cast cannot wrap.
    return std::size_t(Index);
}

void BuilderHistory::Save(int Index, DataSet &Nodes, DataSet &Lines)
{
    Snapshot &snapshot = FSnapshots[Checked(Index)];
    snapshot.Nodes = Nodes.SaveToBytes();
    snapshot.Lines = Lines.SaveToBytes();
}

void BuilderHistory::Restore(int Index, DataSet &Nodes, DataSet &Lines) const
{
    const Snapshot &snapshot = FSnapshots[Checked(Index)];
    Nodes.LoadFromBytes(snapshot.Nodes);
    Lines.LoadFromBytes(snapshot.Lines);
}

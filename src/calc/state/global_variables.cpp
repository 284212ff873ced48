#include "calc/state/global_variables.h"

#include "calc/state/calc_state.h"

#include <QHash>

namespace {

// The first position of each name, folded and exact, for one names list.
// The list's address, buffer and length tell whether it is still the list
// indexed: emptied, replaced or from another state, it is indexed afresh.
class NameIndex {
public:
    NameIndex &Follow(const QStringList &Names)
    {
        if (&Names != FList || Names.constData() != FData || Names.size() < FCount) {
            FList = &Names;
            FCount = 0;
            FFolded.clear();
            FExact.clear();
        }
        Extend(Names);
        return *this;
    }

    // Names followed grew by an append of ours, which may have moved its buffer.
    void Extend(const QStringList &Names)
    {
        for (; FCount < Names.size(); ++FCount)
            Add(Names.at(FCount), int(FCount));
        FData = Names.constData();
    }

    int Folded(const QString &Name) const { return FFolded.value(Name.toCaseFolded(), -1); }
    int Exact(const QString &Name) const { return FExact.value(Name, -1); }

private:
    void Add(const QString &Name, int At)
    {
        KeepFirst(FFolded, Name.toCaseFolded(), At);
        KeepFirst(FExact, Name, At);
    }

    static void KeepFirst(QHash<QString, int> &Positions, const QString &Key, int At)
    {
        if (!Positions.contains(Key))
            Positions.insert(Key, At);
    }

    const QStringList *FList = nullptr;
    const QString *FData = nullptr;
    qsizetype FCount = 0;
    QHash<QString, int> FFolded;
    QHash<QString, int> FExact;
};

NameIndex &Index(const CalcState &State)
{
    static NameIndex index;
    return index.Follow(State.GlobalVarNames);
}

} // namespace

int FindGlobal(const CalcState &State, const QString &Name)
{
    return Index(State).Folded(Name);
}

int FindGlobalExact(const CalcState &State, const QString &Name)
{
    return Index(State).Exact(Name);
}

void AppendGlobal(CalcState &State, const QString &Name, const QString &Value)
{
    NameIndex &index = Index(State);
    State.GlobalVarNames << Name;
    State.GlobalVarValues << Value;
    index.Extend(State.GlobalVarNames);
}

QString &GlobalValueSlot(CalcState &State, const QString &Name, const QString &Initial)
{
    int at = FindGlobal(State, Name);
    if (at < 0) {
        AppendGlobal(State, Name, Initial);
        at = int(State.GlobalVarNames.size()) - 1;
    }
    return State.GlobalVarValues[at];
}

/*
 * Builds the world in which the pricing tests run: a scripted user, a panel bound to the shared
 * calculation state, and small tables in memory. PanelWorld resets that state before binding it
 * and again when it ends, so tests can follow one another in one process. The prompt notes what
 * the panel asks and returns the answers a test has set.
 */
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QImage>
#include <QWidget>

int RecordingPrompt::PickDescription(DataSet &, TECXMLParser &)
{
    ++PickCount;
    return PickedID;
}

int RecordingPrompt::PickListEntry(const QString &Table, bool Editable)
{
    PickedLists << Table + (Editable ? QStringLiteral(" editable") : QString());
    return PickedListID;
}

PanelWorld::PanelWorld()
    : Panel(Calc(), Prompt)
{
    ReturnCalcStateToFresh();
    CalcState &state = Calc();
    state.BindEnvironment(&Fixture.Environment());
    state.BindDesigner(&Designer);
    state.BindPanel(&Panel);
    Ctrl = &Panel;
}

PanelWorld::~PanelWorld()
{
    // Cleared here because the panel is destroyed after this body, and the global pointer must not
    // outlast it.
    Ctrl = nullptr;
    ReturnCalcStateToFresh();
}

std::unique_ptr<DataSet> MemoryTable(const QString &Name, const QStringList &Fields, const QList<QVariantList> &Rows)
{
    auto set = std::make_unique<DataSet>();
    set->SetName(Name);
    for (const QString &field : Fields) {
        const bool number =
            field == QLatin1String("ID") || field == QLatin1String("W") || field == QLatin1String("PID");
        set->FieldDefs().Add(field, number ? FieldType::Integer : FieldType::String, number ? 0 : 60);
    }
    set->CreateDataSet();
    for (const QVariantList &row : Rows) {
        AppendRecord(*set, [&] {
            // Values are matched to fields by position, so a row needs at least as many values as
            // there are fields.
            for (int index = 0; index < Fields.size(); ++index)
                set->FieldByName(Fields[index])->SetValue(row[index]);
        });
    }
    set->First();
    return set;
}

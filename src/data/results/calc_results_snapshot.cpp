/*
 * Stops a save whose construction exceeds the snapshot's capacities, with the actual and the
 * permitted count in the message.
 */
#include "data/results/calc_results_snapshot.h"

#include "platform/errors.h"

namespace {

// Message: a translated text with the count and the capacity as %s.
void CheckCapacity(std::size_t Count, int Capacity, const QString &Message)
{
    // The capacity itself is still allowed: 100 panes pass, 101 raise the error with the numbers
    // 101 and 100.
    if (Count > std::size_t(Capacity))
        throw ERangeError(Message, {QString::number(Count), QString::number(Capacity)});
}

} // namespace

void WriterSnapshot::CheckCapacities() const
{
    // The first part over its limit raises, so later parts stay unchecked.
    CheckCapacity(PaneSnapshot.size(), MaxPanes, QStringLiteral("{Слишком много стекол для записи: %s, не более %s}"));
    CheckCapacity(AccessorySnapshot.size(), MaxAccessories,
                  QStringLiteral("{Слишком много комплектующих для записи: %s, не более %s}"));
    CheckCapacity(FrameSnapshot.size(), MaxFrames, QStringLiteral("{Слишком много рам для записи: %s, не более %s}"));
    CheckCapacity(ExtraProfileSnapshot.size(), MaxExtraProfiles,
                  QStringLiteral("{Слишком много доборных профилей для записи: %s, не более %s}"));
}

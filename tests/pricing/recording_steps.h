/*
 * Plays the orders database behind PositionSteps so that a test can check the order of the steps
 * and make a chosen one fail. The steps go through Step, which writes the call's text and may
 * throw; the plain queries answer from fields or constants and leave no trace in the log. Position
 * ties the two together: appending or locating sets it, and PositionID reads it back.
 */
#pragma once

#include "platform/errors.h"
#include "pricing/closing/position_steps.h"

#include <QMap>
#include <QStringList>

#include <optional>

// The orders database as the add and the closing tests play it: every step
// is logged in Calls (shared with the test's own log of panel actions), a
// step named in Failures raises that message instead.
class RecordingSteps : public PositionSteps {
public:
    explicit RecordingSteps(QStringList &Log) : Calls(Log) {}

    void CheckAddRights() override { Step(QStringLiteral("Rights")); }
    int AppendPosition(int OrderID) override
    {
        // Step comes first, so a failing Append throws before Position changes and PositionID
        // still gives the old value.
        Step(QStringLiteral("Append %1").arg(OrderID));
        Position = NewID;
        return NewID;
    }
    void LocatePosition(int ID) override
    {
        Step(QStringLiteral("Locate %1").arg(ID));
        Position = ID;
    }
    void CheckUniform(const UniformityValues &Values) override
    {
        Step(QStringLiteral("Uniform"));
        Uniformity = Values;
    }
    void SavePosition(PricingPanel &, bool Suspended) override
    {
        Step(Suspended ? QStringLiteral("Save suspended") : QStringLiteral("Save running"));
    }
    void PostPosition() override { Step(QStringLiteral("Post")); }
    void ApplyPositions() override { Step(QStringLiteral("Apply")); }
    void CancelPositions() override { Step(QStringLiteral("Cancel")); }
    QString RunWriter() override
    {
        Step(QStringLiteral("Writer"));
        // Returned, not thrown; an entry for "Writer" in Failures throws instead.
        return WriterFailure;
    }
    void DiscardWriter() override { Step(QStringLiteral("Discard")); }
    void WatchWriter(std::function<void(const QString &)> Report) override
    {
        Step(QStringLiteral("Watch"));
        // Report runs inside this call, before WatchWriter returns; with an empty WriterFailure it
        // is not called.
        if (!WriterFailure.isEmpty())
            Report(WriterFailure);
    }
    void RemoveDetails(int ID) override { Step(QStringLiteral("Remove %1").arg(ID)); }
    void LogChange(int OrderID, int ConstrID, int Action) override
    {
        Step(QStringLiteral("Log %1 %2 %3").arg(OrderID).arg(ConstrID).arg(Action));
    }
    void PostOrder() override { Step(QStringLiteral("PostOrder")); }
    int OrderID() const override { return Order; }
    int PositionID() const override { return Position; }
    int PositionRecNo() const override { return 3; }
    QString PositionPOS() const override { return QStringLiteral("P3"); }

    // Held by reference, so the caller's list must outlive this object.
    QStringList &Calls;
    QMap<QString, QString> Failures; // step name (first word) -> message
    QString WriterFailure;
    int Order = 7;
    int NewID = 42;
    int Position = 0;
    std::optional<UniformityValues> Uniformity;

private:
    void Step(const QString &Call)
    {
        // Logged before the throw, so a failed step still shows in Calls.
        Calls << Call;
        // "Append 7" is looked up as "Append", and "Save" fails both the suspended and the running
        // save.
        const QString name = Call.section(QLatin1Char(' '), 0, 0);
        if (Failures.contains(name))
            throw Exception(Failures.value(name));
    }
};

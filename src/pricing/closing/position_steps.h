#pragma once

#include <QString>

#include <functional>

class PricingPanel;

// What the uniformity check compares: the values the save is going to store.
struct UniformityValues {
    int OfferID = 0;
    int ConstrID = 0;
    int ProfSysID = 0;
    int FurnID = 0;
    int CTID = 0;
    QString ColorName;
    int PS_D_ID = 0;
    int U90 = 0;
    int UTypeID = 0;
};

// What adding a construction to its order and closing its calculation do to
// the orders database and its writers. The working session's data modules
// answer it (DatabasePositionSteps); tests record it.
class PositionSteps {
public:
    virtual ~PositionSteps() = default;
    // The user may add to the current order (its status read from the
    // database) and to its positions; a refusal raises its message.
    virtual void CheckAddRights() = 0;
    // A new row of constructions under the order, with a reserved ID, posted
    // and pending; its ID.
    virtual int AppendPosition(int OrderID) = 0;
    // The current row of constructions is the one of that ID.
    virtual void LocatePosition(int ID) = 0;
    virtual void CheckUniform(const UniformityValues &Values) = 0;
    // Writes the calculated construction into the current row (see
    // PricingPanel::SaveCurrdataToConstr).
    virtual void SavePosition(PricingPanel &Panel, bool Suspended) = 0;
    // Puts the current row into edit state and posts it.
    virtual void PostPosition() = 0;
    // Applies the pending changes of constructions and reads the row again.
    virtual void ApplyPositions() = 0;
    virtual void CancelPositions() = 0;
    // Starts the writer the save left suspended and waits for it; its
    // failure, empty when it succeeded.
    virtual QString RunWriter() = 0;
    // Frees the suspended writer without running it.
    virtual void DiscardWriter() = 0;
    // Tells Report the failure of the running writer, in the main thread,
    // when it ends with one.
    virtual void WatchWriter(std::function<void(const QString &Failure)> Report) = 0;
    // Removes what the save wrote beside a row that was never applied (its
    // non-standard marks and bar parameters).
    virtual void RemoveDetails(int ID) = 0;
    // Records the change of the order's position in its change log.
    virtual void LogChange(int OrderID, int ConstrID, int Action) = 0;
    // Puts the order's row into edit state and posts it.
    virtual void PostOrder() = 0;
    // The order's ID, the position's ID and record number (from 1) and POS.
    virtual int OrderID() const = 0;
    virtual int PositionID() const = 0;
    virtual int PositionRecNo() const = 0;
    virtual QString PositionPOS() const = 0;
};

// The steps on the main data module's sets and the access module.
class DatabasePositionSteps : public PositionSteps {
public:
    void CheckAddRights() override;
    int AppendPosition(int OrderID) override;
    void LocatePosition(int ID) override;
    void CheckUniform(const UniformityValues &Values) override;
    void SavePosition(PricingPanel &Panel, bool Suspended) override;
    void PostPosition() override;
    void ApplyPositions() override;
    void CancelPositions() override;
    QString RunWriter() override;
    void DiscardWriter() override;
    void WatchWriter(std::function<void(const QString &Failure)> Report) override;
    void RemoveDetails(int ID) override;
    void LogChange(int OrderID, int ConstrID, int Action) override;
    void PostOrder() override;
    int OrderID() const override;
    int PositionID() const override;
    int PositionRecNo() const override;
    QString PositionPOS() const override;
};

// What adding and closing reach of the windows around the panel; the
// session fills them, unset they do nothing.
struct ClosingHooks {
    // A line of the orders window's log: kind 0 blue, 1 red, else plain.
    std::function<void(const QString &Text, int Kind)> Log;
    // The offer's and the drawing's other conditions of the closed calculation.
    std::function<void(const QString &Offer, const QString &Drawing)> KeepOtherConditions;
};
ClosingHooks &CalcClosingHooks();

#pragma once

#include <QString>

#include <array>
#include <functional>

class CommandLine;

// The single instances of a working session, in their creation order.
enum class SessionSlot {
    DMr,
    SQLsF,
    DM,
    ReportsF,
    TempF,
    DictCtrlF,
    main,
    MrkFrm,
    Form1,
    MainSizeFrm,
    Form4,
    RasbIn,
    RasprF,
    PricprF,
    ProgressF,
    Form2,
    Ctrl,
    ViewOffersF,
};
constexpr int SessionSlotCount = 18;

// How one instance comes and goes: Create makes it and sets its global
// reference, Free frees it and clears the reference. ShowModal (the orders
// window only) runs the session's modal loop.
struct SessionFactory {
    std::function<void()> Create;
    std::function<void()> Free;
    std::function<void()> ShowModal;
};

// StartWorkSession with its factory registry. Each subsystem fills the slot
// of its instance; a slot left empty is skipped (its gauge mark still shows).
// The instances are created in slot order with the gauge marks 5 (data
// modules), 90, 92, 93, 97 and 98, and freed with the construction forms
// (Ctrl back to Form1) first, then the orders window and the rest back to
// DMr.
class WorkSession {
public:
    static const char *SlotName(SessionSlot Slot);

    void SetFactory(SessionSlot Slot, SessionFactory Factory);
    const SessionFactory &Factory(SessionSlot Slot) const;
    // Whether the instance of the slot exists now.
    bool Created(SessionSlot Slot) const;

    // The login window's side: its gauge (pending messages are processed
    // after each mark), hiding and closing it, and processing messages.
    std::function<void(int Position)> Gauge;
    std::function<void()> HideLogin;
    std::function<void()> CloseLogin;
    std::function<void()> ProcessMessages;
    // The unattended tasks of the command line, which later subsystems fill:
    // print one standard report, upload the catalogue to the order servers.
    std::function<void(int Report)> RunReport;
    std::function<void()> SendBase;

    // StartWorkSession: returns when the session has ended, or at once after
    // the creation under automation or in the order server. An error while
    // an instance is created, or a report number that is not an integer,
    // propagates and leaves the instances made so far.
    void Start(const CommandLine &Arguments);

    // Creates every instance not made yet, in slot order with the gauge
    // marks, and sets the session-started flag; shows nothing. Start calls
    // it, and so does an automation client's connect, for which Start
    // itself creates nothing.
    void CreateInstances();

    // Instances 9 to 17.
    void CreateConstructionForms();
    void FreeConstructionForms();
    // Frees every instance still there, in the tear-down order.
    void TearDown();

private:
    void Create(SessionSlot Slot);
    void Free(SessionSlot Slot);
    void Mark(int Position);

    std::array<SessionFactory, SessionSlotCount> FFactories;
    std::array<bool, SessionSlotCount> FCreated{};
};

// The session of this program.
WorkSession &Session();

// Starts the session of this program with its command line.
void StartWorkSession();

/*
 * Creates and frees the session's instances through a table of factories indexed by slot, beside a
 * flag for each slot that tells whether its instance exists. Create and Free test that flag, so
 * repeating either does nothing. Start creates the instances, runs one command-line task or the
 * orders window, and then tears the session down; in automation or service mode it leaves the
 * instances standing. Factories have to be set on the object Session returns before
 * StartWorkSession runs.
 */
#include "shell/work_session.h"

#include "foundation/process_flags.h"
#include "platform/convert.h"
#include "platform/message_dialog.h"
#include "foundation/utils/command_line.h"

namespace {

int Index(SessionSlot Slot)
{
    return int(Slot);
}

// Kept in creation order; FreeConstructionForms walks the same list backwards, so one edit here
// changes both.
constexpr SessionSlot ConstructionForms[] = {
    SessionSlot::Form1,  SessionSlot::MainSizeFrm, SessionSlot::Form4,     SessionSlot::RasbIn, SessionSlot::RasprF,
    SessionSlot::PricprF, SessionSlot::ProgressF,  SessionSlot::Form2,     SessionSlot::Ctrl,
};

// What follows the construction forms in the tear-down.
constexpr SessionSlot LaterTearDown[] = {
    SessionSlot::ViewOffersF, SessionSlot::MrkFrm,  SessionSlot::main,  SessionSlot::DictCtrlF, SessionSlot::TempF,
    SessionSlot::ReportsF,    SessionSlot::DM,      SessionSlot::SQLsF, SessionSlot::DMr,
};

} // namespace

const char *WorkSession::SlotName(SessionSlot Slot)
{
    // The enum value is the index, so the names must keep the order of SessionSlot: DM is 2 and
    // ViewOffersF is 17, the last of 18.
    static const char *const names[SessionSlotCount] = {
        "DMr",    "SQLsF",  "DM",      "ReportsF",  "TempF", "DictCtrlF", "main", "MrkFrm", "Form1",
        "MainSizeFrm", "Form4", "RasbIn", "RasprF", "PricprF", "ProgressF", "Form2", "Ctrl", "ViewOffersF",
    };
    return names[Index(Slot)];
}

void WorkSession::SetFactory(SessionSlot Slot, SessionFactory Factory)
{
    FFactories[size_t(Index(Slot))] = std::move(Factory);
}

const SessionFactory &WorkSession::Factory(SessionSlot Slot) const
{
    return FFactories[size_t(Index(Slot))];
}

bool WorkSession::Created(SessionSlot Slot) const
{
    return FCreated[size_t(Index(Slot))];
}

void WorkSession::Create(SessionSlot Slot)
{
    const SessionFactory &factory = Factory(Slot);
    // A slot without a Create stays unmarked, so Free passes it by later and Start does not try to
    // show it.
    if (!factory.Create || Created(Slot))
        return;
    factory.Create();
    // Set only after the factory returns: one that throws leaves the slot unmarked, and a later
    // call tries it again.
    FCreated[size_t(Index(Slot))] = true;
}

void WorkSession::Free(SessionSlot Slot)
{
    if (!Created(Slot))
        return;
    // Cleared before the factory runs, so a call for the same slot from inside its Free returns at
    // once.
    FCreated[size_t(Index(Slot))] = false;
    if (const SessionFactory &factory = Factory(Slot); factory.Free)
        factory.Free();
}

void WorkSession::Mark(int Position)
{
    if (Gauge)
        Gauge(Position);
}

void WorkSession::CreateConstructionForms()
{
    for (SessionSlot slot : ConstructionForms)
        Create(slot);
}

void WorkSession::FreeConstructionForms()
{
    for (auto it = std::rbegin(ConstructionForms); it != std::rend(ConstructionForms); ++it)
        Free(*it);
}

void WorkSession::TearDown()
{
    // This is the reverse of the creation order but for ViewOffersF: it is created last, yet is
    // freed only after the construction forms.
    FreeConstructionForms();
    for (SessionSlot slot : LaterTearDown)
        Free(slot);
}

void WorkSession::CreateInstances()
{
    Mark(5);
    Create(SessionSlot::DMr);
    Create(SessionSlot::SQLsF);
    Create(SessionSlot::DM);
    Mark(90);
    Create(SessionSlot::ReportsF);
    Mark(92);
    Create(SessionSlot::TempF);
    Create(SessionSlot::DictCtrlF);
    Mark(93);
    Create(SessionSlot::main);
    Mark(97);
    Create(SessionSlot::MrkFrm);
    Mark(98);
    CreateConstructionForms();
    Create(SessionSlot::ViewOffersF);
    // Reached only when no factory threw, so a creation that breaks off does not set the flag.
    Flags().SessionStarted = true;
}

void WorkSession::Start(const CommandLine &Arguments)
{
    ProcessFlags &flags = Flags();
    if (flags.SessionByAutomation)
        return;
    if (flags.AutomationMode && HideLogin)
        HideLogin();

    CreateInstances();

    if (!flags.AutomationMode && !flags.ServiceMode) {
        Mark(99);
        QString value;
        // RunReport is looked for first, so it wins when SendBase is given too, and either one
        // takes the place of the orders window.
        if (Arguments.FindValue(QStringLiteral("RunReport"), value)) {
            const int report = StrToInt(value);
            if (RunReport)
                RunReport(report);
            else
                MessageDlg(QStringLiteral("{Печать отчетов пока не поддерживается}."), TMsgDlgType::mtInformation,
                           mbOK);
        } else if (Arguments.FindRawValue(QStringLiteral("SendBase"), value)) {
            if (SendBase)
                SendBase();
            else
                MessageDlg(QStringLiteral("{Выгрузка базы на серверы заказов пока не поддерживается}."),
                           TMsgDlgType::mtInformation, mbOK);
        } else if (const SessionFactory &orders = Factory(SessionSlot::ViewOffersF);
                   orders.ShowModal && Created(SessionSlot::ViewOffersF)) {
            // Has to return before TearDown, which frees this very window.
            orders.ShowModal();
        }
        TearDown();
        if (CloseLogin)
            CloseLogin();
    }
    // In automation mode this is the second call, so the callback must bear being repeated.
    if (HideLogin)
        HideLogin();
    if (ProcessMessages)
        ProcessMessages();
}

WorkSession &Session()
{
    // Built on the first call, so even a static initialiser in another file can register its
    // factory.
    static WorkSession session;
    return session;
}

void StartWorkSession()
{
    Session().Start(ProgramCommandLine());
}

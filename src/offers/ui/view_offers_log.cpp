/*
 * Routes text from the calculation, the closing steps and the window's commands into one message
 * list and shows it in the orders window. SetupLogAndNotices creates the ViewOffersMessages object
 * first, then installs the hooks that feed it. These paths meet in TViewOffersF::Log, which uses
 * that object and so must not run before the setup.
 */
#include "offers/ui/view_offers_f.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/ui/form_lock.h"
#include "offers/notices/html_to_rich_edit.h"
#include "offers/ui/view_offers_messages.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/closing/position_steps.h"

#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>

// The message log, its strip and the calculation's warnings.

namespace {

// "<order No>-<position POS>" of the data module's current rows.
QString CurrentPosition()
{
    if (!DM)
        return QStringLiteral("-");
    const auto text = [](DataSet *Set, const char *Name) {
        const Field *field = Set && Set->Active() ? Set->FindField(QLatin1String(Name)) : nullptr;
        return field ? field->AsString() : QString();
    };
    // A closed data set or a missing field leaves its side empty: No 125 with POS 2 gives "125-2",
    // and "125-" while constructions is closed.
    return text(DM->offers, "No") + u'-' + text(DM->constructions, "POS");
}

} // namespace

ViewOffersMessages::ViewOffersMessages(TViewOffersF &Window)
    : QObject(&Window)
    , Warnings([this](const QString &s, int dtype) { FWindow.Log(s, dtype); }, CurrentPosition)
    , FWindow(Window)
{
}

void ViewOffersMessages::Log(const QString &s, int dtype)
{
    FWindow.Log(s, dtype);
}

void ViewOffersMessages::LockControls()
{
    LockFormControls(&FWindow);
}

void ViewOffersMessages::UnlockControls()
{
    UnlockFormControls(&FWindow);
}

void ViewOffersMessages::SetWindowShown(bool Shown)
{
    FWindow.setVisible(Shown);
}

void TViewOffersF::SetupLogAndNotices()
{
    FMessages = new ViewOffersMessages(*this);
    PanelLog->hide();
    connect(BitBtnLog, &QPushButton::clicked, this, &TViewOffersF::BitBtnLogClick);
    // The hooks are held outside the window, so they keep a QPointer, which turns null once the
    // object is deleted. A warning then goes to AddCalcMessage, while a closing text is dropped.
    const QPointer<ViewOffersMessages> messages = FMessages;
    Calc().Hooks.AddCalcWarning = [messages](const QString &Text) {
        if (messages)
            messages->Warnings.AddCalcWarning(Text);
        else
            Calc().AddCalcMessage(Text);
    };
    CalcClosingHooks().Log = [messages](const QString &Text, int Kind) {
        if (messages)
            messages->Log(Text, Kind);
    };
    connect(this, &QObject::destroyed, [] {
        Calc().Hooks.AddCalcWarning = nullptr;
        CalcClosingHooks().Log = nullptr;
    });
    SetupNotices(*this, *FMessages);
}

void TViewOffersF::Log(const QString &Text, int Kind)
{
    // The result of Add decides only whether the strip opens; both views are refilled either way.
    // Closing the strip leaves the list as it is.
    if (FMessages->Messages.Add(Text, Kind))
        PanelLog->show();
    HtmlToRichEdit(FMessages->Messages.Html(10), *LogSmall->document());
    HtmlToRichEdit(FMessages->Messages.Html(12), *LogBig->document());
}

void TViewOffersF::BitBtnLogClick()
{
    PanelLog->hide();
}

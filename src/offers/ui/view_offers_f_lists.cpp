/*
 * Sets up the small stock and period actions of the window and passes several member calls on to
 * free functions of the same name. SetupListActions creates the missing actions, ties commands to
 * their Execute methods and puts a label in front of both period date edits. A double click on
 * such a label comes through an event filter and moves the start date of the period, which
 * LoadBatchList later reads.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/dict_u.h"
#include "offers/combined_calculation.h"
#include "offers/fittings_totals.h"
#include "offers/profile_extraction.h"
#include "offers/ui/command_action.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QMenu>

// The cutting, fittings and combined-data steps and the small stock and
// period actions.

namespace {

// Runs Handler on a double click on the watched label.
class DoubleClickFilter : public QObject {
public:
    // The label becomes the filter's parent and deletes it, so a caller can create the filter with
    // new and keep no pointer.
    DoubleClickFilter(QLabel *Label, std::function<void()> Handler)
        : QObject(Label)
        , FHandler(std::move(Handler))
    {
        Label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::MouseButtonDblClick) {
            FHandler();
            // True ends the event here, so the label itself does not see the double click.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FHandler;
};


// A period label placed before its date edit in the filter bar.
QLabel *PeriodLabel(const QString &Name, const QString &Caption, QDateEdit *Edit)
{
    auto *label = new QLabel(Caption);
    label->setObjectName(Name);
    label->setBuddy(Edit);
    // Inserting at the edit's own index pushes the edit one place on: with the edit at 3, the
    // label takes 3 and the edit moves to 4.
    if (auto *row = qobject_cast<QBoxLayout *>(Edit->parentWidget()->layout()))
        row->insertWidget(row->indexOf(Edit), label);
    return label;
}

} // namespace

// Uses OstProfilesA, SelectAllA and both date edits without creating them, so they must exist
// before this runs.
void TViewOffersF::SetupListActions()
{
    Ost1DimA = MakeAction(QStringLiteral("Ost1DimA"), QStringLiteral("{Справочник готовых линейных изделий}"));
    S[5]->insertAction(OstProfilesA, Ost1DimA);
    ConnectCommand(Ost1DimA, this, [this] { Ost1DimAExecute(); });
    ConnectCommand(OstProfilesA, this, [this] { OstProfilesAExecute(); });
    DraftPreviewA = MakeAction(QStringLiteral("DraftPreviewA"), QStringLiteral("{Просмотр чертежей}"));
    S[5]->addAction(DraftPreviewA);
    ConnectCommand(DraftPreviewA, this, [this] { DraftPreviewAExecute(); });
    SelectAllA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    SelectAllA->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    Label15 = PeriodLabel(QStringLiteral("Label15"), QStringLiteral(" {от}:"), DTOBegin);
    Label16 = PeriodLabel(QStringLiteral("Label16"), QStringLiteral(" {до}:"), DTOEnd);
    new DoubleClickFilter(Label15, [this] { Label15DblClick(); });
    new DoubleClickFilter(Label16, [this] { Label16DblClick(); });
}

bool TViewOffersF::ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int GroupNo)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::ExtractProfiles(MaxIndex, List, OptProfile, GroupNo);
}

void TViewOffersF::SaveFurnToCalc()
{
    ::SaveFurnToCalc();
}

void TViewOffersF::GetCalculationOfConstr()
{
    ::GetCalculationOfConstr();
}

void TViewOffersF::GetRepDataOfConstr()
{
    ::GetRepDataOfConstr();
}

void TViewOffersF::Ost1DimAExecute()
{
    ShowDictFrm(nullptr, DM->Stock1Dim, true, nullptr, QStringLiteral("Ost1Dim"), true);
}

void TViewOffersF::OstProfilesAExecute()
{
    // The hook is optional: while none is set, the command does nothing.
    if (OffersHooks().ShowRemnantStock)
        OffersHooks().ShowRemnantStock();
}

void TViewOffersF::DraftPreviewAExecute()
{
    if (OffersHooks().ShowBarcodeStation)
        OffersHooks().ShowBarcodeStation();
}

// The period's start moves in both: the end label takes it to today.
void TViewOffersF::Label15DblClick()
{
    DTOBegin->setDate(QDate(2000, 1, 1));
}

void TViewOffersF::Label16DblClick()
{
    DTOBegin->setDate(QDate::currentDate());
}

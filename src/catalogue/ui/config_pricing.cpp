// The catalogue editor's price commands: currencies, margins and price
// sources of the selected objects, and the recalculation of every object.
#include "catalogue/bulk_writer.h"
#include "catalogue/pricing_service.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTime>

namespace {

void Inform(const QString &Text)
{
    MessageDlg(Text, TMsgDlgType::mtInformation, mbOK);
}

// The warning about objects that substitute several owners, when there are any.
void WarnSeveralSubstitutes(const QStringList &Names)
{
    // Returns silently on an empty list, so callers need not test it themselves.
    if (Names.isEmpty())
        return;
    QString text = TranslateText(QStringLiteral("{Внимание! Несколько значений подмены для объектов: }"));
    for (const QString &name : Names)
        text += QStringLiteral("\n\n") + name;
    MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

} // namespace

// The first argument is the name an action is known by and the second its caption, still to be
// translated. The lambdas hold this window, so the actions must not outlive it.
void TConfigF::AddPricingActions()
{
    AddAction("SetCurrA", "{Установить валюту}", [this] { SetCurrAExecute(); });
    AddAction("SetMarginA", "{Установить наценку}", [this] { SetMarginAExecute(); });
    AddAction("SetCurrIDExA", "{Установить валюту и наценку по подмене}", [this] { SetCurrIDExAExecute(); });
    AddAction("SetPriceIDA", "{Установить \"взять цену из\"}", [this] { SetPriceIDAExecute(); });
    AddAction("SetPriceidExA", "{Установить \"взять цену из\" по подмене}", [this] { SetPriceidExAExecute(); });
    AddAction("ClearPriceIDA", "{Очистить \"взять цену из\"}", [this] { ClearPriceIDAExecute(); });
    AddAction("RecalcGoodsA", "{Пересчитать объекты}", [this] { RecalcGoodsAExecute(); });
}

// Shared by the currency and margin commands: the user picks a row of List, and its ID is written
// to Column of the selected objects. Nothing happens unless DMC->PricesOpen() holds.
void TConfigF::SetPriceColumnOf(DataSet &List, const QString &Column, const QString &Caption)
{
    if (!DMC->PricesOpen())
        return;
    // The dictionary works on the live list and may leave it sorted differently. The order is put
    // back before the choice is tested, so it is restored after a cancelled choice (-1) too.
    const QString order = List.IndexFieldNames();
    const int id = ShowDictFrm(nullptr, &List, false, nullptr, List.Name(), false, TranslateText(Caption));
    List.SetIndexFieldNames(order);
    if (id == -1)
        return;
    SetFillTarget(DMC->goods, VDBGrid1);
    CataloguePricing pricing(*DMC);
    // The lambda refers to local variables, so RunBulk has to call it before returning.
    RunBulk([&](BulkWriter &Writer, const QList<int> &IDs) { pricing.SetPriceColumn(Writer, IDs, Column, id); });
}

void TConfigF::SetCurrAExecute()
{
    SetPriceColumnOf(*DMC->Currency, QStringLiteral("C_ID"), QStringLiteral("{Курсы}"));
}

void TConfigF::SetMarginAExecute()
{
    SetPriceColumnOf(*DMC->Margins, QStringLiteral("M_ID"), QStringLiteral("{Наценки}"));
}

// Takes the currency and margin from the substitute of each object instead of asking for one. The
// callback hands the ambiguous names out through a local list, which is read only after RunBulk
// has returned; if the callback is not called, the list stays empty and no warning appears.
void TConfigF::SetCurrIDExAExecute()
{
    SetFillTarget(DMC->goods, VDBGrid1);
    CataloguePricing pricing(*DMC);
    QStringList several;
    RunBulk([&](BulkWriter &Writer, const QList<int> &IDs) { several = pricing.SetCurrencyFromSubstitute(Writer, IDs); },
            false);
    WarnSeveralSubstitutes(several);
    Inform(TranslateText(QStringLiteral("{Операция выполнена}")));
}

void TConfigF::SetPriceidExAExecute()
{
    SetFillTarget(DMC->goods, VDBGrid1);
    CataloguePricing pricing(*DMC);
    QStringList several;
    // Each call replaces the list rather than adding to it, so the warning shows the names of the
    // last call.
    RunBulk([&](BulkWriter &Writer, const QList<int> &IDs) { several = pricing.SetPriceSourceFromSubstitute(Writer, IDs); },
            false);
    WarnSeveralSubstitutes(several);
    Inform(TranslateText(QStringLiteral("{Операция выполнена}")));
}

void TConfigF::SetPriceIDAExecute()
{
    const int id = PickCatalogueObject();
    if (id == -1)
        return;
    SetFillTarget(DMC->goods, VDBGrid1);
    // The value travels as text: picking object 15 passes "15" for price_id.
    SetGoodValue(QStringLiteral("price_id"), QString::number(id));
}

void TConfigF::ClearPriceIDAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Подтвердите операцию.}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    SetFillTarget(DMC->goods, VDBGrid1);
    // A price_id of 0 stands for no source, so clearing is an ordinary write of "0".
    SetGoodValue(QStringLiteral("price_id"), QStringLiteral("0"));
}

void TConfigF::RecalcGoodsAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Пересчитать себестоимость и продажные цены объектов?}")),
                   TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    QElapsedTimer elapsed;
    // Started after the confirmation, so the time the user takes to answer is not counted.
    elapsed.start();
    DataSet &objects = *DMC->goods;
    LockFormControls(this);
    DMC->Margins->DisableControls();
    DMC->Currency->DisableControls();
    // Taken off before RecordCount is read, so that the gauge gets its maximum from the unfiltered
    // list.
    objects.SetFiltered(false);
    ProGressFF->Pr1->setMaximum(objects.RecordCount());
    ProGressFF->Pr1->setValue(0);
    ProGressFF->show();
    QStringList left;
    {
        // The inner block ends before the messages below, so the form is unlocked and the lists
        // are refreshed by the time they appear. An exception from the recalculation passes
        // through the same steps.
        const auto restore = qScopeGuard([this, &objects] {
            UnlockFormControls(this);
            ProGressFF->hide();
            DMC->Margins->EnableControls();
            DMC->Currency->EnableControls();
            objects.SetFiltered(false);
            objects.Refresh();
            CountWrite();
        });
        left = CataloguePricing(*DMC).RecalcGoods([this](int RecNo) {
            ProGressFF->Pr1->setValue(RecNo);
            // Repaints the gauge but holds back clicks and keys, so no other command can start in
            // the middle of the run; Qt delivers the held input later.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    for (const QString &name : left) {
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Внимание! Объект \"%s\" не был пересчитан!}")), {name}),
                   TMsgDlgType::mtError, mbOK);
    }
    // The milliseconds are added to midnight to format them: 75000 gives 00:01:15. QTime wraps
    // round after 24 hours.
    Inform(TranslateText(QStringLiteral("{Операция завершена.}")) + QStringLiteral("\n\n") +
           QTime(0, 0).addMSecs(int(elapsed.elapsed())).toString(QStringLiteral("hh:mm:ss")));
}

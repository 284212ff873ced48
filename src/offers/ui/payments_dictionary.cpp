/*
 * Runs the dictionary picker over the session's shared payments data set, next to a private copy
 * of the order list from which a payment's order can be chosen. Show prepares both, lends the copy
 * to DictCtrlF and waits in ShowDictionary; ChooseOrder is called from within that wait through
 * the Offers_ID callback and so finds the copy alive. CleanUp then settles the pending payment,
 * closes the data set and drops the copy.
 */
#include "offers/ui/payments_dictionary.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/order_payments.h"
#include "offers/ui/dict_ctrl_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>

PaymentsDictionary::PaymentsDictionary(TDM &DM, std::function<void()> Refresh)
    : FDM(DM)
    , FRefresh(std::move(Refresh))
{
}

PaymentsDictionary::~PaymentsDictionary() = default;

QString PaymentsDictionary::NumberField() const
{
    return FDM.Numbering().TextNumbers ? QStringLiteral("NoText") : QStringLiteral("NoNakl");
}

// The copy has its own cursor, so browsing in the chooser does not move the current record of
// FDM.offers. Columns that are hidden or absent there are hidden here too, and the others take
// over label and width.
void PaymentsDictionary::MakeOrderCopy()
{
    FOrderCopy = std::make_unique<DataSet>();
    FOrderCopy->SetName(QStringLiteral("offer_copy"));
    FOrderCopy->SetProviderName(QStringLiteral("dsp_offers"));
    FOrderCopy->SetCommandText(FDM.offers->CommandText());
    FDM.Module().AttachProvider(*FOrderCopy);
    FOrderCopy->Open();
    for (const auto &field : FOrderCopy->Fields()) {
        const Field *shown = FDM.offers->FindField(field->FieldName());
        field->SetVisible(shown && shown->Visible());
        if (shown) {
            field->SetDisplayLabel(shown->DisplayLabel());
            field->SetDisplayWidth(shown->DisplayWidth());
        }
    }
}

void PaymentsDictionary::Show()
{
    // Set up before anything is opened, so CleanUp also runs when opening the copy or the payments
    // throws.
    const auto cleanUp = qScopeGuard([this] { CleanUp(); });
    DataSet &pays = *FDM.Pays;
    pays.Close();
    MakeOrderCopy();
    if (DictCtrlF)
        DictCtrlF->SetOrderList(FOrderCopy.get(), NumberField());
    pays.Open();
    for (const auto &[name, label] : {std::pair{"ZDATE", "{Дата}"}, std::pair{"Offers_ID", "{Заказ}"},
                                      std::pair{"ZSum", "{Сумма}"}})
        if (Field *field = pays.FindField(QLatin1String(name)))
            field->SetDisplayLabel(TranslateText(QString::fromUtf8(label)));
    OrderPayments(FDM).ShowOrder(FDM.offers->FieldByName(QStringLiteral("ID"))->AsInteger());
    TECXMLParser params;
    // The column named in this tree and the key in PropertyClick below must both be Offers_ID, or
    // the button and its handler no longer belong together.
    params.Root()
        ->NamedItem(QStringLiteral("Columns"))
        ->NamedItem(QStringLiteral("Offers_ID"))
        ->NamedItem(QStringLiteral("Property"))
        ->SetText(QStringLiteral("ButtonEdit"));
    DictionaryCallbacks callbacks;
    callbacks.TopFilterPanel = DictCtrlF ? DictCtrlF->Pays_Filter_Panel : nullptr;
    callbacks.PropertyClick.insert(QStringLiteral("Offers_ID"), [this] { ChooseOrder(); });
    ShowDictionary(nullptr, &pays, &params, callbacks);
}

void PaymentsDictionary::ChooseOrder()
{
    if (!FOrderCopy)
        return;
    const int id = ShowDictionary(nullptr, FOrderCopy.get(), nullptr);
    // A negative result counts as no choice and leaves the payment as it was.
    if (id < 0)
        return;
    DataSet &pays = *FDM.Pays;
    // A payment already being edited or inserted keeps its state, so the order joins the values
    // entered so far.
    if (pays.State() != DataSetState::Edit && pays.State() != DataSetState::Insert)
        pays.Edit();
    pays.FieldByName(QStringLiteral("Offers_ID"))->SetAsInteger(id);
}

void PaymentsDictionary::CleanUp()
{
    DataSet &pays = *FDM.Pays;
    // This runs from the scope guard's destructor, which must not throw, so a failed Post has to
    // be caught here.
    try {
        if (pays.State() == DataSetState::Edit || pays.State() == DataSetState::Insert)
            pays.Post();
    } catch (const Exception &) {
        // an unfinished payment is dropped with the picker
        pays.Cancel();
    }
    pays.Close();
    // The panel lets go of the copy before it is destroyed; in the other order it would be left
    // with a dangling pointer.
    if (DictCtrlF)
        DictCtrlF->SetOrderList(nullptr, NumberField());
    FOrderCopy.reset();
    if (FRefresh)
        FRefresh();
}

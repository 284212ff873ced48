/*
 * Keeps the ID of the shown order in one field of IDTData, which ShowOrder writes and
 * AppendPayment reads back as the owner of a new payment. ShowOrder therefore has to come before
 * adding. The proposed amount comes from the current row of TDM::offers instead, so that row
 * should be the shown order.
 */
#include "offers/order_payments.h"

#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QDateTime>

namespace {

const QString PaysFilter = QStringLiteral("ID_pays_filter_1");

double FieldValue(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsFloat();
}

} // namespace

OrderPayments::OrderPayments(TDM &DM)
    : FDM(DM)
{
}

int OrderPayments::ShownOrder() const
{
    return FDM.IDTData->FieldByName(PaysFilter)->AsInteger();
}

void OrderPayments::ShowOrder(int OrderID)
{
    DataSet &values = *FDM.IDTData;
    values.Edit();
    values.FieldByName(PaysFilter)->SetAsInteger(OrderID);
    values.Post();
}

double OrderPayments::Outstanding() const
{
    const DataSet &offers = *FDM.offers;
    // With ZSUM 1000, Pays_Sum 300 and Pay_1C 200 the result is 500; an overpaid order gives a
    // negative amount.
    return FieldValue(offers, "ZSUM") - FieldValue(offers, "Pays_Sum") - FieldValue(offers, "Pay_1C");
}

bool OrderPayments::AddPayment()
{
    QString amount = FloatToStr(Outstanding());
    if (!InputQuery(TranslateText(QStringLiteral("{Оплата}")), TranslateText(QStringLiteral("{Введите сумму оплаты}")),
                    amount))
        return false;
    AppendPayment(amount);
    return true;
}

void OrderPayments::AppendPayment(const QString &AmountText)
{
    // Converted before the append begins, so a text that raises leaves no half-filled row.
    const double amount = StrToFloat(AmountText);
    DataSet &pays = *FDM.Pays;
    AppendRecord(pays, [&] {
        pays.FieldByName(QStringLiteral("Offers_ID"))->SetAsInteger(ShownOrder());
        pays.FieldByName(QStringLiteral("ZSum"))->SetAsFloat(amount);
        pays.FieldByName(QStringLiteral("ZDATE"))->SetAsDateTime(QDate::currentDate().startOfDay());
    });
}

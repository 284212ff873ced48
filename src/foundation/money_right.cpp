#include "foundation/money_right.h"

#include "foundation/xml/xml_item.h"
#include "platform/dataset/field.h"

#include <QSet>

namespace {

bool Hidden = false;

// Names that mean money wherever they stand: in a table, a query or a
// document.
const QSet<QString> &PlainMoneyNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"ZSUM", "ZSUMO", "ZSUMV", "ZSUMI", "ZSUMB", "ZSUMM", "DEBT", "PAYS_SUM", "PAY_1C",
                                 "PAYDATE", "TOTAL", "GOODP_O1", "GOODP_O5", "GOODP_I", "GOODP_IN", "PRICE",
                                 "PRICEU", "PRICEP", "PRICEM", "INPRICE", "OSUM", "REDPARAMS", "INCPARAMS"})
            set.insert(QLatin1String(name));
        // the change records' price of a position
        set.insert(QStringLiteral("ЦЕНА"));
        for (int i = 1; i <= 9; ++i)
            for (const char *prefix : {"RS", "GI"})
                set.insert(QLatin1String(prefix) + QString::number(i));
        for (int i = 1; i <= 3; ++i)
            set << QStringLiteral("PAY") + QString::number(i) << QStringLiteral("PRICE_") + QString::number(i);
        return set;
    }();
    return names;
}

// The discounts R1..R9 of orders and positions and the margins I1..I9 of
// clients: money as the fields of a table; in a document R1 is a frame, so
// documents keep them.
bool IsGroupField(const QString &Upper)
{
    if (Upper.size() != 2 || Upper[1] < u'1' || Upper[1] > u'9')
        return false;
    return Upper[0] == u'R' || Upper[0] == u'I';
}

} // namespace

bool IsMoneyName(const QString &Name)
{
    const QString upper = Name.toUpper();
    return PlainMoneyNames().contains(upper) || IsGroupField(upper);
}

bool MoneyHidden()
{
    return Hidden;
}

void SetMoneyHidden(bool Value)
{
    Hidden = Value;
}

bool MoneyWithheld(const QString &Name)
{
    return Hidden && IsMoneyName(Name);
}

bool MoneyWithheld(const Field &F)
{
    switch (F.DataType()) {
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: return false;
    default: return MoneyWithheld(F.FieldName());
    }
}

QVariant ShownValue(const QString &Name, const QVariant &Value)
{
    if (Value.isNull() || Value.metaType().id() == QMetaType::QByteArray || !MoneyWithheld(Name))
        return Value;
    return QVariant(Value.metaType());
}

void WithholdMoneyItems(TXMLItem &Root)
{
    if (!Hidden)
        return;
    for (int i = Root.SubItemCount() - 1; i >= 0; --i) {
        TXMLItem &item = *Root.SubItems(i);
        if (PlainMoneyNames().contains(item.Name().toUpper()))
            Root.Delete(i);
        else
            WithholdMoneyItems(item);
    }
}

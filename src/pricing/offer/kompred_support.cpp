/*
 * Holds the small text and reading helpers shared by the offer run: translation, field access that
 * tolerates a missing field, number texts, and the phrases for impost alignment and currency
 * rates. They keep no state of their own, but ImpostAlignmentText reads the current calculation
 * through Calc().
 */
#include "pricing/offer/kompred_support.h"

#include "calc/stages/pane_size.h"
#include "calc/state/calc_state.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

constexpr int CurrencyModeSetting = 1600;
constexpr int AlignedToFixed = -2;
constexpr int AlignedToSash = -3;

} // namespace

QString OfferText(const char *Text)
{
    return TranslateText(QString::fromUtf8(Text));
}

QString OfferField(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QString::fromLatin1(Name));
    return field ? field->AsString() : QString();
}

QVariant KomplValue(const DataSet &Set, int Index, const char *Name)
{
    const Field *field = Set.FindField(QString::fromLatin1(Name));
    return field ? Set.ValueAt(Index, field->Index()) : QVariant();
}

QString NumberText(double Value)
{
    // The XML text of a number has a point, which is swapped for the program's separator; with a
    // comma set, 2.5 reads "2,5".
    return XMLFloatToText(Value).replace(QLatin1Char('.'), DecimalSeparator());
}

double TypedOfferNumber(const QString &Text)
{
    return XMLTextToFloat(ReformatNumberText(Text, QStringLiteral("0.##########"), false));
}

bool IsFilledPanel(const TPaneSize &Pane)
{
    // The pane kind comes from its type text: "p", "p32" and "p40".
    return Pane.PaneType >= 2;
}

QString ImpostAlignmentText()
{
    // The first alignment entry alone decides the phrase; other values give an empty text, so the
    // caller can append it unconditionally.
    switch (Calc().LineModel.BAlign().REC[0]) {
    case AlignedToFixed:
        return OfferText(" | {уравнено по глухой}");
    case AlignedToSash:
        return OfferText(" | {уравнено по створке}");
    default:
        return {};
    }
}

QString CurrencyText(const CalcSettings &Settings)
{
    const auto value = [&Settings](int ID) { return NumberText(Settings.Float(ID)); };
    switch (Settings.Integer(CurrencyModeSetting)) {
    case 1:
        // The numbers run by threes: 1601, 1604 and 1607 form the first group, 1602, 1605 and 1608
        // the second. The argument order must follow the placeholders.
        return QStringLiteral("(%1-%2-%3 / %4-%5-%6 / %7-%8-%9) ")
            .arg(value(1601), value(1604), value(1607), value(1602), value(1605), value(1608), value(1603),
                 value(1606), value(1609));
    case 2:
        return QLatin1Char('(') + value(1601) + QLatin1Char(')');
    default:
        return {};
    }
}

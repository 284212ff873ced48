/*
 * Moves the per-client window parameters between a MainParams object and the current user's
 * registry, as strings. Two tables pair each plain value name with a pointer to its member, and
 * loading and saving both walk them, so a new text or integer parameter needs just one table row.
 * The GR and GI percentages are handled in a separate loop with numbered names. Loading takes its
 * values from a single key, while saving writes to the current one.
 */
#include "shell/main_params.h"

#include "foundation/utils/currency_values.h"
#include "foundation/utils/registry.h"
#include "shell/float_text.h"

#include <optional>

namespace {

// TakeEmpty decides what a blank read does: true lets it overwrite the member, so a currency field
// can be cleared, while false keeps the value the member already had.
struct TextParam {
    const char *Name;
    QString MainParams::*Value;
    bool TakeEmpty;
};

struct IntParam {
    const char *Name;
    int MainParams::*Value;
};

// In the order of reading and writing; names in their written form (the
// registry does not heed case, so "notext" and "NoText" are one value).
const TextParam TextParams[] = {
    {"owntel", &MainParams::owntel, false},       {"Rules", &MainParams::Rules, false},
    {"Remark", &MainParams::Remark, false},       {"NoNakl", &MainParams::NoNakl, false},
    {"NoText", &MainParams::NoText, false},       {"NoBill", &MainParams::NoBill, false},
    {"CurName", &MainParams::CurName, true},      {"CurNameA", &MainParams::CurNameA, true},
    {"CurValue", &MainParams::CurValue, true},    {"CurValueA", &MainParams::CurValueA, true},
    {"Construct", &MainParams::Construct, false}, {"FltFld", &MainParams::FltFld, false},
    {"FltVle", &MainParams::FltVle, false},
};

const IntParam IntParams[] = {
    {"ColCountInOffers", &MainParams::ColCountInOffers},
    {"CurrView", &MainParams::CurrView},
    {"DNoForm", &MainParams::DNoForm},
    {"DPartNo", &MainParams::DPartNo},
    {"ViewByReady", &MainParams::ViewByReady},
    {"ShowGWarnings", &MainParams::ShowGWarnings},
    {"StartFromCurrent", &MainParams::StartFromCurrent},
    {"ShowPDays", &MainParams::ShowPDays},
    {"ViewQTY", &MainParams::ViewQTY},
};

// Stored names count from 1 while the arrays count from 0, so index 0 with prefix "GR" gives "GR1"
// and index 8 gives "GR9".
QString GroupName(const char *Prefix, int Index)
{
    return QLatin1String(Prefix) + QString::number(Index + 1);
}

// Covers only some of the members; the others, such as owntel or CurrView, keep what the caller's
// object held unless the registry supplies a value.
void ResetStartValues(MainParams &Params)
{
    Params.GR.fill(0);
    Params.GI.fill(0);
    Params.Rules.clear();
    Params.Remark.clear();
    Params.NoText.clear();
    Params.NoNakl = QStringLiteral("0");
    Params.NoBill = QStringLiteral("0");
    Params.ColCountInOffers = 3;
}

} // namespace

QString MainParamsKey(int ClientID)
{
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + QString::number(ClientID);
}

QString OlderMainParamsKey(int ClientID)
{
    return QStringLiteral("\\Software\\Qel\\Brelmox") + QString::number(ClientID);
}

QStringList LoadMainParams(MainParams &Params, int ClientID)
{
    ResetStartValues(Params);
    QString key = OlderMainParamsKey(ClientID);
    // The older key wins when both exist, and the two are not merged.
    if (!RegistryKeyExists(RegistryCurrentUser, key)) {
        key = MainParamsKey(ClientID);
        if (!RegistryKeyExists(RegistryCurrentUser, key))
            return {};
    }
    const auto read = [&](const QString &Name) { return LoadStringFromRegistry(RegistryCurrentUser, key, Name); };
    for (const TextParam &param : TextParams) {
        const QString text = read(QLatin1String(param.Name));
        if (param.TakeEmpty || !text.isEmpty())
            Params.*param.Value = text;
    }
    // The rate is derived and not stored itself, so this has to follow the text loop that fills
    // CurValue.
    Params.OfferViewRate = EvalRateExpression(Params.CurValue);
    for (const IntParam &param : IntParams) {
        bool ok = false;
        const int value = read(QLatin1String(param.Name)).toInt(&ok);
        // Blank or non-numeric text fails the conversion and leaves the member as it was.
        if (ok)
            Params.*param.Value = value;
    }
    QStringList skipped;
    for (int i = 0; i < 9; ++i) {
        for (auto [prefix, values] : {std::pair{"GR", &Params.GR}, std::pair{"GI", &Params.GI}}) {
            const QString name = GroupName(prefix, i);
            const QString text = read(name);
            if (text.isEmpty())
                continue;
            // Either separator reads, so a value written under another
            // number format is not lost.
            if (const std::optional<double> value = TextFloat(text))
                (*values)[i] = *value;
            else
                skipped.append(name);
        }
        // A negative markup is raised to zero, so a stored -5 loads as 0; GR gets no such limit.
        Params.GI[i] = std::max(Params.GI[i], 0.0);
    }
    // Out-of-range counts fall to 2, not to the start value: a stored 7 gives 2, while a missing
    // value stays at 3.
    if (Params.ColCountInOffers < 2 || Params.ColCountInOffers > 4)
        Params.ColCountInOffers = 2;
    return skipped;
}

void SaveMainParams(const MainParams &Params, int ClientID)
{
    // Loading prefers the older key, so if it stayed it would hide the values written below.
    DeleteRegistryKey(RegistryCurrentUser, OlderMainParamsKey(ClientID));
    QList<std::pair<QString, QString>> values;
    for (const TextParam &param : TextParams)
        values.append({QLatin1String(param.Name), Params.*param.Value});
    for (const IntParam &param : IntParams)
        values.append({QLatin1String(param.Name), QString::number(Params.*param.Value)});
    for (int i = 0; i < 9; ++i) {
        values.append({GroupName("GR", i), FloatText(Params.GR[i])});
        values.append({GroupName("GI", i), FloatText(Params.GI[i])});
    }
    SaveStringsToRegistry(RegistryCurrentUser, MainParamsKey(ClientID), values);
}

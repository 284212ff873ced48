/*
 * Copies the batch window's options between a BatchOptions value and the current user's registry.
 * Tables pair value names with struct members, so loading and saving run over the same entries and
 * cannot drift apart. The split switches are stored inverted, and the workshop is written
 * separately under the base key.
 */
#include "batch_options.h"

#include "foundation/utils/registry.h"

#include <QList>

#include <array>
#include <utility>

namespace {

struct CheckValue {
    const char *Name;
    bool BatchOptions::*Member;
};

// A new boolean option is loaded and saved once it has a row here.
constexpr std::array<CheckValue, 11> CheckValues{{
    {"ParOpt", &BatchOptions::ParOpt},
    {"MarkOffers", &BatchOptions::MarkOffers},
    {"UseStock", &BatchOptions::UseStock},
    {"MakeStock", &BatchOptions::MakeStock},
    {"SortByNo", &BatchOptions::SortByNo},
    {"DR", &BatchOptions::DR},
    {"Tender", &BatchOptions::Tender},
    {"SkipMarked", &BatchOptions::SkipMarked},
    {"OptIn1", &BatchOptions::OptIn1},
    {"AfterOpt", &BatchOptions::AfterOpt},
    {"ARecalc", &BatchOptions::ARecalc},
}};

struct IntegerValue {
    const char *Name;
    int BatchOptions::*Member;
};

constexpr std::array<IntegerValue, 3> IntegerValues{{
    {"CellCount", &BatchOptions::CellCount},
    {"DeltaStock", &BatchOptions::DeltaStock},
    {"OptProfile", &BatchOptions::OptProfile},
}};

// Position i belongs to Split[i], so the order must match the one GetItemName uses: PS, CT, MN,
// LT, UT, TN.
constexpr std::array<const char *, 6> SplitNames{"RP_PS", "RP_CT", "RP_MN", "RP_LT", "RP_UT", "RP_TN"};

QString Bit(bool Checked)
{
    return Checked ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString BatchOptionsKey(int ClientID)
{
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + QString::number(ClientID);
}

void LoadBatchOptions(const QString &Key, BatchOptions &Options)
{
    // Without this return a missing key would turn all split switches on, since an absent value
    // differs from "1".
    if (!RegistryKeyExists(RegistryCurrentUser, Key))
        return;
    for (const IntegerValue &value : IntegerValues) {
        int &member = Options.*value.Member;
        // The current member is passed as the fallback value.
        member = LoadIntegerFromRegistry(RegistryCurrentUser, Key, QLatin1String(value.Name), member);
    }
    for (const CheckValue &value : CheckValues) {
        const QString text = LoadStringFromRegistry(RegistryCurrentUser, Key, QLatin1String(value.Name));
        // "1" sets the option, other text clears it, and an empty value keeps what Options already
        // held.
        if (!text.isEmpty())
            Options.*value.Member = text == QLatin1String("1");
    }
    // Unlike the checks above, an absent split value is not skipped: it switches Split[i] on.
    for (std::size_t i = 0; i < SplitNames.size(); ++i)
        Options.Split[i] = LoadStringFromRegistry(RegistryCurrentUser, Key, QLatin1String(SplitNames[i])) !=
                           QLatin1String("1");
}

void SaveBatchOptions(const QString &Key, const BatchOptions &Options)
{
    QList<std::pair<QString, QString>> values;
    for (const IntegerValue &value : IntegerValues)
        values.append({QLatin1String(value.Name), QString::number(Options.*value.Member)});
    for (const CheckValue &value : CheckValues)
        values.append({QLatin1String(value.Name), Bit(Options.*value.Member)});
    // A switch that is on is stored as "0", which LoadBatchOptions reads back as on.
    for (std::size_t i = 0; i < SplitNames.size(); ++i)
        values.append({QLatin1String(SplitNames[i]), Bit(!Options.Split[i])});
    SaveStringsToRegistry(RegistryCurrentUser, Key, values);
}

void SaveBatchWorkshop(const QString &BaseKey, const QString &WorkshopID)
{
    bool numeric = false;
    // Only the success flag matters; the text is stored as given. "12" is saved, while an empty
    // text or "abc" leaves the earlier value in place.
    WorkshopID.toInt(&numeric);
    if (numeric)
        SaveStringToRegistry(RegistryCurrentUser, BaseKey, QStringLiteral("OptManID"), WorkshopID);
}

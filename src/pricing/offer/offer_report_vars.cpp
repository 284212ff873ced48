/*
 * Keeps a shared list of named texts for the reports and fills it for an offer. The filling takes
 * the order's data from the caller and the settings from the calculation's environment, builds
 * every value first and then replaces the whole list. Lookups go through one search that ignores
 * case. The company's requisites are resolved separately, from a built-in text that configuration
 * entries may replace, and are cut into parts at a separator.
 */
#include "pricing/offer/offer_report_vars.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/date_format.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"

#include <QDir>

namespace {

const QString RequisitesSeparator = QStringLiteral("***");

QString DefaultRequisites()
{
    return QStringLiteral("Brelmox\r\n") + TranslateText(QStringLiteral("{Расчет окон, дверей и перегородок}"));
}

// The logo beside the program whatever the letter case of its file name,
// named as the reports expect it.
QString LogoFile()
{
    // Looks in the current directory, so the result depends on where the process stands. The
    // extensions are tried in order: with both logo.png and LOGO.BMP present the answer is
    // "Logo.bmp".
    const QStringList files = QDir::current().entryList(QDir::Files);
    for (const char *extension : {"bmp", "jpg", "png", "tif"}) {
        const QString wanted = QStringLiteral("logo.") + QLatin1String(extension);
        for (const QString &file : files)
            if (file.compare(wanted, Qt::CaseInsensitive) == 0)
                return QStringLiteral("Logo.") + QLatin1String(extension);
    }
    return QString();
}

QString ShortDateText(const QDate &Date)
{
    // An invalid date gives empty text and never reaches the formatter.
    return Date.isValid() ? FormatDateTime(ShortDateFormat(), QDateTime(Date, QTime())) : QString();
}

// The text of a child of the document's root, without creating it.
QString RootText(TECXMLParser &Document, const QString &Name)
{
    const TXMLItem *root = Document.Root();
    // Looked up by index first, so a missing name gives empty text and the document stays
    // unchanged.
    const int at = root->IndexOfName(Name);
    return at >= 0 ? root->SubItems(at)->Text() : QString();
}

} // namespace

void ReportVariables::Clear()
{
    FNames.clear();
    FValues.clear();
}

void ReportVariables::Add(const QString &Name, const QString &Value)
{
    // Names and values are parallel lists joined by index, so both must grow together. A repeated
    // name is appended, not replaced, and lookups keep finding the earlier one.
    FNames << Name;
    FValues << Value;
}

qsizetype ReportVariables::IndexOf(const QString &Name) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ReportVariables::Value(const QString &Name) const
{
    const qsizetype at = IndexOf(Name);
    return at >= 0 ? FValues[at] : QString();
}

bool ReportVariables::Contains(const QString &Name) const
{
    return IndexOf(Name) >= 0;
}

ReportVariables &ReportVars()
{
    // Created at the first call and kept until the program ends; every caller gets the same
    // object.
    static ReportVariables variables;
    return variables;
}

void FillOfferReportVars(const OfferReportSources &S)
{
    const CalcSettings &settings = Calc().Environment().Settings();
    const QString offerSign = CurrencySignOrDefault(S.OfferCurrencySign);
    const QString readyDate = ShortDateText(S.ReadyDate);
    // All values are worked out before the shared list is touched, so an exception here leaves the
    // previous variables whole. "RekV" is the first part of the requisites, and "No" is the text
    // number when flag 52 is set, the order's number otherwise. Variables with empty text are
    // still listed, so Contains finds them.
    const std::pair<const char *, QString> variables[] = {
        {"RekV", GetCompanyRequisites(0)},
        {"NoAct", QString()},
        {"ActDate", S.ActDate},
        {"NoNakl", S.NoNakl},
        {"CustTel", S.CustomerTel},
        {"CustAddr", S.CustomerAddr},
        {"CustName", S.ClientName},
        {"MenName", QString()},
        {"LOGO", LogoFile()},
        {"SDATE", S.UpdateText + QStringLiteral(" - ") + S.VersionText},
        {"Zk", QStringLiteral("Все цены приведены в ") + offerSign + QStringLiteral(" с учетом НДС.")},
        {"VC", CurrencySignOrDefault(QString())},
        {"SVALStr", offerSign},
        {"SVALKURS", XMLFloatToText(EvalRateExpression(S.OfferCurrencyRate))},
        {"DSVALStr", CurrencySignOrDefault(S.ExtraCurrencySign)},
        {"DSVALKURS", XMLFloatToText(EvalRateExpression(S.ExtraCurrencyRate))},
        {"ZR1", QString()},
        {"ZR2", QString()},
        {"ZR3", QString()},
        {"NoBill", S.NoBill},
        {"Construct", S.ConstructName},
        {"MenegerName", QString()},
        {"ZReadyD", readyDate},
        // No other date is kept for it: the order's ready date serves.
        {"Ready", readyDate},
        {"R1", QString()},
        {"R2", QString()},
        {"R3", QString()},
        {"NoText", S.NoText},
        {"No", settings.Flag(52) ? S.NoText : S.NoNakl},
        {"FirstDir", S.StartFolder},
        {"PARTNAME", S.BatchName},
    };
    ReportVariables &shared = ReportVars();
    shared.Clear();
    for (const auto &[name, value] : variables)
        shared.Add(QString::fromLatin1(name), value);
}

QString GetCompanyRequisites(int Part)
{
    const CalcEnvironment &environment = Calc().Environment();
    // Later sources win over earlier ones, but only with a text that is not empty; an empty entry
    // leaves the previous choice standing.
    QString text = DefaultRequisites();
    const int installation = environment.Settings().Integer(1);
    // Installation 3 reads "UserRekv3"; zero or a negative number reads plain "UserRekv".
    const QString key =
        QStringLiteral("UserRekv") + (installation > 0 ? QString::number(installation) : QString());
    if (const QString global = RootText(environment.GlobalConfigDoc(), key); !global.isEmpty())
        text = global;
    if (const QString own = RootText(environment.UserConfigDoc(), QStringLiteral("RekV")); !own.isEmpty())
        text = own;
    // Each turn drops one part with its separator. For "A***B***C" and Part 1 the text becomes
    // "B***C", and the cut below leaves "B". A Part beyond the last gives empty text; zero or less
    // gives the first part.
    for (int skipped = 0; skipped < Part; ++skipped) {
        const qsizetype at = text.indexOf(RequisitesSeparator);
        text = at >= 0 ? text.mid(at + RequisitesSeparator.size()) : QString();
    }
    const qsizetype end = text.indexOf(RequisitesSeparator);
    return end >= 0 ? text.left(end) : text;
}

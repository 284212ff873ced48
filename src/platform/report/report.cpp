/*
 * Prepares pages from a template, its script and the data sources held here. PrepareReport fills
 * the script engine, runs the script and hands the whole report to the layout; the new pages join
 * FPrepared at the end. Sources and globals are found by name without regard to case, and they
 * outlive a change of template.
 */
#include "platform/report/report.h"

#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_script.h"
#include "platform/script/script_engine.h"

namespace {

// Declared ahead because the overloads for a band and for a list of bands call each other.
bool UsesPageCount(const std::vector<ReportBand> &bands);

// A plain search of the text: the word in an ordinary caption counts too and costs one more layout
// pass.
bool UsesPageCount(const ReportBand &band)
{
    for (const ReportObject &object : band.Objects)
        if (object.Text.contains(QLatin1String("PageCount"), Qt::CaseInsensitive))
            return true;
    return UsesPageCount(band.Bands);
}

bool UsesPageCount(const std::vector<ReportBand> &bands)
{
    return std::any_of(bands.begin(), bands.end(), [](const ReportBand &band) { return UsesPageCount(band); });
}

// Only a template that prints the page count pays for the second pass that learns it.
bool UsesPageCount(const ReportTemplate &report)
{
    return std::any_of(report.Pages.begin(), report.Pages.end(), [](const ReportPage &page) {
        return std::any_of(page.Bands.begin(), page.Bands.end(), [](const ReportBand &band) { return UsesPageCount(band); });
    });
}

qsizetype IndexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

Report::Report()
    : FEngine(std::make_unique<ScriptEngine>())
{
    AddReportFunctions(*FEngine);
    AddReportClasses(*FEngine);
}

// Defined here, where ScriptEngine is a complete type, as deleting it through unique_ptr requires.
Report::~Report() = default;

void Report::LoadTemplate(const QByteArray &bytes)
{
    SetTemplate(ReadReportTemplate(bytes));
}

void Report::LoadTemplateFile(const QString &fileName)
{
    SetTemplate(LoadReportTemplateFile(fileName));
}

void Report::SetTemplate(ReportTemplate report)
{
    FTemplate = std::move(report);
    FEngine->Clear();
}

QVariant Report::Variable(const QString &name) const
{
    const ReportVariable *variable = FTemplate.FindVariable(name);
    return variable ? variable->Value : QVariant();
}

void Report::AddDataSource(ReportDataSource *source)
{
    // A held source of the same name gives way, so names stay unique; it is only let go, not
    // deleted.
    FSources.removeIf([&](ReportDataSource *held) { return held->UserName().compare(source->UserName(), Qt::CaseInsensitive) == 0; });
    FSources.append(source);
}

ReportDataSource *Report::FindDataSource(const QString &userName) const
{
    for (ReportDataSource *source : FSources)
        if (source->UserName().compare(userName, Qt::CaseInsensitive) == 0)
            return source;
    return nullptr;
}

ReportDataSource &Report::DataSource(const QString &userName) const
{
    ReportDataSource *source = FindDataSource(userName);
    if (!source)
        throw EReportError(QStringLiteral("{Набор данных %s не найден}"), {userName});
    return *source;
}

// The two lists run in step. Setting "Total" and then "TOTAL" keeps one entry, under the first
// spelling, with the new value.
void Report::SetGlobal(const QString &name, const QVariant &value)
{
    const qsizetype index = IndexOfName(FGlobalNames, name);
    if (index >= 0) {
        FGlobalValues[index] = value;
        return;
    }
    FGlobalNames.append(name);
    FGlobalValues.append(value);
}

// No value at all means an unknown name, whereas a null QVariant is a known name's value. What the
// hook wrote is dropped when it returns false.
std::optional<QVariant> Report::UnknownName(const QString &name) const
{
    const qsizetype index = IndexOfName(FGlobalNames, name);
    if (index >= 0)
        return FGlobalValues[index];
    QVariant value;
    if (FOnGetValue && FOnGetValue(name, value))
        return value;
    return std::nullopt;
}

QVariant Report::ScriptVariable(const QString &name) const
{
    return FEngine->Variable(name).ToVariant();
}

void Report::PrepareReport(bool clearPages)
{
    // Runs first, so that the hook can still change the template, variables or sources that are
    // handed over below.
    if (FOnBeginDoc)
        FOnBeginDoc(*this);
    for (const ReportVariable &variable : FTemplate.Variables)
        FEngine->SetVariable(variable.Name, ScriptValue::FromVariant(variable.Value));
    AddReportObject(*FEngine, *this);
    for (ReportDataSource *source : FSources)
        AddDataSourceObject(*FEngine, *source);
    FEngine->SetLines(FTemplate.Script.split(QLatin1Char('\n')));
    if (!FTemplate.Script.trimmed().isEmpty() && !FEngine->Execute()) {
        const EScriptError &error = *FEngine->Error();
        throw EReportError(QStringLiteral("{Ошибка в сценарии отчета, строка %d, столбец %d}: %s"),
                           {QString::number(error.Line()), QString::number(error.Column()), error.Summary()});
    }
    PreparedReport pages = ReportLayout(*this).Run();
    // The count is known only after a full layout: if the first pass makes 3 pages, the second is
    // told 3 and its pages replace the first ones.
    if (UsesPageCount(FTemplate))
        pages = ReportLayout(*this, pages.PageCount()).Run();
    // Cleared this late so that a script or layout that throws does not cost the earlier pages.
    if (clearPages)
        FPrepared.Clear();
    FPrepared.AppendPages(pages);
    if (FOnEndDoc)
        FOnEndDoc(*this);
}

void Report::ReportPrinted()
{
    if (FOnPrintReport)
        FOnPrintReport(*this);
}

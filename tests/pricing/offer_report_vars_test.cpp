// The offer's report variables and the company's requisites.

#include "pricing_test_support.h"

#include "foundation/format_settings.h"
#include "foundation/utils/currency_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "pricing/offer/offer_report_vars.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Starts every test from installation 0 (Integer 1) and from the plain order number (Flag 52 off).
// The report variables are reached through a global function, so the destructor empties them
// before another test can see them.
class OfferReportVars : public PanelTest {
protected:
    OfferReportVars()
    {
        Fixture.Settings().Set(QStringLiteral("Integer"), 1, 0);
        Fixture.Settings().Set(QStringLiteral("Flag"), 52, false);
    }
    ~OfferReportVars() override { ReportVars().Clear(); }

    // NamedItem creates the item when the document lacks it, so a test can write a text without
    // preparing the document.
    void SetRoot(const char *Document, const QString &Name, const QString &Text)
    {
        Fixture.Document(QString::fromLatin1(Document)).Root()->NamedItem(Name)->SetText(Text);
    }
};

TEST_F(OfferReportVars, RequisitesArePartsOfTheUsersTextElseTheInstallationsElseTheProgramsOwn)
{
    // Nothing is configured yet, so this is the program's own text; it has no second part, hence
    // the empty result for part 1.
    const QString own = GetCompanyRequisites(0);
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(GetCompanyRequisites(1), QString());

    Fixture.Settings().Set(QStringLiteral("Integer"), 1, 2);
    SetRoot("GlobalConfigDoc", QStringLiteral("UserRekv"), QStringLiteral("plain"));
    EXPECT_EQ(GetCompanyRequisites(0), own); // installation 2 reads UserRekv2
    SetRoot("GlobalConfigDoc", QStringLiteral("UserRekv2"), QStringLiteral("G***H"));
    EXPECT_EQ(GetCompanyRequisites(1), QStringLiteral("H"));
    // Back at installation 0 the text stored earlier under UserRekv is read, which shows that the
    // name depends on the installation number.
    Fixture.Settings().Set(QStringLiteral("Integer"), 1, 0);
    EXPECT_EQ(GetCompanyRequisites(0), QStringLiteral("plain"));

    // The user's text now wins although the installation's text is still there.
    SetRoot("UserConfigDoc", QStringLiteral("RekV"), QStringLiteral("A***B***C"));
    // Part -1 gives the same as part 0 for this text, and a part past the end gives an empty text
    // rather than an error.
    const std::pair<int, const char *> parts[] = {{-1, "A"}, {0, "A"}, {1, "B"}, {2, "C"}, {3, ""}, {7, ""}};
    for (const auto &[part, expected] : parts)
        EXPECT_EQ(GetCompanyRequisites(part), QString::fromLatin1(expected)) << part;
}

// Only three asterisks in a row separate parts; two stay in the text. A separator at the start or
// end leaves an empty part, so "***B" has an empty part 0 and "B" as part 1.
TEST_F(OfferReportVars, RequisitesWithoutSeparatorsAreOnePart)
{
    const struct {
        const char *Text;
        int Part;
        const char *Expected;
    } cases[] = {
        {"Firm\r\nStreet 1", -1, "Firm\r\nStreet 1"},
        {"Firm\r\nStreet 1", 0, "Firm\r\nStreet 1"},
        {"Firm\r\nStreet 1", 1, ""},
        {"Firm**Street", 0, "Firm**Street"},
        {"Firm**Street", 1, ""},
        {"***B", 0, ""},
        {"***B", 1, "B"},
        {"A***", 1, ""},
    };
    for (const auto &c : cases) {
        SetRoot("UserConfigDoc", QStringLiteral("RekV"), QString::fromLatin1(c.Text));
        EXPECT_EQ(GetCompanyRequisites(c.Part), QString::fromLatin1(c.Expected)) << c.Text << " part " << c.Part;
    }
}

TEST_F(OfferReportVars, TheOffersVariablesReplaceWhatWasThere)
{
    // A leftover variable that the fill has to remove.
    ReportVars().Add(QStringLiteral("Other"), QStringLiteral("x"));
    // The capture reads the index before the next line changes it, and the guard puts it back even
    // when a check ends the test early.
    const auto restore = qScopeGuard([index = CurrencyIndex()] { SetCurrencyIndex(index); });
    SetCurrencyIndex(3);
    Fixture.Settings().Set(QStringLiteral("Flag"), 52, true);
    OfferReportSources sources;
    sources.NoNakl = QStringLiteral("17");
    sources.NoText = QStringLiteral("А-17");
    sources.ClientName = QStringLiteral("Иванов");
    // The rate is given as an expression and is evaluated: 2*20 is expected as "40" below.
    sources.OfferCurrencyRate = QStringLiteral("2*20");
    sources.ExtraCurrencySign = QStringLiteral("$");
    sources.UpdateText = QStringLiteral("12");
    sources.VersionText = QStringLiteral("3.1");
    sources.ReadyDate = QDate(2026, 3, 5);
    // The date format is shared as well, so it is saved and restored like the currency index.
    const auto format = qScopeGuard([saved = ShortDateFormat()] { SetShortDateFormat(saved); });
    SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    FillOfferReportVars(sources);

    const ReportVariables &vars = ReportVars();
    EXPECT_EQ(vars.Names().size(), 31);
    EXPECT_EQ(vars.Names().first(), QStringLiteral("RekV"));
    EXPECT_EQ(vars.Names().last(), QStringLiteral("PARTNAME"));
    EXPECT_FALSE(vars.Contains(QStringLiteral("Other")));
    // Looked up in another letter case than the "RekV" in the list of names, so the lookup ignores
    // case.
    EXPECT_EQ(vars.Value(QStringLiteral("rekv")), GetCompanyRequisites(0));
    EXPECT_EQ(vars.Value(QStringLiteral("CustName")), QStringLiteral("Иванов"));
    EXPECT_EQ(vars.Value(QStringLiteral("SDATE")), QStringLiteral("12 - 3.1"));
    // No offer currency: the main currency's sign.
    EXPECT_EQ(vars.Value(QStringLiteral("Zk")), QStringLiteral("Все цены приведены в руб. с учетом НДС."));
    EXPECT_EQ(vars.Value(QStringLiteral("SVALKURS")), QStringLiteral("40"));
    EXPECT_EQ(vars.Value(QStringLiteral("DSVALStr")), QStringLiteral("$"));
    // Flag 52 is on, so the textual number is used; with the flag off further down, the same
    // variable holds NoNakl, "17".
    EXPECT_EQ(vars.Value(QStringLiteral("No")), QStringLiteral("А-17"));
    // Both dates are the order's ready date, never the zero date.
    EXPECT_EQ(vars.Value(QStringLiteral("ZReadyD")), QStringLiteral("05.03.2026"));
    EXPECT_EQ(vars.Value(QStringLiteral("Ready")), QStringLiteral("05.03.2026"));
    Fixture.Settings().Set(QStringLiteral("Flag"), 52, false);
    // An invalid date must print as nothing. The second fill is visible through vars because that
    // is a reference to the shared variables.
    sources.ReadyDate = QDate();
    FillOfferReportVars(sources);
    EXPECT_EQ(vars.Value(QStringLiteral("No")), QStringLiteral("17"));
    EXPECT_EQ(vars.Value(QStringLiteral("Ready")), QString());
}

TEST_F(OfferReportVars, TheLogoIsFoundWhateverItsLetterCaseBitmapFirst)
{
    // An empty folder of its own keeps any real logo in the working directory out of the test.
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Declared after the folder, so it runs first on exit: the process leaves the directory before
    // the directory is deleted.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const auto logo = [] {
        FillOfferReportVars({});
        return ReportVars().Value(QStringLiteral("LOGO"));
    };
    EXPECT_EQ(logo(), QString());
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. The
    // name is enough here, as no content is expected.
    for (const char *file : {"LOGO.PNG", "Logo.jpg"})
        QFile(QString::fromLatin1(file)).open(QIODevice::WriteOnly);
    // Both files are present, so the JPEG is preferred to the PNG.
    EXPECT_EQ(logo(), QStringLiteral("Logo.jpg"));
    QFile(QStringLiteral("logo.BMP")).open(QIODevice::WriteOnly);
    // The bitmap wins over both others, and the value is spelled "Logo.bmp" although the file is
    // called "logo.BMP".
    EXPECT_EQ(logo(), QStringLiteral("Logo.bmp"));
}

} // namespace

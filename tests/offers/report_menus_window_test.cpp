/*
 * Checks the report menus and commands of the orders window against a recording report host. The
 * fixture adds two reports to the catalogue after the window's base setup, reopens the report list
 * and then installs the host. Tests write a menu list into the settings, ask the window to rebuild
 * its menus and compare the captions or trigger an entry. The last test needs no window and turns
 * a list of reports into mail attachments directly.
 */
#include "offers_window_support.h"
#include "recording_report_host.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_saving.h"
#include "offers/loaded_offers.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/dataset/data_set.h"

#include <QAction>
#include <QMenu>

namespace {

// The items of a menu: captions, "-" for separators.
QStringList Items(QMenu *Menu)
{
    // Gives the menu as plain text, so that two states can be compared with one check that also
    // covers order and separators.
    QStringList items;
    for (QAction *item : Menu->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return items;
}

} // namespace

// The report menus of the orders window, built from the settings with the
// report host installed; report 31 is kept for a group the user is not in.
class ReportMenusWindowTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        Exec(Catalogue, QStringLiteral("insert into reports (id, name, group_ids) values (31, 'r31.fr3', '999')"));
        Exec(Catalogue, QStringLiteral("insert into reports (id, name, group_ids) values (32, 'r32.fr3', '')"));
        // The report set was opened by the base setup, before these rows existed, and has to be
        // read again.
        dm->ReopenDS(*dm->Reports);
        SetOffersReport(&report);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so it is taken out before the window is closed
        // down and could still reach it.
        SetOffersReport(nullptr);
        OffersWindowTest::TearDown();
    }
    // Returns a reference into the settings values: assigning to it changes the setting, but the
    // menus follow only after UpdateUsermenus.
    QString &Slot(int i) { return dm->Values().Value<QString>(SettingTable::Catalogue, 10090 + i); }

    RecordingReportHost report;
};

TEST_F(ReportMenusWindowTest, SlotListsBuildTheirEntriesAtTheirPlaces)
{
    // Taken before any list is set, this is the base to which the expected entries are added.
    const QStringList fixed = Items(Window().S[0]);
    // A negative number names a report by its absolute value and a lone dash makes a separator.
    // The plain 12 adds no entry in this place, so four items give only two menu entries.
    Slot(3) = QStringLiteral("-5,-,12,-31");
    Slot(1) = QStringLiteral("-32");
    Window().UpdateUsermenus();

    // slot 3 goes into S1 from position 3 on; report 31 is not the user's
    QStringList expected = fixed;
    expected.insert(3, QStringLiteral("Report 5"));
    expected.insert(4, QStringLiteral("-"));
    EXPECT_EQ(Items(Window().S[0]), expected);
    EXPECT_EQ(Items(Window().S[2]).last(), QStringLiteral("Report 32"));
    EXPECT_TRUE(report.Calls.contains(QStringLiteral("update 26")));

    // a rebuild replaces exactly the items of the last one
    Slot(3) = QStringLiteral("-7");
    Window().UpdateUsermenus();
    expected = fixed;
    expected.insert(3, QStringLiteral("Report 7"));
    EXPECT_EQ(Items(Window().S[0]), expected);

    report.Calls.clear();
    // Position 3 holds the rebuilt entry, Report 7.
    Window().S[0]->actions().at(3)->trigger();
    // The current report is 7 while the report runs and is back at -1 afterwards.
    EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("report 7 1 current 7")}));
    EXPECT_EQ(report.Current, -1);
}

TEST_F(ReportMenusWindowTest, ReportCommandsNeedTheReportHost)
{
    // the window was made before the host was installed
    for (QAction *action : {Window().ReportA[4], Window().MakePriceXYA, Window().OfA[0], Window().StandartReport_26})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(Window().OffersNoToClipboardA->isEnabled());
    // Rebuilding the menus also brings the report commands in line with the installed host.
    Window().UpdateUsermenus();
    EXPECT_TRUE(Window().ReportA[4]->isEnabled());
    EXPECT_FALSE(Window().SpecA1->isEnabled());
    EXPECT_FALSE(Window().SpecA1->isVisible());
    // Ctrl+M belongs to the mail command alone
    EXPECT_TRUE(Window().GmapPathA->shortcut().isEmpty());
    EXPECT_EQ(Window().SendMAPIA->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(Window().StandartReport_26->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
}

TEST_F(ReportMenusWindowTest, LoadedOrdersAreSelectedAndGetTheReportAfterLoading)
{
    TXMLItem *loaded = LoadedOffersDoc().Root();
    // The document of loaded orders is global, so the test empties it before use and again at the
    // end.
    LoadedOffersDoc().Clear();
    loaded->New()->NamedItem(QStringLiteral("ID"))->SetAsInteger(1);
    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("ReportAfterLoad"))->SetAsInteger(9);
    Window().SelectLoadedOffers();
    // Unlike a menu entry, this path runs the report without making it the current one, hence
    // "current -1".
    EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("report 9 1 current -1")}));

    report.Calls.clear();
    // Zero switches the report after loading off.
    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("ReportAfterLoad"))->SetAsInteger(0);
    Window().SelectLoadedOffers();
    EXPECT_TRUE(report.Calls.isEmpty());
    LoadedOffersDoc().Clear();
}

TEST(ReportAttachmentsTest, EachReportWithPagesAndANameBecomesAPdf)
{
    RecordingReportHost host;
    host.ReportPages = {{5, QByteArrayLiteral("p5")}, {12, QByteArrayLiteral("p12")}, {13, QByteArrayLiteral("p13")}};
    // Report 13 has pages, so only the exception can keep it out of the result.
    host.FailingReport = 13;
    int files = 0;
    const QList<MailAttachment> attachments =
        ReportAttachments(host, {5, 12, 13, 14}, QStringLiteral("15_A"), [&files] {
            // Hands out numbered paths, which ties each attachment to the call that asked for its
            // file.
            return QStringLiteral("/tmp/f%1").arg(++files);
        });
    ASSERT_EQ(attachments.size(), 2);
    // The shown name is the given prefix, an underscore, the caption set by the host and the
    // extension.
    EXPECT_EQ(attachments[0].FileName, QStringLiteral("15_A_Report 5.pdf"));
    EXPECT_EQ(attachments[0].RealFileName, QStringLiteral("/tmp/f1"));
    EXPECT_EQ(attachments[1].FileName, QStringLiteral("15_A_Report 12.pdf"));
    // a failing report and one without pages add nothing
    EXPECT_TRUE(host.Calls.contains(QStringLiteral("pages 14")));
    EXPECT_FALSE(host.Calls.contains(QStringLiteral("pdf /tmp/f3")));
}

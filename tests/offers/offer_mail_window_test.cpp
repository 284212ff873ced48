// Mailing selected orders from the orders window: one letter per client
// with its own orders, or one for all; the chosen attachments named by the
// order numbers; every temporary file gone afterwards, also when the mail
// program cannot be started.

#include "offers_window_support.h"
#include "recording_report_host.h"

#include "common/widget_support.h"
#include "data/settings/settings_values.h"
#include "foundation/mail/mapi_mail.h"
#include "offers/ui/send_email_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/db_grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// One handed-over letter: its address, subject, body and the names of its
// attachments as the recipient sees them.
struct Letter {
    QString To;
    QString Subject;
    QString Body;
    QStringList Attachments;
};

class OfferMailWindowTest : public OffersWindowTest {
protected:
    // Order 2 is moved to client 17, whose address is set here, so the three selected orders cover
    // both a client with an address and one without. The rows are changed before Refresh(), or the
    // clients list would still hold the old address.
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        Exec(Orders, QStringLiteral("update clients set email = 'ivanov@example.org' where id = 17"));
        Exec(Orders, QStringLiteral("update offers set clientid = 17 where id = 2"));
        dm->Config.Values().Value<bool>(SettingTable::Catalogue, 52) = true; // text numbers
        dm->UpdateUserNP();
        dm->Clients->Refresh();
        Window().PageControl1->setCurrentWidget(Window().OTab);
        // A selection left in the grid is dropped first, so exactly three orders are mailed.
        // GetBookmark() answers for the current row, so each Locate() has to come before it.
        Window().cxGridOffers->ClearSelectedRows();
        for (const int id : {1, 2, 4}) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            Window().cxGridOffers->SelectBookmark(dm->offers->GetBookmark(), true);
        }
        host.ReportPages = {{5, QByteArray("five")}, {12, QByteArray("twelve")}};
        SetOffersReport(&host);
        Window().UpdateUsermenus();
        // the window's temporary files land where the test can count them
        FTempBefore = qgetenv("TMPDIR");
        // TMPDIR belongs to the whole process, so the earlier value is kept for TearDown() to put
        // back.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        const QString script = programFolder.filePath(QStringLiteral("mail-program"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // each letter: its arguments NUL-separated, closed by a line "--end"
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '%1'\n"
                                  "printf -- '--end\\0' >> '%1'\n")
                       .arg(programFolder.filePath(QStringLiteral("letters")))
                       .toUtf8());
        file.close();
        // Without the execute bit the script could not be started as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        FMailBefore = SetMailCommand(script);
    }
    // The mail command and the report host outlive a single test, so both are undone here; the
    // host is a member and its pointer must not stay registered after the fixture is gone.
    void TearDown() override
    {
        SetMailCommand(FMailBefore);
        qputenv("TMPDIR", FTempBefore);
        SetOffersReport(nullptr);
        OffersWindowTest::TearDown();
    }

    // Sends the selected orders with the dialog's choices.
    void Send(QRadioButton *TSendEMailF::*Attach, QRadioButton *TSendEMailF::*Group, const QString &Reports)
    {
        // The answer to the dialog is registered before the action is triggered, since a modal
        // dialog holds its caller until it is closed.
        WhenModal([=](QWidget *modal) {
            auto *dialog = qobject_cast<TSendEMailF *>(modal);
            ASSERT_NE(dialog, nullptr);
            (dialog->*Attach)->setChecked(true);
            (dialog->*Group)->setChecked(true);
            dialog->ReportsNo->setText(Reports);
            dialog->BitBtnOk->click();
        });
        Window().SendMAPIA->trigger();
    }
    QList<Letter> Letters() const
    {
        QFile file(programFolder.filePath(QStringLiteral("letters")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<Letter> letters;
        Letter letter;
        // The NUL after the last "--end" leaves an empty last element, which matches none of the
        // branches below.
        const QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        for (int i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            if (argument == QLatin1String("--end")) {
                // Sorted, so the tests do not depend on the order in which the files were
                // attached.
                letter.Attachments.sort();
                letters << letter;
                letter = {};
            } else if (argument == QLatin1String("--to")) {
                // Stepping over the value here keeps a value that looks like an option from being
                // read as one; value() gives an empty string past the end.
                letter.To = arguments.value(++i);
            } else if (argument == QLatin1String("--subject")) {
                letter.Subject = arguments.value(++i);
            } else if (argument == QLatin1String("--body")) {
                letter.Body = arguments.value(++i);
            } else if (argument == QLatin1String("--attach")) {
                letter.Attachments << QFileInfo(arguments.value(++i)).fileName();
            }
        }
        return letters;
    }
    // The window's temporary files still there.
    QStringList TemporaryFiles() const
    {
        return QDir(temporary.path()).entryList({QStringLiteral("tmp*")}, QDir::Files);
    }

    RecordingReportHost host;
    // Two folders, so the script and its "letters" file do not mix with the temporary files being
    // counted.
    QTemporaryDir temporary;
    QTemporaryDir programFolder;

private:
    QByteArray FTempBefore;
    QString FMailBefore;
};

const QString Rule(43, u'-');

} // namespace

TEST_F(OfferMailWindowTest, EachClientGetsALetterWithItsOwnOrdersAndTheChosenAttachments)
{
    Send(&TSendEMailF::PP3, &TSendEMailF::GP2, QStringLiteral("5, 12"));
    const QList<Letter> letters = Letters();
    ASSERT_EQ(letters.size(), 2);
    // The order of the letters is left open: the one without an address is taken as the second
    // client's. If both had one, the check for an empty address below would fail.
    const Letter &ivanov = letters.at(0).To.isEmpty() ? letters.at(1) : letters.at(0);
    const Letter &obrien = letters.at(0).To.isEmpty() ? letters.at(0) : letters.at(1);
    EXPECT_EQ(ivanov.To, QStringLiteral("ivanov@example.org"));
    EXPECT_EQ(ivanov.Subject, QStringLiteral("N1, A-7"));
    EXPECT_TRUE(ivanov.Body.startsWith(Rule)) << ivanov.Body.toStdString();
    EXPECT_TRUE(ivanov.Body.contains(QStringLiteral("N1")) && ivanov.Body.contains(QStringLiteral("A-7")));
    QStringList expected;
    // Two orders with four files each, eight names in all: the order itself as .bxo and .pdf, and
    // one PDF for each of the reports 5 and 12.
    for (const char *no : {"N1", "A-7"})
        for (const char *suffix : {".bxo", ".pdf", "_Report 5.pdf", "_Report 12.pdf"})
            expected << QLatin1String(no) + QLatin1String(suffix);
    expected.sort();
    EXPECT_EQ(ivanov.Attachments, expected);
    // a client without an address: the letter goes to nobody yet
    EXPECT_TRUE(obrien.To.isEmpty());
    EXPECT_EQ(obrien.Subject, QStringLiteral("ID_4"));
    // One order: its .bxo, its .pdf and the two reports.
    EXPECT_EQ(obrien.Attachments.size(), 4);
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u' ').toStdString();
}

TEST_F(OfferMailWindowTest, OneLetterForAllWithOnlyTheOffersAndNoTemporaryFileLeftWhenTheProgramIsMissing)
{
    Send(&TSendEMailF::PP2, &TSendEMailF::GP1, QString());
    const QList<Letter> letters = Letters();
    ASSERT_EQ(letters.size(), 1);
    EXPECT_EQ(letters.at(0).To, QStringLiteral("ivanov@example.org"));
    // Three orders share one letter, one PDF each and no .bxo or report, and it goes to the only
    // address found among their clients.
    EXPECT_EQ(letters.at(0).Attachments,
              (QStringList{QStringLiteral("A-7.pdf"), QStringLiteral("ID_4.pdf"), QStringLiteral("N1.pdf")}));
    EXPECT_TRUE(TemporaryFiles().isEmpty());

    // The letter sent above stays in the script's file, so this part judges the failure by the
    // single message and the empty folder, not by Letters().
    SetMailCommand(programFolder.filePath(QStringLiteral("no-such-program")));
    messages.clear();
    Send(&TSendEMailF::PP3, &TSendEMailF::GP1, QStringLiteral("5"));
    EXPECT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u' ').toStdString();
}

/*
 * Checks how MailExport turns a prepared report into letters with PDF attachments. The fixture
 * gives it default texts and a RecordingSender in place of the real hand-over; the export calls
 * the sender once per letter, and the sender copies the fields and the PDF bytes during that call.
 * Afterwards the tests compare the copies and check that the files and their folders are gone.
 * Markers, when set, split the pages by address.
 */
#include "foundation/mail/report_mail_export.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_measure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct SentLetter {
    QString To;
    QString Subject;
    QString Body;
    QString Attachment; // the name the recipient sees
    QByteArray Pdf;
};

// Keeps what each letter held, the PDF read while it still exists.
class RecordingSender {
public:
    int operator()(TECXMLParser &mail)
    {
        TXMLItem *root = mail.Root();
        TXMLItem *attachment = root->NamedItem(QStringLiteral("attachments"))->SubItems(0);
        const QString file = attachment->NamedItem(QStringLiteral("RealFileName"))->Text();
        // Noted before the file is opened, so the later removal check covers this path even if
        // reading fails.
        Files.append(file);
        QFile pdf(file);
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly)) << file.toStdString();
        Letters.append({root->NamedItem(QStringLiteral("to"))->Text(), root->NamedItem(QStringLiteral("subject"))->Text(),
                        root->NamedItem(QStringLiteral("body"))->Text(),
                        attachment->NamedItem(QStringLiteral("FileName"))->Text(), pdf.readAll()});
        // Zero means the letter was handed over; a test sets another value to play a failure.
        return Code;
    }

    QList<SentLetter> Letters;
    QStringList Files;
    int Code = 0;
};

int PageCount(const QByteArray &pdf)
{
    // The character after "/Page" must not be "s", which leaves out the "/Pages" node of the page
    // tree: one "/Pages" and three "/Page" objects count as 3.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    int count = 0;
    // Latin-1 turns each byte into one character, so binary parts of the PDF do not disturb the
    // search.
    for (auto matches = page.globalMatch(QString::fromLatin1(pdf)); matches.hasNext(); matches.next())
        ++count;
    return count;
}

PreparedReport ThreePages()
{
    PreparedReport report;
    for (int p = 1; p <= 3; ++p) {
        PreparedPage page;
        page.Size = QSizeF(210, 297) * UnitsPerMillimetre;
        PreparedObject memo;
        memo.Rect = QRectF(20, 20, 300, 30);
        memo.Text = QStringLiteral("Страница %1").arg(p);
        memo.Style = report.Style(PreparedStyle());
        page.Objects.append(memo);
        report.AddPage(page);
    }
    return report;
}

// The address names the group and each call adds an ITEM to it, so two calls with one address
// describe two pages of the same letter. Page numbers start at 0.
void AddMarker(TECXMLParser &markers, const QString &address, int page, const QString &subject, const QString &file)
{
    TXMLItem *marker = markers.Root()->NamedItem(address)->New(QStringLiteral("ITEM"));
    marker->NamedItem(QStringLiteral("NO"))->SetAsInteger(page);
    marker->NamedItem(QStringLiteral("E_SUB"))->SetText(subject);
    marker->NamedItem(QStringLiteral("E_TEXT"))->SetText(QStringLiteral("Текст для ") + address);
    marker->NamedItem(QStringLiteral("E_FILE"))->SetText(file);
}

class MailExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        mail.SetShowDialog(false);
        mail.SetSubject(QStringLiteral("12_5"));
        mail.SetMessage(QStringLiteral("12/5\nООО «Окна»"));
        mail.SetAddress(QStringLiteral("client@example.com"));
        // Passed by reference so that the calls reach this fixture's recorder, where the tests
        // read Letters and change Code after SetUp.
        mail.SetSender(std::ref(sender));
    }

    void ExpectFilesRemoved() const
    {
        for (const QString &file : sender.Files) {
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
            // The folder that held the PDF has to go too, not just the PDF.
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << file.toStdString();
        }
    }

    PreparedReport pages = ThreePages();
    // Declared before mail, so it is destroyed after the export that refers to it.
    RecordingSender sender;
    MailExport mail;
};

TEST_F(MailExportTest, WithoutGroupsTheWholeReportGoesAsOneLetter)
{
    ASSERT_TRUE(mail.Export(pages, QStringLiteral("Счёт")));
    ASSERT_EQ(sender.Letters.size(), 1);
    const SentLetter &letter = sender.Letters.first();
    EXPECT_EQ(letter.To, QStringLiteral("client@example.com"));
    EXPECT_EQ(letter.Subject, QStringLiteral("12_5"));
    EXPECT_EQ(letter.Body, QStringLiteral("12/5\nООО «Окна»"));
    // The title given to Export does not name the attachment; without markers it is "report.pdf".
    EXPECT_EQ(letter.Attachment, QStringLiteral("report.pdf"));
    EXPECT_EQ(PageCount(letter.Pdf), 3);
    ExpectFilesRemoved();
}

TEST_F(MailExportTest, EachAddressGroupGetsALetterWithItsPages)
{
    TECXMLParser markers;
    // The folder part of a Windows path is dropped and the missing extension added: "C:\docs\счёт"
    // becomes "счёт.pdf".
    AddMarker(markers, QStringLiteral("a@example.com"), 0, QStringLiteral("Счёт 1"), QStringLiteral("C:\\docs\\счёт"));
    AddMarker(markers, QStringLiteral("b@example.com"), 1, QString(), QStringLiteral("акт.pdf"));
    // The second marker of this address names no file, and the letter keeps "акт.pdf" from the
    // first one, without a doubled extension.
    AddMarker(markers, QStringLiteral("b@example.com"), 2, QString(), QString());
    // The report has pages 0 to 2, so page 7 leaves this address without pages and it gets no
    // letter, even though it has a subject.
    AddMarker(markers, QStringLiteral("c@example.com"), 7, QStringLiteral("нет такой страницы"), QString());
    mail.SetMailMarkers(&markers);
    ASSERT_TRUE(mail.Export(pages));
    ASSERT_EQ(sender.Letters.size(), 2);
    const SentLetter &first = sender.Letters[0];
    EXPECT_EQ(first.To, QStringLiteral("a@example.com"));
    EXPECT_EQ(first.Subject, QStringLiteral("Счёт 1"));
    EXPECT_EQ(first.Body, QStringLiteral("Текст для a@example.com"));
    EXPECT_EQ(first.Attachment, QStringLiteral("счёт.pdf"));
    EXPECT_EQ(PageCount(first.Pdf), 1);
    const SentLetter &second = sender.Letters[1];
    EXPECT_EQ(second.To, QStringLiteral("b@example.com"));
    EXPECT_EQ(second.Subject, QStringLiteral("12_5")); // no subject of its own
    EXPECT_EQ(second.Attachment, QStringLiteral("акт.pdf"));
    EXPECT_EQ(PageCount(second.Pdf), 2);
    ExpectFilesRemoved();
}

TEST_F(MailExportTest, AFailedHandOverStopsTheLettersAndStillRemovesTheFiles)
{
    TECXMLParser markers;
    AddMarker(markers, QStringLiteral("a@example.com"), 0, QString(), QString());
    AddMarker(markers, QStringLiteral("b@example.com"), 1, QString(), QString());
    mail.SetMailMarkers(&markers);
    // The first letter is refused, so the one for the second address must not be attempted.
    sender.Code = 3;
    mail.Export(pages);
    EXPECT_EQ(sender.Letters.size(), 1);
    ExpectFilesRemoved();

    sender.Code = 0;
    sender.Letters.clear();
    // Records first and throws afterwards, so Files already knows the path when the exception
    // leaves Export. Files is not cleared between the two runs; the last check covers both.
    mail.SetSender([&](TECXMLParser &letter) -> int {
        sender(letter);
        throw EFileError(QStringLiteral("{Не удалось скопировать файл %s в %s}\n%s"), {QString(), QString(), QString()});
    });
    EXPECT_THROW(mail.Export(pages), EFileError);
    ExpectFilesRemoved();
}

} // namespace

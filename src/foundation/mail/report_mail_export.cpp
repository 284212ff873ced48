/*
 * Turns a prepared report into letters with PDF attachments and passes them on one at a time.
 * Write first plans the letters from the markers, then for each one copies its pages into a report
 * of their own, exports that as PDF into a temporary folder and gives the sender a document
 * describing the letter. The first non-zero result code ends the run. When a stream is set, the
 * base class takes over instead and no letters are planned.
 */
#include "foundation/mail/report_mail_export.h"

#include "foundation/mail/mapi_mail.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/report/export_pdf.h"
#include "platform/report/prepared_report.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Looks the child up by index first, so a missing one reads as empty text, which Letters takes as
// "not given".
QString SubText(TXMLItem &item, const QString &name)
{
    const int index = item.IndexOfName(name);
    return index < 0 ? QString() : item.SubItems(index)->Text();
}

} // namespace

MailExport::MailExport()
    : FSender(SendMapiMail)
{
}

// Plans one letter per marker group, in document order. Texts start from the exporter's own
// settings, and a group's markers may override them.
QList<MailExport::Letter> MailExport::Letters(int pageCount) const
{
    QList<Letter> letters;
    TXMLItem *root = FMarkers ? FMarkers->Root() : nullptr;
    for (int g = 0; root && g < root->Count(); ++g) {
        TXMLItem &group = *root->SubItems(g);
        Letter letter{group.Name(), FSubject, FMessage, FileName(), {}};
        for (int i = 0; i < group.Count(); ++i) {
            TXMLItem &marker = *group.SubItems(i);
            const int page = SubText(marker, QStringLiteral("NO")).toInt();
            // Page indexes count from 0, so a 3-page report accepts 0 to 2. Others are dropped,
            // and a page named twice in a group is sent once.
            if (page >= 0 && page < pageCount && !letter.Pages.contains(page))
                letter.Pages.append(page);
            for (auto [field, value] : {std::pair{"E_SUB", &letter.Subject}, {"E_TEXT", &letter.Message},
                                        {"E_FILE", &letter.Attachment}}) {
                const QString text = SubText(marker, QString::fromLatin1(field));
                // Empty text never overrides, and among several markers the last non-empty one
                // wins. This holds even for a marker whose page was dropped.
                if (!text.isEmpty())
                    *value = text;
            }
        }
        if (!letter.Pages.isEmpty())
            letters.append(letter);
    }
    // Also reached when groups exist but none of them names a page of this report. An empty report
    // yields no letters at all.
    if (letters.isEmpty() && pageCount > 0) {
        Letter whole{FAddress, FSubject, FMessage, FileName(), {}};
        for (int page = 0; page < pageCount; ++page)
            whole.Pages.append(page);
        letters.append(whole);
    }
    return letters;
}

// Only the name part counts, and the letter's file is always a PDF.
QString MailExport::AttachmentName(const QString &name) const
{
    // Backslashes become slashes first, because QFileInfo splits only at slashes here:
    // "C:\out\bill" gives "bill", and then "bill.pdf".
    QString shown = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (shown.isEmpty())
        shown = QStringLiteral("report");
    if (!shown.endsWith(Extension(), Qt::CaseInsensitive))
        shown += Extension();
    return shown;
}

void MailExport::Write(const PreparedReport &pages, const QString &title)
{
    if (Stream()) {
        ReportExportFilter::Write(pages, title);
        return;
    }
    const QList<Letter> letters = Letters(pages.PageCount());
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brelmox-mail-export-XXXXXX"));
    if (!folder.isValid())
        throw EFileError(QStringLiteral("{Не удалось создать временную папку}\n%s"), {folder.errorString()});
    for (int n = 0; n < letters.size(); ++n) {
        const Letter &letter = letters[n];
        // A folder a letter, so two letters may attach files of one name.
        const QString letterFolder = folder.filePath(QString::number(n));
        QDir().mkpath(letterFolder);
        const QString file = QDir(letterFolder).filePath(AttachmentName(letter.Attachment));
        // The PDF must be complete on disk before the letter is handed over, since the document
        // carries only its path.
        PreparedReport letterPages;
        letterPages.CopyPages(pages, letter.Pages);
        PdfExportFilter pdf;
        pdf.SetShowDialog(false);
        pdf.SetShowProgress(false);
        pdf.SetFileName(file);
        pdf.Export(letterPages, title);

        TECXMLParser mail;
        FillLetter(mail, letter.Address, letter.Subject, letter.Message, file, QFileInfo(file).fileName());
        // The mail program has reported a failure to the user already; the
        // letters after it would fail alike.
        if (FSender(mail) != 0)
            return;
        // Counts letters, not pages, and only after a successful hand-over: with three letters it
        // reports 1, 2 and 3 of 3.
        Progress(n + 1, int(letters.size()));
    }
}

// Into a stream the whole report goes as one PDF.
void MailExport::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title)
{
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetStream(&device);
    pdf.Export(pages, title);
}

/*
 * Builds what leaves with saved or mailed orders: file names, letter groups, subject and body
 * texts, and PDF attachments. SavedOfferFiles counts through one save and passes each order to
 * SavedOfferFileName, then makes the result unique. Letters hold positions in the mailing's list,
 * so LetterSubject and LetterBody must get the same unchanged list that GroupOfferLetters grouped.
 * ReportAttachments drives the report host one report at a time.
 */
#include "offers/exchange/offer_saving.h"

#include "foundation/utils/file_helpers.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/errors.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString Rule(43, u'-');

QString NumberOrID(QString No, int ID)
{
    return No.isEmpty() ? QStringLiteral("ID_") + QString::number(ID) : No;
}

// Every character a file name may not hold becomes "_": an order number or
// a report name must neither leave the folder nor fail on another system.
QString FileNamePart(QString Text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : Text)
        if (c.unicode() < 0x20 || c == QChar(0x7F) || forbidden.contains(c))
            c = u'_';
    return Text;
}

} // namespace

QString SavedOfferFileName(const QString &ChosenFile, const QString &Placeholder, int Index, int Count, const QString &No,
                           int ID)
{
    const QFileInfo chosen(ChosenFile);
    const QString folder = chosen.path() + u'/';
    const QString extension = chosen.suffix().isEmpty() ? QString() : u'.' + chosen.suffix();
    // Only the last dot splits off the extension: "offer.v2.xml" gives the base "offer.v2" and the
    // extension ".xml".
    const QString base = chosen.completeBaseName();
    if (base.compare(Placeholder, Qt::CaseInsensitive) == 0)
        return folder + NumberOrID(FileNamePart(No), ID) + extension;
    // The index is padded to at least four digits and never cut: "offer.xml" with Index 2 of 3
    // becomes "offer-0002.xml", while Index 12345 gives "-12345".
    const QString suffix = Count == 1 ? QString() : QStringLiteral("-%1").arg(Index, 4, 10, QLatin1Char('0'));
    return folder + base + suffix + extension;
}

SavedOfferFiles::SavedOfferFiles(const QString &ChosenFile, const QString &Placeholder, int Count)
    : FChosen(ChosenFile), FPlaceholder(Placeholder), FCount(Count)
{
}

QString SavedOfferFiles::Next(const QString &No, int ID)
{
    // FIndex goes up before use, so the first order gets 1. Names are compared in lower case:
    // order "A/1" gives "A_1", and a later "a_1" counts as taken.
    const QString file =
        FreeFileName(SavedOfferFileName(FChosen, FPlaceholder, ++FIndex, FCount, No, ID),
                     [this](const QString &Name) { return FUsed.contains(Name.toLower()); });
    FUsed.insert(file.toLower());
    return file;
}

QString OfferAttachmentName(const QString &No, int ID)
{
    return NumberOrID(FileNamePart(No), ID);
}

QList<OfferLetter> GroupOfferLetters(const QList<MailedOrder> &Orders, bool OneLetter)
{
    QList<OfferLetter> letters;
    for (int i = 0; i < Orders.size(); ++i) {
        // With OneLetter the first letter matches every order. Otherwise clients 5, 7, 5 give
        // client 5 the positions 0 and 2, and client 7 the position 1.
        auto letter = std::find_if(letters.begin(), letters.end(),
                                   [&](const OfferLetter &L) { return OneLetter || L.ClientID == Orders[i].ClientID; });
        if (letter == letters.end()) {
            letters.append(OfferLetter{Orders[i].ClientID, {}});
            // append may move the list's storage, so the iterator is taken anew.
            letter = letters.end() - 1;
        }
        letter->Orders.append(i);
    }
    return letters;
}

QString LetterSubject(const QList<MailedOrder> &Orders, const OfferLetter &Letter)
{
    QStringList numbers;
    for (const int i : Letter.Orders)
        numbers << Orders[i].No;
    return numbers.join(QStringLiteral(", "));
}

QString LetterBody(const QList<MailedOrder> &Orders, const OfferLetter &Letter)
{
    QStringList lines{Rule};
    for (const int i : Letter.Orders)
        lines << Orders[i].Lines << Rule;
    return lines.join(QStringLiteral("\r\n"));
}

QList<MailAttachment> ReportAttachments(OffersReportHost &Host, const QList<int> &Reports, const QString &Stem,
                                        const std::function<QString()> &NewFile)
{
    QList<MailAttachment> attachments;
    for (const int report : Reports) {
        try {
            // the report's name is the caption its template gives an action
            QAction named;
            // The action is a throwaway that only receives the caption; it is never shown here.
            Host.UpdateActionByReport(&named, report);
            const QString name = named.text();
            const QByteArray pages = Host.PrepareReportPages(report);
            if (pages.isEmpty() || name.isEmpty())
                continue;
            // A file is asked for only once there are pages and a name, so a skipped report uses
            // up none.
            const QString file = NewFile();
            Host.ExportPdf(pages, file);
            attachments.append({Stem + u'_' + FileNamePart(name) + QStringLiteral(".pdf"), file});
        } catch (const Exception &) {
            // one report that fails leaves the letter to the others
        }
    }
    return attachments;
}

#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Names and letters of orders leaving the installation as files and mail.

// The file the Index-th (from 1) of Count saved orders goes to. ChosenFile
// is the save dialog's path: with several orders its base name gains
// "-0001", "-0002" and so on; when its base name is the Placeholder (case
// aside) each order is saved under its number (every character a file name
// may not hold as "_"), or "ID_" and its ID when it has none.
QString SavedOfferFileName(const QString &ChosenFile, const QString &Placeholder, int Index, int Count, const QString &No,
                           int ID);

// The files of one save, order after order, named as above; a name this
// save gave already (case aside) gains " (2)", " (3)" and so on, so two
// orders of one number never share a file.
class SavedOfferFiles {
public:
    SavedOfferFiles(const QString &ChosenFile, const QString &Placeholder, int Count);
    QString Next(const QString &No, int ID);

private:
    QString FChosen;
    QString FPlaceholder;
    int FCount = 0;
    int FIndex = 0;
    QSet<QString> FUsed;
};

// The name a receiver sees for an order's attachment, without extension:
// its number with every character a file name may not hold as "_", or "ID_"
// and its ID.
QString OfferAttachmentName(const QString &No, int ID);

// One order of a mailing: its number, client and description lines.
struct MailedOrder {
    QString No;
    int ClientID = 0;
    QStringList Lines;
};

// The orders of one letter, by their positions in the mailing.
struct OfferLetter {
    int ClientID = 0;
    QList<int> Orders;
};

// One letter per client in the order the clients first appear, each with
// that client's orders; OneLetter: a single letter with every order,
// addressed to the first order's client.
QList<OfferLetter> GroupOfferLetters(const QList<MailedOrder> &Orders, bool OneLetter);

// The order numbers joined by ", ".
QString LetterSubject(const QList<MailedOrder> &Orders, const OfferLetter &Letter);
// A line of hyphens, then each order's lines followed by a line of hyphens,
// separated by CRLF.
QString LetterBody(const QList<MailedOrder> &Orders, const OfferLetter &Letter);

class OffersReportHost;

// A file attached to a letter: the name the receiver sees and the file.
struct MailAttachment {
    QString FileName;
    QString RealFileName;
};

// The reports Reports of the current order as PDF attachments named
// "<Stem>_<report name>.pdf", each written to a file NewFile gives. A report
// that fails, prepares no page or has no name adds nothing and the next one
// follows.
QList<MailAttachment> ReportAttachments(OffersReportHost &Host, const QList<int> &Reports, const QString &Stem,
                                        const std::function<QString()> &NewFile);

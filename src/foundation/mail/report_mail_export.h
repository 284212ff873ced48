#pragma once

#include "platform/report/export_filter.h"

#include <functional>

class TECXMLParser;

// Mails a report as PDF through the user's mail program. The mail markers
// group pages by address: each group becomes one letter with its own pages;
// without groups the whole report goes as one letter to Address. The PDFs
// are written to a temporary folder that is removed once the letters are
// handed over, also after a failure.
class MailExport : public ReportExportFilter {
public:
    // Hands one letter over (SendMapiMail's document) and returns its result code.
    using Sender = std::function<int(TECXMLParser &mail)>;

    MailExport();

    QString Name() const override { return QStringLiteral("Mail"); }
    QString Extension() const override { return QStringLiteral(".pdf"); }

    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &address) { FAddress = address; }
    const QString &Subject() const { return FSubject; }
    void SetSubject(const QString &subject) { FSubject = subject; }
    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message) { FMessage = message; }

    // The page groups: under the root one item per address, named by it,
    // whose items each hold a page's index in "NO" and may give the
    // letter's subject "E_SUB", text "E_TEXT" and attachment name "E_FILE".
    // The document stays the caller's; null sends the whole report.
    void SetMailMarkers(TECXMLParser *markers) { FMarkers = markers; }
    void SetSender(Sender sender) { FSender = std::move(sender); }

protected:
    void Write(const PreparedReport &pages, const QString &title) override;
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;

private:
    struct Letter {
        QString Address;
        QString Subject;
        QString Message;
        QString Attachment; // the name the recipient sees
        QList<int> Pages;
    };

    QList<Letter> Letters(int pageCount) const;
    QString AttachmentName(const QString &name) const;

    QString FAddress;
    QString FSubject;
    QString FMessage;
    TECXMLParser *FMarkers = nullptr;
    Sender FSender;
};

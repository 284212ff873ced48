#pragma once

#include "data/settings/proxy_settings.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QThread>

class TBRSRV;
class TECXMLParser;

// The information request: once per desktop session posts the installation's
// description to the maker's information service and copies the answer into
// InfoReplyDoc. The values it sends are read on the main thread before it
// starts; errors end it silently.
class TKorvaleInfo : public QThread {
public:
    TKorvaleInfo(QByteArray Request, const ProxyParams &Proxy, QString Service, TECXMLParser *InfoReplyDoc);

    // The request document's text: root "BrelmoxRequest", "Action" and
    // "BrelmoxData" filled by FillInstallInfoXML.
    static QByteArray BuildRequest(TBRSRV &Module);
    // The marker whose existence means that this desktop session already
    // sent its request (in the user's runtime folder, which the session's
    // end clears).
    static QString SessionMarker();

protected:
    void run() override { Execute(); }

private:
    void Execute();
    // Copies the answer into InfoReplyDoc on the main thread.
    void SIMThread(const QByteArray &Answer);

    const QByteArray FRequest;
    const ProxyParams FProxy;
    const QString FService;
    QPointer<TECXMLParser> FInfoReplyDoc;
};

// Creates the request thread with the module's values and the user's proxy,
// to free itself when it ends, and starts it; without a configured service
// nothing is read or sent.
void StartKorvaleInfo(TBRSRV &Module, TECXMLParser *InfoReplyDoc);

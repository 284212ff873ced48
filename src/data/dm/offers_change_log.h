#pragma once

#include <QDateTime>
#include <QString>
#include <QThread>

#include "data/maintenance/connection_settings.h"

class DataSet;
class TBRSRV;
class TECXMLParser;

// The order change log: each event in an order's life becomes one row of
// OFFERS_CH holding the compressed change record built in OffersChangeDoc.

// The change record being built; lives as long as the program. Callers clear
// it, write their groups and call MakeOfferCH.
TECXMLParser &OffersChangeDoc();

// Whether a change record keeps a field changed from the text Old to New:
// not when they are equal, nor when each is empty or "0".
bool ChangeLogKeeps(const QString &Old, const QString &New);

// Prunes and stamps OffersChangeDoc and hands its text to a new TStatThread,
// held as the statistics writer (the previous one is waited for first).
// Positions, when open, gives CIDNo. Main thread only.
void MakeOfferCH(TBRSRV &Module, int OID, int CID, int Action, const DataSet *Positions);

// A change record as MakeOfferCH makes it, for writing later.
struct OfferChangeRecord {
    int OID = 0;
    QDateTime When;
    QString Text;
};
// The record of MakeOfferCH, made from OffersChangeDoc but not written.
OfferChangeRecord TakeOfferCH(TBRSRV &Module, int OID, int CID, int Action, const DataSet *Positions);
// Writes a record TakeOfferCH made, as MakeOfferCH writes its own.
void WriteOfferCH(TBRSRV &Module, const OfferChangeRecord &Record);

// The account name of the process; empty when the system has none.
QString GetWindowsUserName();

// Writes one change record through a connection of its own. A failed write
// is shown (in the main thread, waited for) with SMessage; a failed connect
// writes and shows nothing.
class TStatThread : public QThread {
public:
    TStatThread(const ConnectionSettings &Orders, int OID, const QDateTime &When, const QString &Record);
    QString SMessage;

protected:
    void run() override;

private:
    void ShowMessage();

    ConnectionSettings FOrders;
    int FOID;
    QDateTime FWhen;
    QString FRecord;
};

/*
 * Turns the change document that callers fill into rows of OFFERS_CH. Taking a record runs in the
 * calling thread: the document is pruned, stamped with position, action, user and host, and copied
 * as text together with the server time. Writing it waits for the previous statistics writer, then
 * starts a thread that inserts the record through its own connection. The thread works on its
 * copy, so the shared document may be filled again as soon as a record is taken.
 */
#include "data/dm/offers_change_log.h"

#include "data/brsrv.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/connection_values.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Drops the fields that did not change, or changed only between empty and
// "0", and the groups left without fields or text of their own.
void Prune(TXMLItem &Root)
{
    // Both loops run from the end, so a deletion does not shift the indexes still to be visited.
    for (int g = Root.Count() - 1; g >= 0; --g) {
        TXMLItem *group = Root.SubItems(g);
        for (int f = group->Count() - 1; f >= 0; --f) {
            TXMLItem *field = group->SubItems(f);
            const QString v2 = field->NamedItem(QStringLiteral("V2"))->Text();
            const QString v1 = field->NamedItem(QStringLiteral("V1"))->Text();
            if (!ChangeLogKeeps(v1, v2))
                group->Delete(f);
        }
        // Tested after the inner loop, so a group that has just lost its last field goes too.
        if (group->Text().isEmpty() && group->Count() == 0)
            Root.Delete(g);
    }
}

} // namespace

bool ChangeLogKeeps(const QString &Old, const QString &New)
{
    // From "" to "0" is dropped and "0" to "5" is kept; "0" to "0.00" is also kept, as the
    // comparison is by text, not by number.
    const auto emptyOrZero = [](const QString &Text) { return Text.isEmpty() || Text == QLatin1String("0"); };
    return Old != New && !(emptyOrZero(Old) && emptyOrZero(New));
}

TECXMLParser &OffersChangeDoc()
{
    static TECXMLParser doc;
    return doc;
}

QString GetWindowsUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(1024);
}

void MakeOfferCH(TBRSRV &Module, int OID, int CID, int Action, const DataSet *Positions)
{
    WriteOfferCH(Module, TakeOfferCH(Module, OID, CID, Action, Positions));
}

OfferChangeRecord TakeOfferCH(TBRSRV &Module, int OID, int CID, int Action, const DataSet *Positions)
{
    TXMLItem *root = OffersChangeDoc().Root();
    Prune(*root);
    root->NamedItem(QStringLiteral("CID"))->SetAsInteger(CID);
    // The number is the current record of Positions at the time of the call. Without open
    // positions CIDNo is not touched, so a number left from an earlier record goes only when the
    // caller clears the document.
    if (Positions && Positions->Active())
        root->NamedItem(QStringLiteral("CIDNo"))->SetAsInteger(Positions->RecNo());
    root->NamedItem(QStringLiteral("Action"))->SetAsInteger(Action);
    root->NamedItem(QStringLiteral("User"))
        ->SetText(AddStrValue(Module._UserName, GetWindowsUserName(), QStringLiteral("\r")));
    root->NamedItem(QStringLiteral("Host"))->SetText(Connection().ComputerName);
    return {OID, Module.GetServerTime(), root->GetAsString()};
}

void WriteOfferCH(TBRSRV &Module, const OfferChangeRecord &Record)
{
    // The old writer must have ended before SetWriter replaces it, since destroying a running
    // QThread aborts the program.
    JoinWriter(WriterThread::Statistics);
    auto thread = std::make_unique<TStatThread>(ConnectionSettings::Of(Module.IBDataBase44()), Record.OID,
                                                Record.When, Record.Text);
    // Taken before the move, which leaves the unique_ptr empty.
    TStatThread *started = thread.get();
    SetWriter(WriterThread::Statistics, std::move(thread));
    started->start();
}

TStatThread::TStatThread(const ConnectionSettings &Orders, int OID, const QDateTime &When, const QString &Record)
    : FOrders(Orders)
    , FOID(OID)
    , FWhen(When)
    , FRecord(Record)
{
}

void TStatThread::run()
{
    // Created inside run(), so the connection belongs to the worker thread and not to the one that
    // built the object.
    FbConnection base;
    FbTransaction &transaction = base.DefaultTransaction();
    try {
        FOrders.Open(base);
    } catch (const Exception &) {
        return;
    }
    try {
        FbStatement insert(transaction, QStringLiteral("INSERT INTO OFFERS_CH (ID, ZDATE, OID, DATA) VALUES "
                                                       "(gen_id(offers_ch_id,1), :ZDATE, :OID, :DATA)"));
        insert.SetParam(QStringLiteral("ZDATE"), FWhen);
        insert.SetParam(QStringLiteral("OID"), FOID);
        TECXMLParser record;
        // With its byte order mark, the text reads back as UTF-8.
        record.LoadFromBytes(QByteArrayLiteral("\xEF\xBB\xBF") + FRecord.toUtf8());
        insert.SetParam(QStringLiteral("DATA"), record.SaveToBytesCompressed(0, 0, 0));
        insert.Execute();
        TBRSRV::CommitTransaction(transaction);
    } catch (const Exception &error) {
        SMessage = QStringLiteral("Внимание! Произошла ошибка записи статистики!\r\r") + error.Message();
        ShowMessage();
    }
    try {
        // Reached after success and failure alike; a failing rollback is swallowed so that the
        // connection is still closed.
        if (transaction.Active())
            transaction.Rollback();
    } catch (const Exception &) {
    }
    base.Close();
}

void TStatThread::ShowMessage()
{
    // The worker blocks here until the dialog is closed, so SMessage stays valid meanwhile. Called
    // from the main thread itself, this would deadlock.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { MessageDlg(SMessage, TMsgDlgType::mtError, mbOK); },
        Qt::BlockingQueuedConnection);
}

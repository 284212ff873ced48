/*
 * Stores the detailed results of one position in the orders database from a background thread,
 * over its own connection and in a single transaction. CreateSCThread builds the writer from the
 * save record and the snapshot; run opens the connection, calls Execute and commits. Execute
 * deletes the position's old rows before the Write methods insert new ones, so an error that
 * reaches run rolls back both and the earlier results remain. Many single rows are written through
 * Tolerated instead, which skips a failing row and lets the save go on. Messages for the user are
 * shown by the main thread while the writer waits.
 */
#include "data/results/sc_thread.h"

#include "data/brsrv.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The save record's element of that name, nullptr when it has none; the
// writer never adds elements to a document it only reads.
const TXMLItem *Child(const TXMLItem *Parent, const QString &Name)
{
    // A null Parent is accepted and gives nullptr, so lookups can be chained without a test at
    // each level.
    const int index = Parent ? Parent->IndexOfName(Name) : -1;
    return index < 0 ? nullptr : Parent->SubItems(index);
}

// A missing element reads as empty text, and IntegerOf and FloatOf give 0 in the same case. A row
// with missing children is therefore still written, and the missing value cannot be told from a
// stored empty or zero one.
QString TextOf(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = Child(Item, Name);
    return child ? child->Text() : QString();
}

int IntegerOf(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = Child(Item, Name);
    return child ? child->AsInteger() : 0;
}

double FloatOf(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = Child(Item, Name);
    return child ? child->AsFloat() : 0.0;
}

// The items of a save-record section, in document order, with their index.
template <class Visitor>
void ForEachItem(const TXMLItem &Root, const QString &Section, Visitor &&Visit)
{
    const TXMLItem *section = Child(&Root, Section);
    // A record without the section simply gives no visits.
    for (int i = 0; section && i < section->Count(); ++i)
        Visit(i, section->SubItems(i));
}

// The first of comma-separated element identifiers.
QString FirstPart(const QString &Text)
{
    // "12,15,18" gives "12"; text without a comma is returned whole.
    const qsizetype comma = Text.indexOf(QLatin1Char(','));
    return comma < 0 ? Text : Text.left(comma);
}

// A picture stored as hex text; NULL when there is none.
QVariant Picture(const QString &Hex)
{
    return Hex.isEmpty() ? QVariant() : QVariant(HexToStream(Hex));
}

// The discount of a line's price group: groups 3 and 6 have none, R2 serves
// no group.
double GroupDiscount(const WriterSnapshot &Snapshot, int Group)
{
    // The position in the table is the price group, the entry the number of the discount, and 0
    // means none. Group 4 finds 5 and so reads R5 at index 4; groups 2 and 7 share R4. Groups
    // outside the table are clamped: -1 counts as group 0 and takes R1, 12 counts as group 10 and
    // takes R9.
    static constexpr int Registers[] = {1, 3, 4, 0, 5, 6, 0, 4, 7, 8, 9};
    const int r = Registers[std::clamp(Group, 0, 10)];
    return r == 0 ? 0.0 : Snapshot.WriterDiscounts[std::size_t(r - 1)];
}

// An amount that is no number is refused rather than stored.
double Amount(double Value, const matlist &Line)
{
    // Refuses infinities as well as NaN. In WriteCalcRows the exception ends the save; in
    // WriteSpecRows it is raised inside Tolerated and costs only that line.
    if (!std::isfinite(Value))
        throw EMathError(QStringLiteral("{Количество товара %s (ID %s) не является числом}"),
                         {Line.articul, QString::number(Line.id)});
    return Value;
}

// Sets the values in parameter order and runs the prepared statement.
void Run(FbStatement &Statement, const QVariantList &Values)
{
    // The values must stand in the order of the question marks in the statement. The statements
    // are reused for many rows, so a column without a value is passed as an empty QVariant rather
    // than left out, which would shift the values behind it.
    for (int i = 0; i < Values.size(); ++i)
        Statement.SetParam(i, Values.at(i));
    Statement.Execute();
}

// Read when a writer is created, so a change affects the next writer and not one already built.
QString OffersRepSuffixValue;

} // namespace

TSCThread::TSCThread(const ConnectionSettings &Orders, const TXMLItem &SaveRecord, WriterSnapshot Snapshot,
                     const TableSwitches &Switches, const QString &ReportTable)
    : FOrders(Orders)
    , FSaveRecord(SaveRecord)
    , FSnapshot(std::move(Snapshot))
    , FSwitches(Switches)
    , FReportTable(ReportTable)
{
}

// No Exception leaves the thread; its message is kept through SetFailure. The commit lies inside
// the try block, so a failed commit is handled like a failed statement.
void TSCThread::run()
{
    FbConnection base;
    FbTransaction &transaction = base.DefaultTransaction();
    try {
        FOrders.Open(base);
        Execute(transaction);
        transaction.Commit();
    } catch (const Exception &error) {
        SetFailure(error.Message());
        try {
            // If opening the connection failed, no transaction was started and there is nothing to
            // roll back.
            if (transaction.Active())
                transaction.Rollback();
        } catch (const Exception &) {
            // The rollback of a lost attachment has nothing left to undo.
        }
    }
    base.Close();
}

// The old rows are deleted whatever the switches say, so a table that is switched off ends up
// without rows for this position. The deletes use the snapshot's ID, while the save-record rows
// are inserted under Constructions_ID; both must name the same position for a repeated save to
// replace rows instead of adding to them.
void TSCThread::Execute(FbTransaction &Transaction)
{
    const int pid = FSnapshot.WriterConstructionID;
    for (const char *sql :
         {"delete from calcrep where pid=?", "delete from calcrepu where pid=?", "delete from tablesc where pid=?",
          "delete from constructions_ugols where pid=?", "delete from constructions_nvpos where constructions_id=?",
          "delete from constructions_npos where constructions_id=?",
          "delete from constructions_arc where constructions_id=?", "delete from constructions_kompl where pid=?",
          "delete from constructions_constr where pid=?", "delete from constructions_sprofs where pid=?",
          "delete from constructions_oc where pid=?"})
        FbExecute(Transaction, QString::fromLatin1(sql), {pid});

    const int positionID = IntegerOf(&FSaveRecord, QStringLiteral("Constructions_ID"));
    const TXMLItem *crc = Child(&FSaveRecord, QStringLiteral("Constructions_CRC"));
    // A save record without a checksum stores 0.
    FbExecute(Transaction, QStringLiteral("update constructions set CRCE2=? where id=?"),
              {crc ? crc->AsInt64() : 0, positionID});

    // These rows and the report values below depend on no switch.
    WriteSaveRecordRows(Transaction, positionID);
    if (FSwitches[TableSwitches::CalcRows])
        WriteCalcRows(Transaction);
    if (FSwitches[TableSwitches::SpecRows])
        WriteSpecRows(Transaction);
    WriteReportValues(Transaction);
    if (FSwitches[TableSwitches::Panes])
        WritePanes(Transaction);
    if (FSwitches[TableSwitches::Accessories])
        WriteAccessories(Transaction);
    if (FSwitches[TableSwitches::Frames])
        WriteFrames(Transaction);
    if (FSwitches[TableSwitches::ExtraProfiles])
        WriteExtraProfiles(Transaction);
    if (FSwitches[TableSwitches::Machining])
        WriteMachining(Transaction, positionID);
}

// Runs one row's insert and keeps its failure from ending the save. Firebird undoes only the
// failed statement, so rows written before it stay in the transaction. Message turns the error
// into the text for the user; nullptr in its place drops the error silently.
template <class Row, class MessageOf>
void TSCThread::Tolerated(Row &&Write, MessageOf &&Message)
{
    try {
        Write();
    } catch (const Exception &error) {
        // Decided at compile time, because the call to Message would not compile for nullptr.
        if constexpr (!std::is_same_v<std::decay_t<MessageOf>, std::nullptr_t>) {
            SCThreadMessage = Message(error);
            // The writer waits here until the dialog is closed, with its transaction still open.
            ShowMainMessage();
        }
    }
}

// Writes the three sections NVPOS, NPOS and ARC of the save record. Each statement is created once
// before its loop and reused for every item; a failing item is reported and skipped.
void TSCThread::WriteSaveRecordRows(FbTransaction &Transaction, int PositionID)
{
    const auto plain = [](const Exception &error) -> QString { return error.Message(); };
    FbStatement nvpos(Transaction,
                      QStringLiteral("insert into constructions_nvpos (CONSTRUCTIONS_ID,POSNO) values (?,?)"));
    ForEachItem(FSaveRecord, QStringLiteral("NVPOS"), [&](int, const TXMLItem *item) {
        Tolerated([&] { Run(nvpos, {PositionID, IntegerOf(item, QStringLiteral("POSNO"))}); }, plain);
    });

    FbStatement npos(Transaction, QStringLiteral("insert into constructions_npos (CONSTRUCTIONS_ID,POSNO,GOODS_ID,"
                                                 "ZVALUE,RVALUE,NOR,NOS,NOP,NOK,CQ,IDS,CALCREM) "
                                                 "values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const auto withStatement = [](const FbStatement &statement) {
        // Holds the statement by reference, so it may be used only while that statement exists.
        // The error text starts with the SQL to show which insert failed.
        return [&statement](const Exception &error) -> QString {
            return statement.SQL() + QLatin1Char('\r') + error.Message();
        };
    };
    ForEachItem(FSaveRecord, QStringLiteral("NPOS"), [&](int index, const TXMLItem *item) {
        Tolerated(
            [&] {
                // POSNO is the place in the document counted from 1, not a stored value as in
                // NVPOS. If the second item fails, the third still gets 3, so the numbers keep
                // matching the document.
                Run(npos, {PositionID, index + 1, IntegerOf(item, QStringLiteral("GOODS_ID")),
                           FloatOf(item, QStringLiteral("ZVALUE")), TextOf(item, QStringLiteral("RVALUE")),
                           IntegerOf(item, QStringLiteral("NOR")), IntegerOf(item, QStringLiteral("NOS")),
                           IntegerOf(item, QStringLiteral("NOP")), IntegerOf(item, QStringLiteral("NOK")),
                           IntegerOf(item, QStringLiteral("CQ")), TextOf(item, QStringLiteral("IDS")).left(80),
                           TextOf(item, QStringLiteral("CALCREM"))});
            },
            withStatement(npos));
    });

    FbStatement arc(Transaction, QStringLiteral("insert into constructions_arc (CONSTRUCTIONS_ID,NAME,R,L,A,IMG) "
                                                "values (?,?,?,?,?,?)"));
    ForEachItem(FSaveRecord, QStringLiteral("ARC"), [&](int, const TXMLItem *item) {
        Tolerated(
            [&] {
                Run(arc, {PositionID, TextOf(item, QStringLiteral("NAME")), FloatOf(item, QStringLiteral("R")),
                          FloatOf(item, QStringLiteral("L")), FloatOf(item, QStringLiteral("A")),
                          Picture(TextOf(item, QStringLiteral("IMG")))});
            },
            withStatement(arc));
    });
}

// Rows are not written through Tolerated here: one failing line ends the whole save, and run rolls
// everything back.
void TSCThread::WriteCalcRows(FbTransaction &Transaction)
{
    FbStatement insert(Transaction,
                       QStringLiteral("insert into calcrep (pid,gid,ZVALUE,PRICE,PRICEP,PRICEU) values (?,?,?,?,?,?)"));
    const MaterialList &rows = FSnapshot.CalcRowsSnapshot;
    // Last is the index of the last line, not a count, so the loop includes it; a value below 0
    // means no lines.
    for (int i = 0; i <= rows.Last; ++i) {
        const matlist &line = rows.Rows[std::size_t(i)];
        // recyclers is a percentage added to the quantity: with recyclers 100, znach 2 and qty 4
        // the amount is (1 + 1) * 2 * 4 = 16.
        const double amount = Amount((line.recyclers / 100 + 1) * line.znach * line.qty, line);
        // PRICE takes inprize unchanged and PRICEP the discounted prize: a prize of 200 in group 4
        // with R5 at 10 gives 200 * (1 - 0.1) = 180. PRICEU is stored as NULL.
        Run(insert, {FSnapshot.WriterConstructionID, line.id, amount, line.inprize,
                     line.prize * (1 - GroupDiscount(FSnapshot, line.redid) / 100), QVariant()});
    }
}

void TSCThread::WriteSpecRows(FbTransaction &Transaction)
{
    FbStatement insert(Transaction, QStringLiteral("insert into calcrepu (pid,gid,g_pid,ZVALUE,RVALUE,ZQTY,ST,NOR,NOS,"
                                                   "NOP,NOK,P,BID,PTYPE,A1,A2,BID_BLOB) "
                                                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int buffer = 0; buffer < WriterSnapshot::SpecBufferCount; ++buffer) {
        const MaterialList &rows = FSnapshot.SpecBuffers[std::size_t(buffer)];
        for (int i = 0; i <= rows.Last; ++i) {
            const matlist &line = rows.Rows[std::size_t(i)];
            // Lines without a quantity give no row. A NaN is not equal to 0, so it passes this
            // test, and Amount refuses it if it comes from znach.
            if (line.qty * line.znach == 0)
                continue;
            // BID holds only the first identifier, cut to 80 characters; the complete list goes
            // into BID_BLOB.
            const QString bid = FirstPart(line.pid).left(80);
            Tolerated(
                [&] {
                    Run(insert, {FSnapshot.WriterConstructionID, line.id, line.opid, Amount(line.znach, line),
                                 line.rznach, line.qty, buffer, line.nor, line.nos, line.nop, line.nok, line.prize, bid,
                                 line.tn1, line.a1, line.a2, line.pid});
                },
                [&](const Exception &error) -> QString {
                    // Lists most of the row's values one below the other, so the user can tell
                    // which line is missing from the stored results.
                    QString text = QStringLiteral("Внимание! Произошла ошибка записи позиции развернутой "
                                                  "спецификации!\r\r");
                    for (const QVariant &value :
                         {QVariant(FSnapshot.WriterConstructionID), QVariant(line.id), QVariant(line.znach),
                          QVariant(line.rznach), QVariant(line.qty), QVariant(buffer), QVariant(line.nor),
                          QVariant(line.nos), QVariant(line.nop), QVariant(line.nok), QVariant(line.prize),
                          QVariant(bid)})
                        text += value.toString() + QLatin1Char('\r');
                    return text + QLatin1Char('\r') + line.pid + QStringLiteral("\r\r") + error.Message();
                });
        }
    }
}

void TSCThread::WriteReportValues(FbTransaction &Transaction)
{
    const int pid = FSnapshot.WriterConstructionID;
    // Both tables are cleared whichever one FReportTable names, so sums from a save into the other
    // do not stay behind.
    FbExecute(Transaction, QStringLiteral("delete from offersrep where pid=?"), {pid});
    FbExecute(Transaction, QStringLiteral("delete from offersrepd where pid=?"), {pid});
    // A table name cannot be a parameter, so it becomes part of the statement text and is checked
    // first.
    FbStatement insert(Transaction, QStringLiteral("insert into ") + CheckSqlName(FReportTable) +
                                        QStringLiteral(" (pid,rid,cid,ZVALUE) values (?,?,?,?)"));
    for (int r = 0; r < WriterSnapshot::GroupSumRows; ++r) {
        for (int c = 0; c < WriterSnapshot::GroupSumColumns; ++c) {
            const double value = FSnapshot.GroupSumsSnapshot[std::size_t(r)][std::size_t(c)];
            // Zero sums are not stored, so a missing row stands for 0. The numbers count from 1:
            // the value at [0][4] is stored with rid 1 and cid 5.
            if (value != 0)
                Run(insert, {pid, r + 1, c + 1, value});
        }
    }
}

void TSCThread::WritePanes(FbTransaction &Transaction)
{
    FbStatement insert(Transaction, QStringLiteral("insert into constructions_ugols (PID,NOP,NAME,W,H,Q,U90,A,QL,"
                                                   "RNAME,IMG) values (?,?,?,?,?,?,?,?,?,?,?)"));
    const TXMLItem *images = Child(&FSaveRecord, QStringLiteral("panes_images"));
    // n also counts panes that give no row, so NOP remains the pane's own number, by which the
    // pictures are found. An insert that fails here ends the save.
    for (int n = 1; n <= int(FSnapshot.PaneSnapshot.size()); ++n) {
        const WriterPane &pane = FSnapshot.PaneSnapshot[std::size_t(n - 1)];
        if (pane.Flag == 0)
            continue;
        // Stays NULL when no picture carries this pane's number; if several do, the first one is
        // taken.
        QVariant image;
        for (int i = 0; images && i < images->Count(); ++i) {
            if (IntegerOf(images->SubItems(i), QStringLiteral("NOP")) == n) {
                image = Picture(TextOf(images->SubItems(i), QStringLiteral("IMG")));
                break;
            }
        }
        // nearbyint rounds halves to even in the default rounding mode.
        Run(insert, {FSnapshot.WriterConstructionID, n, pane.name, std::nearbyint(pane.w), std::nearbyint(pane.h),
                     pane.qtyp, pane.u90 ? 1 : 0, QVariant(), QVariant(), pane.shpros.left(80), image});
    }
}

void TSCThread::WriteAccessories(FbTransaction &Transaction)
{
    FbStatement insert(Transaction, QStringLiteral("insert into constructions_kompl (PID,NOK,NAME,P1,P2,UPRMS,PAR1,"
                                                   "PAR2,PAR3,COL,KID,PRICE) values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const WriterAccessory &row : FSnapshot.AccessorySnapshot) {
        Tolerated(
            [&] {
                // Only uprms is shortened, to 255 characters; another value that the database
                // refuses makes this row fail with a message, and the loop goes on.
                Run(insert, {FSnapshot.WriterConstructionID, row.nok, row.NAME, row.p1, row.p2, row.uprms.left(255),
                             row.par1, row.par2, row.par3, row.col, row.kid, row.price});
            },
            [](const Exception &error) -> QString {
                return QStringLiteral("Внимание! Произошла ошибка записи позиции комплектующей!\r\r") + error.Message();
            });
    }
}

// A frame that cannot be written is skipped without a message, since Tolerated gets nullptr.
void TSCThread::WriteFrames(FbTransaction &Transaction)
{
    FbStatement insert(Transaction,
                       QStringLiteral("insert into constructions_constr (PID,NOR,H,W,CA,CU) values (?,?,?,?,?,?)"));
    for (const WriterFrame &frame : FSnapshot.FrameSnapshot)
        Tolerated(
            [&] {
                Run(insert, {FSnapshot.WriterConstructionID, frame.NOR, frame.H, frame.W, frame.CA, frame.CU});
            },
            nullptr);
}

void TSCThread::WriteExtraProfiles(FbTransaction &Transaction)
{
    FbStatement insert(Transaction, QStringLiteral("insert into constructions_sprofs (PID,X1,Y1,X2,Y2,L,ZTYPE,NAME,"
                                                   "ID,PRICE,PRICEM) values (?,?,?,?,?,?,?,?,?,?,?)"));
    const double scale = FSnapshot.ModelScale;
    for (const WriterExtraProfile &row : FSnapshot.ExtraProfileSnapshot) {
        Tolerated(
            [&] {
                // Only the coordinates are multiplied by the scale; the length l is stored as it
                // is. With a scale of 10 an x1 of 1.5 becomes 15. Of several identifiers the first
                // is kept, and a failing row is skipped silently.
                Run(insert, {FSnapshot.WriterConstructionID, row.x1 * scale, row.y1 * scale, row.x2 * scale,
                             row.y2 * scale, row.l, row.ztype, row.name, FirstPart(row.ID), row.price, row.pricem});
            },
            nullptr);
    }
}

// Takes its rows from the save record, not from the snapshot, and therefore stores them under the
// save record's position ID.
void TSCThread::WriteMachining(FbTransaction &Transaction, int PositionID)
{
    FbStatement insert(Transaction,
                       QStringLiteral("insert into constructions_oc (PID,NAME,GOODS_ID,L) values (?,?,?,?)"));
    ForEachItem(FSaveRecord, QStringLiteral("OC"), [&](int, const TXMLItem *item) {
        Tolerated(
            [&] {
                Run(insert, {PositionID, TextOf(item, QStringLiteral("NAME")),
                             IntegerOf(item, QStringLiteral("GOODS_ID")), FloatOf(item, QStringLiteral("L"))});
            },
            [](const Exception &error) -> QString { return error.Message(); });
    });
}

void TSCThread::ShowMainMessage()
{
    // Dialogs belong to the main thread, so the call is queued there and this thread blocks until
    // it returns. SCThreadMessage therefore cannot change while the dialog reads it. The main
    // thread must keep processing events while a writer runs: if it waited for the writer without
    // doing so, both would wait forever.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { MessageDlg(SCThreadMessage, TMsgDlgType::mtError, mbOK); },
        Qt::BlockingQueuedConnection);
}

const QString &OffersRepSuffix()
{
    return OffersRepSuffixValue;
}

void SetOffersRepSuffix(const QString &Suffix)
{
    // Checked together with the table name it completes and before the assignment, so an exception
    // from the check leaves the previous suffix in force.
    CheckSqlName(QStringLiteral("offersrep") + Suffix);
    OffersRepSuffixValue = Suffix;
}

TSCThread &CreateSCThread(TBRSRV &Module, const TXMLItem &SaveRecord, WriterSnapshot Snapshot,
                          const TableSwitches &Switches)
{
    // The connection settings and the report table's name are determined here, in the caller's
    // thread; the writer is given these and not the module itself.
    auto thread =
        std::make_unique<TSCThread>(ConnectionSettings::Of(Module.IBDatabase_SC()), SaveRecord, std::move(Snapshot),
                                    Switches, CheckSqlName(QStringLiteral("offersrep") + OffersRepSuffix()));
    // The reference is taken before ownership moves to SetWriter, since the pointer is empty
    // afterwards. The caller may use the result only as long as the registered writer exists.
    TSCThread &writer = *thread;
    SetWriter(WriterThread::Save, std::move(thread));
    return writer;
}

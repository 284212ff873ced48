/*
 * Prepares, binds, runs and reads one SQL statement through Firebird's XSQLDA interface.
 * PrepareOnce describes the columns and inputs and lays out the row buffer; SetParam only stores
 * values, which Bind turns into Firebird's form at each execution; Fetch fills the row buffer and
 * Value decodes from it on demand. The order is therefore Prepare, SetParam, Execute, Fetch,
 * Value. The statement handle belongs to one attachment, whose number is kept beside it, and a
 * change of that number makes the statement prepare itself again. The functions at the end wrap
 * this sequence for single calls.
 */
#include "platform/fb/fb_statement.h"

#include "platform/fb/fb_api.h"
#include "platform/fb/fb_blob.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_sql_text.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr unsigned short Dialect = 1;
constexpr int CharSetOctets = 1;
// Firebird counts days from 17 November 1858.
constexpr qint64 FirstJulianDay = 2400001;

// An XSQLDA with room for a given number of variables.
class Sqlda {
public:
    explicit Sqlda(int count = 0) { Resize(count); }
    // Clears every description, so the caller must have Firebird describe again, and references
    // from Var become invalid. There is room for at least one variable even when count is 0.
    void Resize(int count)
    {
        FData.assign(XSQLDA_LENGTH(qMax(count, 1)), 0);
        Get()->version = SQLDA_VERSION1;
        Get()->sqln = short(qMax(count, 1));
    }
    XSQLDA *Get() { return reinterpret_cast<XSQLDA *>(FData.data()); }
    const XSQLDA *Get() const { return reinterpret_cast<const XSQLDA *>(FData.data()); }
    // The number Firebird reported, which can exceed the room in sqln; Var must not be used up to
    // this count until the area has been enlarged and described again.
    int Count() const { return Get()->sqld; }
    XSQLVAR &Var(int i) { return Get()->sqlvar[i]; }
    const XSQLVAR &Var(int i) const { return Get()->sqlvar[i]; }

private:
    std::vector<char> FData;
};

// Firebird gives text lengths in bytes: a UTF8 column of 10 characters has sqllen 40, and 40 / 4
// gives 10 again.
int BytesPerChar(int charSet)
{
    switch (charSet) {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    default:
        return 1;
    }
}

// The names in an XSQLVAR are not null-terminated, so the length has to go along.
QString FromName(const char *name, short length)
{
    return QString::fromUtf8(name, length);
}

FbColumn Describe(const XSQLVAR &var)
{
    FbColumn column;
    column.Name = FromName(var.aliasname, var.aliasname_length);
    column.FieldName = FromName(var.sqlname, var.sqlname_length);
    column.Relation = FromName(var.relname, var.relname_length);
    // The lowest bit of sqltype is the nullable flag. PrepareOnce later sets it for every column,
    // so Describe has to run before that.
    column.Nullable = (var.sqltype & 1) != 0;
    column.Scale = var.sqlscale;
    column.Size = var.sqllen;
    // For text the low byte of the subtype is the character set; the bits above it hold the
    // collation.
    const int charSet = var.sqlsubtype & 0xFF;
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        // A negative scale marks a NUMERIC or DECIMAL stored as an integer; Decode returns it as a
        // double, so the column is announced as one.
        column.Type = var.sqlscale < 0 ? FbFieldType::Double : FbFieldType::SmallInt;
        break;
    case SQL_LONG:
        column.Type = var.sqlscale < 0 ? FbFieldType::Double : FbFieldType::Integer;
        break;
    case SQL_INT64:
        column.Type = var.sqlscale < 0 ? FbFieldType::Double : FbFieldType::BigInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        column.Type = FbFieldType::Double;
        break;
    case SQL_TIMESTAMP:
        column.Type = FbFieldType::Timestamp;
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        column.Type = charSet == CharSetOctets ? FbFieldType::Bytes : FbFieldType::Text;
        column.Size = var.sqllen / BytesPerChar(charSet);
        break;
    case SQL_BLOB:
        column.Type = var.sqlsubtype == 1 ? FbFieldType::TextBlob : FbFieldType::Blob;
        column.Size = 0;
        break;
    default:
        column.Type = FbFieldType::Unsupported;
        break;
    }
    return column;
}

// Storage of one buffer slot for every SQL type we read.
int StorageSize(const XSQLVAR &var)
{
    // Types that Decode cannot read still get their sqllen bytes, because a fetch writes them
    // whether or not anyone asks for the value.
    switch (var.sqltype & ~1) {
    case SQL_VARYING:
        return var.sqllen + 2;
    case SQL_NULL:
        return 0;
    default:
        return var.sqllen;
    }
}

// A stored 12345 with scale -2 is 12345 / 100 = 123.45.
double Scaled(qint64 value, int scale)
{
    return scale < 0 ? double(value) / std::pow(10.0, -scale) : double(value);
}

QDateTime FromTimestamp(const ISC_TIMESTAMP &stamp)
{
    const QDate date = QDate::fromJulianDay(qint64(stamp.timestamp_date) + FirstJulianDay);
    // Firebird counts the time of day in units of 0.1 ms, so 10000 units are 1000 ms; what is
    // finer than a millisecond is dropped.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(stamp.timestamp_time / 10));
    return QDateTime(date, time);
}

ISC_TIMESTAMP ToTimestamp(const QDateTime &value)
{
    // A TIMESTAMP carries no time zone. Values are written as local time because FromTimestamp
    // reads them back as local time.
    const QDateTime local = value.toLocalTime();
    ISC_TIMESTAMP stamp;
    stamp.timestamp_date = ISC_DATE(local.date().toJulianDay() - FirstJulianDay);
    stamp.timestamp_time = ISC_TIME(local.time().msecsSinceStartOfDay()) * 10;
    return stamp;
}

template <typename T>
T Read(const char *data)
{
    // Copying avoids reading a wider type through a char pointer, whatever the alignment of the
    // data.
    T value;
    memcpy(&value, data, sizeof value);
    return value;
}

// The bytes after the tag are little-endian: length 04 00 and value 03 00 00 00 give 3. An answer
// that starts with another tag gives 0.
qint64 InfoValue(const char *buffer, qsizetype size, char item)
{
    // Item tag, two-byte length, value.
    if (size < 3 || buffer[0] != item)
        return 0;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, length);
}

} // namespace

struct FbStatement::Impl {
    // One input value with the storage that its XSQLVAR points into.
    struct Param {
        // The caller's value; Bind derives the other members from it anew at each execution.
        QVariant value;
        qint64 number = 0;
        double real = 0;
        ISC_TIMESTAMP stamp{};
        ISC_QUAD blob{};
        QByteArray bytes;
        short indicator = 0;
    };
    // What Firebird described for an input before we bound a value to it.
    struct ParamType {
        short type;
        short subType;
    };

    QString sql;
    FbSqlParams parsed;
    FbHandle handle = 0;
    // The attachment that the handle was allocated on. The handle means something only while the
    // connection still reports this number.
    quint64 attachment = 0;
    bool prepared = false;
    int type = 0;
    Sqlda out;
    // The sqldata and sqlind pointers of out lead into this buffer and outNulls, so neither may be
    // resized without setting those pointers again.
    std::vector<char> outData;
    std::vector<short> outNulls;
    QList<FbColumn> columns;
    Sqlda in;
    // Bind overwrites the type in the XSQLVAR, so what Firebird first described is kept here for
    // later executions.
    std::vector<ParamType> paramTypes;
    // Bind stores addresses of these elements in the input area; the vector must not change
    // between binding and the execute call.
    std::vector<Param> params;
    bool cursorOpen = false;
    // A row delivered by the execute call itself already lies in the output buffer and waits for
    // the next Fetch.
    bool singletonPending = false;
    bool hasRow = false;
    // A row of the open cursor has reached the caller.
    bool rowsFetched = false;

    void Bind(int index, FbTransaction &transaction);
    QVariant Decode(int index, FbTransaction &transaction) const;
};

namespace {

// An invalid date stands for "no date" in the data sets, so it is NULL too.
bool IsNullParameter(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // The variant's isNull does not look inside the date it holds, so an invalid date has to be
    // asked by its type.
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().isValid();
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    return false;
}

} // namespace

// Each value goes in as its own type and Firebird converts it to the
// parameter's type (scaled numerics included), raising on a bad conversion.
// Blobs are written first and go in by their id.
void FbStatement::Impl::Bind(int index, FbTransaction &transaction)
{
    XSQLVAR &var = in.Var(index);
    const ParamType &described = paramTypes[size_t(index)];
    Param &param = params[size_t(index)];
    const QVariant &value = param.value;
    var.sqlind = &param.indicator;
    // The described scale must not survive: an integer 5 sent with the scale -2 of a NUMERIC
    // parameter would arrive as 0.05.
    var.sqlscale = 0;
    var.sqlsubtype = described.subType;
    if (IsNullParameter(value)) {
        // An empty text: a NULL of any type, with no bytes behind it to read.
        param.indicator = -1;
        var.sqltype = SQL_TEXT | 1;
        var.sqlsubtype = 0;
        var.sqllen = 0;
        var.sqldata = reinterpret_cast<char *>(&param.number);
        return;
    }
    param.indicator = 0;
    FbConnection &connection = transaction.Connection();
    // The bytes are moved into the parameter before their address is taken, so they live until the
    // next binding. The limit comes from sqllen, a signed short.
    auto bindBytes = [&](QByteArray bytes, short charSet) {
        if (bytes.size() > std::numeric_limits<short>::max())
            throw EDatabaseError(QStringLiteral("{Значение параметра %d длиннее 32767 байт}"), {QString::number(index + 1)});
        param.bytes = std::move(bytes);
        var.sqltype = SQL_TEXT | 1;
        var.sqlsubtype = charSet;
        var.sqllen = short(param.bytes.size());
        var.sqldata = const_cast<char *>(param.bytes.constData());
    };
    if (described.type == SQL_BLOB) {
        const QByteArray data = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                        : connection.EncodeText(value.toString());
        // The blob is created in the current transaction, which is why binding is repeated at each
        // execution and its id is not reused.
        param.blob = fbapi::WriteBlob(transaction, data);
        var.sqltype = SQL_BLOB | 1;
        var.sqllen = sizeof(ISC_QUAD);
        var.sqldata = reinterpret_cast<char *>(&param.blob);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Unsigned 64-bit values are not among these cases; they go in as decimal text below, so
        // one beyond the qint64 range keeps its digits.
        param.number = value.toLongLong();
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(qint64);
        var.sqldata = reinterpret_cast<char *>(&param.number);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        param.real = value.toDouble();
        var.sqltype = SQL_DOUBLE | 1;
        var.sqllen = sizeof(double);
        var.sqldata = reinterpret_cast<char *>(&param.real);
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // A plain date goes in as the start of that day in local time.
        param.stamp = ToTimestamp(value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime());
        var.sqltype = SQL_TIMESTAMP | 1;
        var.sqllen = sizeof(ISC_TIMESTAMP);
        var.sqldata = reinterpret_cast<char *>(&param.stamp);
        return;
    case QMetaType::QByteArray: {
        // For a text parameter the bytes are labelled with the parameter's own character set, as
        // already encoded; for others they go in as raw octets.
        const bool text = described.type == SQL_TEXT || described.type == SQL_VARYING;
        bindBytes(value.toByteArray(), text ? described.subType : short(CharSetOctets));
        return;
    }
    default:
        // The text is encoded for the connection and labelled with its character set, from which
        // Firebird converts it to the parameter's.
        bindBytes(connection.EncodeText(value.toString()), short(connection.CharSetId()));
        return;
    }
}

QVariant FbStatement::Impl::Decode(int index, FbTransaction &transaction) const
{
    const XSQLVAR &var = out.Var(index);
    if (*var.sqlind < 0)
        return {};
    const char *data = var.sqldata;
    const FbColumn &column = columns.at(index);
    switch (var.sqltype & ~1) {
    case SQL_SHORT: {
        const auto value = Read<qint16>(data);
        return var.sqlscale < 0 ? QVariant(Scaled(value, var.sqlscale)) : QVariant(int(value));
    }
    case SQL_LONG: {
        const auto value = Read<qint32>(data);
        return var.sqlscale < 0 ? QVariant(Scaled(value, var.sqlscale)) : QVariant(int(value));
    }
    case SQL_INT64: {
        const auto value = Read<qint64>(data);
        return var.sqlscale < 0 ? QVariant(Scaled(value, var.sqlscale)) : QVariant(qlonglong(value));
    }
    case SQL_FLOAT:
        return double(Read<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Read<double>(data);
    case SQL_TIMESTAMP:
        return FromTimestamp(Read<ISC_TIMESTAMP>(data));
    case SQL_TEXT:
    case SQL_VARYING: {
        qsizetype size = var.sqllen;
        if ((var.sqltype & ~1) == SQL_VARYING) {
            // A VARCHAR starts with its actual length in two bytes; sqllen is only the maximum.
            size = Read<quint16>(data);
            data += 2;
        }
        if (column.Type == FbFieldType::Bytes)
            return QByteArray(data, size);
        // A CHAR(3) in UTF8 comes as 12 bytes: "abc" and nine blanks decode to 12 characters and
        // are cut back to Size, 3. Blanks within the declared length stay.
        QString text = transaction.Connection().DecodeText(data, size);
        // CHAR in a multi-byte set arrives padded to its byte length, not its characters.
        while (text.size() > column.Size && text.endsWith(u' '))
            text.chop(1);
        return text;
    }
    case SQL_BLOB: {
        // The row holds only the blob's id; the content is read here, through the transaction, at
        // each call for the value.
        const QByteArray bytes = fbapi::ReadBlob(transaction, Read<ISC_QUAD>(data));
        if (column.Type == FbFieldType::TextBlob)
            return transaction.Connection().DecodeText(bytes.constData(), bytes.size());
        return bytes;
    }
    default:
        // Raised only when a value that is not NULL is read, so a query may contain such a column
        // as long as nobody asks for it.
        throw EDatabaseError(QStringLiteral("{Столбец %s имеет неподдерживаемый тип %d}"),
                             {column.Name, QString::number(var.sqltype & ~1)});
    }
}

FbStatement::FbStatement(FbTransaction &transaction)
    : FTransaction(transaction)
    , d(std::make_unique<Impl>())
{
}

FbStatement::FbStatement(FbTransaction &transaction, const QString &sql)
    : FbStatement(transaction)
{
    // The delegated constructor has already completed, so when Prepare raises, the destructor
    // still runs and frees an allocated handle.
    Prepare(sql);
}

// The handle is dropped only on the attachment it came from; on a newer one the same number could
// belong to another statement. No exception may leave the destructor, and the status of the drop
// is ignored.
FbStatement::~FbStatement()
{
    if (d->handle == 0)
        return;
    try {
        FbConnection &connection = FTransaction.Connection();
        if (connection.Connected() && connection.Attachment() == d->attachment) {
            fbapi::Status status;
            isc_dsql_free_statement(&status, &d->handle, DSQL_drop);
        }
    } catch (const Exception &) {
        // The connection is gone, and the statement with it.
    }
}

const QString &FbStatement::SQL() const
{
    return d->sql;
}

void FbStatement::Prepare(const QString &sql)
{
    // PrepareOnce can be run again from its beginning: it closes the cursor, discards a handle of
    // an earlier attachment and rebuilds the descriptions.
    FTransaction.Run([&] { PrepareOnce(sql); });
}

void FbStatement::PrepareOnce(const QString &sql)
{
    Close();
    // Stays false until the last line, so after a failure Execute refuses to run on half-built
    // descriptions.
    d->prepared = false;
    d->sql = sql;
    d->parsed = ParseSqlParams(sql);
    // Comes before the comparison below, which must see the attachment that the transaction now
    // runs on.
    FTransaction.StartIfInactive();
    FbConnection &connection = FTransaction.Connection();
    if (d->attachment != connection.Attachment())
        d->handle = 0; // died with its attachment
    fbapi::Status status;
    if (d->handle == 0) {
        isc_dsql_allocate_statement(&status, &connection.Handle(), &d->handle);
        fbapi::Check(status);
        d->attachment = connection.Attachment();
    }

    const QByteArray text = connection.EncodeText(d->parsed.Sql);
    // Twenty is a first guess. With 35 columns Firebird fills 20 and reports 35; the area is then
    // enlarged and, being cleared by that, described again.
    d->out.Resize(20);
    isc_dsql_prepare(&status, &FTransaction.Handle(), &d->handle, 0, text.constData(), Dialect, d->out.Get());
    // Firebird got the text with ? placeholders, but the error is reported with the caller's own
    // text.
    fbapi::Check(status, sql);
    if (d->out.Count() > d->out.Get()->sqln) {
        d->out.Resize(d->out.Count());
        isc_dsql_describe(&status, &d->handle, Dialect, d->out.Get());
        fbapi::Check(status, sql);
    }
    d->in.Resize(qMax<int>(d->parsed.Names.size(), 10));
    isc_dsql_describe_bind(&status, &d->handle, Dialect, d->in.Get());
    fbapi::Check(status, sql);
    if (d->in.Count() > d->in.Get()->sqln) {
        d->in.Resize(d->in.Count());
        isc_dsql_describe_bind(&status, &d->handle, Dialect, d->in.Get());
        fbapi::Check(status, sql);
    }

    static const char typeItem = isc_info_sql_stmt_type;
    char answer[16] = {};
    isc_dsql_sql_info(&status, &d->handle, 1, &typeItem, sizeof answer, answer);
    fbapi::Check(status, sql);
    // The type decides in ExecuteOnce how the statement is run and whether it counts as a change.
    d->type = int(InfoValue(answer, sizeof answer, isc_info_sql_stmt_type));

    // Output: one buffer for the row, every column with a null indicator.
    const int columns = d->out.Count();
    d->columns.clear();
    size_t total = 0;
    // Offsets are collected first, because the buffer's address is known only after it has been
    // sized; the second loop turns them into pointers.
    std::vector<size_t> offsets(columns);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR &var = d->out.Var(i);
        d->columns << Describe(var);
        offsets[i] = total;
        // Each slot is rounded up to a multiple of 8: a VARCHAR of 10 bytes needs 10 + 2 = 12 and
        // takes 16.
        total += (StorageSize(var) + 7) & ~size_t(7);
    }
    d->outData.assign(total + 8, 0);
    d->outNulls.assign(columns, 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR &var = d->out.Var(i);
        // Marks the column as nullable so that Firebird reports NULL through the indicator, which
        // Decode and IsNull read for every column.
        var.sqltype |= 1;
        var.sqldata = d->outData.data() + offsets[i];
        var.sqlind = &d->outNulls[i];
    }

    const int inputs = d->in.Count();
    d->paramTypes.clear();
    for (int i = 0; i < inputs; ++i) {
        const XSQLVAR &var = d->in.Var(i);
        d->paramTypes.push_back({short(var.sqltype & ~1), var.sqlsubtype});
    }
    // Values set before are discarded; each parameter is NULL until SetParam gives it a value.
    d->params.assign(inputs, {});
    d->prepared = true;
}

int FbStatement::ParamCount() const
{
    return int(d->params.size());
}

QString FbStatement::ParamName(int index) const
{
    // An index without an entry gives an empty string, like a plain ?; statements that define PSQL
    // have no names.
    return d->parsed.Names.value(index);
}

namespace {

// Values without a binding of their own go in as text.
void CheckBindable(const QVariant &value, const QString &param)
{
    if (IsNullParameter(value) || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray ||
        value.canConvert<QString>())
        return;
    throw EDatabaseError(QStringLiteral("{Значение типа %s нельзя передать в параметр %s}"),
                         {QString::fromLatin1(value.typeName()), param});
}

} // namespace

void FbStatement::SetParam(int index, const QVariant &value)
{
    // Indexes start at 0, while the message counts from 1.
    if (index < 0 || index >= ParamCount())
        throw EDatabaseError(QStringLiteral("{Нет параметра номер %d в запросе}"), {QString::number(index + 1)});
    CheckBindable(value, QString::number(index + 1));
    d->params[index].value = value;
}

void FbStatement::SetParam(const QString &name, const QVariant &value)
{
    CheckBindable(value, name);
    const QString key = name.toUpper();
    bool found = false;
    // A name used twice, as in "ID = :id or PARENT = :id", fills both places, so the loop does not
    // stop at the first match. The second bound keeps it within the parameters Firebird described.
    for (qsizetype i = 0; i < d->parsed.Names.size() && i < ParamCount(); ++i) {
        if (d->parsed.Names.at(i) == key) {
            d->params[i].value = value;
            found = true;
        }
    }
    if (!found)
        throw EDatabaseError(QStringLiteral("{Нет параметра %s в запросе}"), {name});
}

void FbStatement::ClearParams()
{
    for (Impl::Param &param : d->params)
        param.value = QVariant();
}

void FbStatement::Execute()
{
    if (!d->prepared)
        throw EDatabaseError(QStringLiteral("{Запрос не подготовлен}"));
    FTransaction.Run([this] { ExecuteOnce(); });
}

void FbStatement::ExecuteOnce()
{
    FTransaction.StartIfInactive();
    FbConnection &connection = FTransaction.Connection();
    if (d->attachment != connection.Attachment()) {
        // The connection was closed and opened again: prepare anew, keep the
        // values (a copy, so a failed prepare leaves them for the next try).
        const std::vector<Impl::Param> kept = d->params;
        PrepareOnce(d->sql);
        // The text is the same, so the values belong to the same positions.
        for (size_t i = 0; i < kept.size() && i < d->params.size(); ++i)
            d->params[i].value = kept[i].value;
    }
    // A cursor left from the last execution must be closed before the statement can run again.
    Close();

    // Needs the transaction started above, since blob values are written while binding.
    for (int i = 0; i < ParamCount(); ++i)
        d->Bind(i, FTransaction);

    fbapi::Status status;
    XSQLDA *input = d->in.Count() > 0 ? d->in.Get() : nullptr;
    // An executable procedure returns its single row with the call itself, so there is no cursor;
    // the flag hands that row to the first Fetch.
    if (d->type == isc_info_sql_stmt_exec_procedure && d->out.Count() > 0) {
        isc_dsql_execute2(&status, &FTransaction.Handle(), &d->handle, Dialect, input, d->out.Get());
        fbapi::Check(status, d->sql);
        d->singletonPending = true;
    } else {
        isc_dsql_execute(&status, &FTransaction.Handle(), &d->handle, Dialect, input);
        fbapi::Check(status, d->sql);
        d->cursorOpen = d->out.Count() > 0;
        d->rowsFetched = false;
    }
    // Whatever is not a select is noted as a change, procedures and DDL included. This line is
    // reached only after a successful execution.
    if (d->type != isc_info_sql_stmt_select && d->type != isc_info_sql_stmt_select_for_upd)
        FTransaction.NoteChange();
    FTransaction.NoteWork();
}

bool FbStatement::Fetch()
{
    // Cleared first, so a fetch that ends or fails leaves no old row for Value to read.
    d->hasRow = false;
    if (d->singletonPending) {
        d->singletonPending = false;
        d->hasRow = true;
        return true;
    }
    if (!d->cursorOpen)
        return false;
    fbapi::Status status;
    ISC_STATUS result = isc_dsql_fetch(&status, &d->handle, Dialect, d->out.Get());
    if (status.ConnectionLost()) {
        // The cursor is gone with its attachment.
        d->cursorOpen = false;
        FTransaction.ConnectionLost();
        // A server learns of a select with its first fetch, so a dropped
        // attachment shows here: before any row reached the caller the
        // select runs again (Execute attaches anew), else the error stands.
        if (!d->rowsFetched) {
            // The parameters still hold their values, so this binds and opens the same select
            // again. It is tried once; a second loss is raised by the check below.
            Execute();
            status = fbapi::Status();
            result = isc_dsql_fetch(&status, &d->handle, Dialect, d->out.Get());
            if (status.ConnectionLost()) {
                d->cursorOpen = false;
                FTransaction.ConnectionLost();
            }
        }
    }
    // Firebird returns 100 at the end of the cursor. It is closed here, and further calls return
    // false until the next Execute.
    if (result == 100) {
        Close();
        return false;
    }
    fbapi::Check(status, d->sql);
    FTransaction.NoteWork();
    d->hasRow = true;
    d->rowsFetched = true;
    return true;
}

void FbStatement::Close()
{
    d->singletonPending = false;
    d->hasRow = false;
    if (!d->cursorOpen)
        return;
    d->cursorOpen = false;
    // A cursor that its transaction's end already closed reports an error; nothing to do then.
    fbapi::Status status;
    // DSQL_close ends only the cursor; the statement stays prepared and can be executed again,
    // unlike after DSQL_drop.
    isc_dsql_free_statement(&status, &d->handle, DSQL_close);
}

int FbStatement::ColumnCount() const
{
    return int(d->columns.size());
}

const FbColumn &FbStatement::Column(int index) const
{
    if (index < 0 || index >= ColumnCount())
        throw EDatabaseError(QStringLiteral("{Нет столбца номер %d в результате запроса}"), {QString::number(index + 1)});
    return d->columns.at(index);
}

int FbStatement::ColumnIndex(const QString &name) const
{
    // Compares the alias, not the underlying field name; of several columns with the same name the
    // first wins.
    for (int i = 0; i < ColumnCount(); ++i) {
        if (d->columns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant FbStatement::Value(int index) const
{
    // Called only for its range check, which raises on a bad index.
    Column(index);
    if (!d->hasRow)
        throw EDatabaseError(QStringLiteral("{Нет текущей строки результата запроса}"));
    return d->Decode(index, FTransaction);
}

QVariant FbStatement::Value(const QString &name) const
{
    const int index = ColumnIndex(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("{Нет столбца %s в результате запроса}"), {name});
    return Value(index);
}

bool FbStatement::IsNull(int index) const
{
    Column(index);
    if (!d->hasRow)
        throw EDatabaseError(QStringLiteral("{Нет текущей строки результата запроса}"));
    // Reads the indicator without decoding, so it costs no blob read and works for unsupported
    // column types too.
    return *d->out.Var(index).sqlind < 0;
}

qint64 FbStatement::RowsAffected() const
{
    if (!d->prepared)
        return 0;
    static const char item = isc_info_sql_records;
    char answer[64] = {};
    fbapi::Status status;
    isc_dsql_sql_info(&status, &d->handle, 1, &item, sizeof answer, answer);
    fbapi::Check(status, d->sql);
    if (answer[0] != isc_info_sql_records)
        return 0;
    qint64 rows = 0;
    // Skips the outer tag and its two-byte length; the counters follow, each with a tag, a length
    // and a value.
    const char *cursor = answer + 3;
    const char *end = answer + sizeof answer;
    while (cursor + 3 <= end && *cursor != isc_info_end) {
        const char tag = *cursor;
        const short length = short(isc_vax_integer(cursor + 1, 2));
        if (length < 0 || length > 8 || cursor + 3 + length > end)
            break; // a malformed answer: count what was read
        const qint64 count = isc_vax_integer(cursor + 3, length);
        // Firebird also counts the rows it read. An UPDATE that reads 3 rows and changes 3 gives
        // 3, not 6, because the select counter is left out.
        if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count || tag == isc_info_req_delete_count)
            rows += count;
        cursor += 3 + length;
    }
    return rows;
}

namespace {

void ExecuteWith(FbStatement &statement, const QVariantList &params)
{
    // Values go in by position. Missing ones stay NULL, while one too many raises in SetParam.
    for (int i = 0; i < params.size(); ++i)
        statement.SetParam(i, params.at(i));
    statement.Execute();
}

} // namespace

void FbExecute(FbTransaction &transaction, const QString &sql, const QVariantList &params)
{
    FbStatement statement(transaction, sql);
    ExecuteWith(statement, params);
}

QVariant FbSelectValue(FbTransaction &transaction, const QString &sql, const QVariantList &params)
{
    FbStatement statement(transaction, sql);
    ExecuteWith(statement, params);
    // No row and a NULL in the first column both give an invalid QVariant, so the caller cannot
    // tell them apart.
    return statement.Fetch() ? statement.Value(0) : QVariant();
}

qint64 FbGenId(FbTransaction &transaction, const QString &generator, qint64 increment)
{
    return FbGeneratorStep(transaction, generator, increment).Next();
}

// A generator name cannot be a parameter, so it becomes part of the text after passing through
// CheckSqlName. The increment is fixed there as well, for the life of the object.
FbGeneratorStep::FbGeneratorStep(FbTransaction &transaction, const QString &generator, qint64 increment)
    : FStatement(transaction, QStringLiteral("select gen_id(") + CheckSqlName(generator) + QStringLiteral(", ") +
                                  QString::number(increment) + QStringLiteral(") from RDB$DATABASE"))
{
}

// Runs the prepared select again for each step and returns the generator's value after the
// increment: from 40 with increment 10 it gives 50. A rollback does not take the step back.
qint64 FbGeneratorStep::Next()
{
    FStatement.Execute();
    const qint64 value = FStatement.Fetch() ? FStatement.Value(0).toLongLong() : 0;
    // Closes the cursor at once, so none stays open between two steps.
    FStatement.Close();
    return value;
}

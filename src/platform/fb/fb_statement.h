#pragma once

#include "platform/fb/fb_transaction.h"

#include <QString>
#include <QVariant>

#include <memory>

// How a result column arrives. Dialect 1 gives NUMERIC/DECIMAL as doubles
// (scaled integers included) and DATE as a timestamp.
enum class FbFieldType {
    SmallInt,  // int
    Integer,   // int
    BigInt,    // qlonglong
    Double,    // double
    Timestamp, // QDateTime, local time
    Text,      // QString in the connection's character set
    Bytes,     // QByteArray: CHAR/VARCHAR in OCTETS
    TextBlob,  // QString: BLOB SUB_TYPE 1
    Blob,      // QByteArray: any other blob
    Unsupported,
};

struct FbColumn {
    QString Name;      // the name the statement gives the column (its alias)
    QString FieldName; // the table column it comes from; empty for an expression
    QString Relation;  // the table it comes from; empty for an expression
    FbFieldType Type = FbFieldType::Unsupported;
    int Scale = 0;     // negative for NUMERIC/DECIMAL
    int Size = 0;      // characters for texts, bytes for the others
    bool Nullable = true;
};

// One SQL statement on a transaction: typed parameters in, rows out.
// Values travel as QVariant: an invalid QVariant is NULL, and each column's
// type is fixed by FbColumn (see FbFieldType for the QVariant type of each).
// Parameters are "?" or ":name"; a name used twice is set once.
//
// The statement prepares on its transaction's connection and prepares again
// by itself after the connection was closed and reopened, or dropped by the
// server and attached again (see FbTransaction for when it runs again).
class FbStatement {
public:
    explicit FbStatement(FbTransaction &transaction);
    FbStatement(FbTransaction &transaction, const QString &sql);
    ~FbStatement();
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    FbTransaction &Transaction() const { return FTransaction; }

    void Prepare(const QString &sql);
    const QString &SQL() const;

    int ParamCount() const;
    // The name of parameter i (upper-cased), empty for "?".
    QString ParamName(int index) const;
    void SetParam(int index, const QVariant &value);
    void SetParam(const QString &name, const QVariant &value);
    // Every parameter back to NULL.
    void ClearParams();

    // Runs the statement; a select opens its cursor, an EXECUTE PROCEDURE with
    // output parameters gives one row.
    void Execute();
    // Moves to the next row; false after the last one.
    bool Fetch();
    // Closes an open cursor (Execute does so itself).
    void Close();

    int ColumnCount() const;
    const FbColumn &Column(int index) const;
    // -1 when no column has that name (compared without regard to case).
    int ColumnIndex(const QString &name) const;
    // Value of a column of the current row.
    QVariant Value(int index) const;
    QVariant Value(const QString &name) const;
    bool IsNull(int index) const;

    // Rows inserted, updated or deleted by the last execution.
    qint64 RowsAffected() const;

private:
    void PrepareOnce(const QString &sql);
    void ExecuteOnce();

    struct Impl;
    FbTransaction &FTransaction;
    std::unique_ptr<Impl> d;
};

// Runs one statement with parameters and no result rows.
void FbExecute(FbTransaction &transaction, const QString &sql, const QVariantList &params = {});
// The first column of the first row, NULL when there is no row.
QVariant FbSelectValue(FbTransaction &transaction, const QString &sql, const QVariantList &params = {});
// gen_id(generator, increment): the value after the step; increment 0 reads the current value.
qint64 FbGenId(FbTransaction &transaction, const QString &generator, qint64 increment = 1);

// One generator's step through a statement prepared once, for callers that
// take many values of it.
class FbGeneratorStep {
public:
    FbGeneratorStep(FbTransaction &transaction, const QString &generator, qint64 increment);
    // The generator's value after one more step.
    qint64 Next();

private:
    FbStatement FStatement;
};

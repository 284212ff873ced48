#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataSet;

// A source of records that data bands walk, known to templates and scripts
// by its user name. Records are numbered from 0; past the last one the
// source stands at its end.
class ReportDataSource {
public:
    explicit ReportDataSource(QString userName) : FUserName(std::move(userName)) {}
    virtual ~ReportDataSource() = default;
    ReportDataSource(const ReportDataSource &) = delete;
    ReportDataSource &operator=(const ReportDataSource &) = delete;

    const QString &UserName() const { return FUserName; }
    // The class scripts see the source as.
    virtual QString ScriptClassName() const = 0;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0;
    virtual int RecordCount() const = 0;

    virtual QStringList FieldNames() const = 0;
    // The current record's value of a field; an unknown field throws.
    virtual QVariant Value(const QString &field) const = 0;

private:
    QString FUserName;
};

// The records of a data set, which stays owned by its caller.
class DataSetSource : public ReportDataSource {
public:
    DataSetSource(DataSet &dataSet, QString userName);

    QString ScriptClassName() const override { return QStringLiteral("TfrxDBDataset"); }
    // The data set the source is bound to.
    DataSet &Data() const { return FDataSet; }
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    int RecNo() const override;
    int RecordCount() const override;
    QStringList FieldNames() const override;
    QVariant Value(const QString &field) const override;

private:
    DataSet &FDataSet;
};

// Records that the caller computes: it sets how many there are, is told
// which record the source moved to, and gives the values of its fields.
class UserDataSource : public ReportDataSource {
public:
    using MoveHandler = std::function<void(int record)>;
    using ValueHandler = std::function<QVariant(const QString &field)>;

    UserDataSource(QString userName, QStringList fields = {});

    QString ScriptClassName() const override { return QStringLiteral("TfrxUserDataset"); }
    void SetRecordCount(int count);
    void SetOnMove(MoveHandler handler) { FOnMove = std::move(handler); }
    void SetOnValue(ValueHandler handler) { FOnValue = std::move(handler); }

    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return FRecNo >= FRecordCount; }
    int RecNo() const override { return FRecNo; }
    int RecordCount() const override { return FRecordCount; }
    QStringList FieldNames() const override { return FFields; }
    QVariant Value(const QString &field) const override;

private:
    void MoveTo(int record);

    QStringList FFields;
    int FRecordCount = 0;
    int FRecNo = 0;
    MoveHandler FOnMove;
    ValueHandler FOnValue;
};

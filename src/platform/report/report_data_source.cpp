/*
 * Lets bands walk either a data set or records computed by the caller through one interface. Both
 * kinds number records from 0, and at the end RecNo equals RecordCount.
 */
#include "platform/report/report_data_source.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

DataSetSource::DataSetSource(DataSet &dataSet, QString userName)
    : ReportDataSource(std::move(userName))
    , FDataSet(dataSet)
{
}

void DataSetSource::First()
{
    FDataSet.First();
}

void DataSetSource::Next()
{
    FDataSet.Next();
}

void DataSetSource::Prior()
{
    FDataSet.Prior();
}

bool DataSetSource::Eof() const
{
    // A closed data set counts as ended, so a walk over it stops at once.
    return !FDataSet.Active() || FDataSet.Eof();
}

int DataSetSource::RecNo() const
{
    // The data set counts from 1: of 5 records the first gives 0, and the end gives 5.
    return Eof() ? RecordCount() : FDataSet.RecNo() - 1;
}

int DataSetSource::RecordCount() const
{
    return FDataSet.Active() ? FDataSet.RecordCount() : 0;
}

QStringList DataSetSource::FieldNames() const
{
    QStringList names;
    for (int i = 0; i < FDataSet.FieldCount(); ++i)
        names.append(FDataSet.Fields().At(i)->FieldName());
    return names;
}

QVariant DataSetSource::Value(const QString &field) const
{
    return FDataSet.FieldByName(field)->Value();
}

UserDataSource::UserDataSource(QString userName, QStringList fields)
    : ReportDataSource(std::move(userName))
    , FFields(std::move(fields))
{
}

void UserDataSource::SetRecordCount(int count)
{
    FRecordCount = qMax(0, count);
    // A shorter count pulls the position back to the new end; FOnMove is not called.
    FRecNo = qMin(FRecNo, FRecordCount);
}

void UserDataSource::First()
{
    MoveTo(0);
}

void UserDataSource::Next()
{
    MoveTo(qMin(FRecNo + 1, FRecordCount));
}

void UserDataSource::Prior()
{
    MoveTo(qMax(FRecNo - 1, 0));
}

void UserDataSource::MoveTo(int record)
{
    FRecNo = record;
    // FRecNo is set before the handler runs; at the end there is no record to announce.
    if (FOnMove && !Eof())
        FOnMove(FRecNo);
}

QVariant UserDataSource::Value(const QString &field) const
{
    // An empty field list lets any name through.
    if (!FFields.isEmpty() && !FFields.contains(field, Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("{Поле %s не найдено в наборе данных %s}"), {field, UserName()});
    if (Eof() || !FOnValue)
        return {};
    return FOnValue(field);
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class FbTransaction;

// The name under which a batch's cut jobs are numbered in opthistory: the
// batch name, or the orders window's calendar date as a date text when the
// batch has none.
QString OptHistoryName(const QString &BatchName, const QDate &CalendarDate);

// The serial number proposed for the first job of a batch: the SN of the
// batch's latest row + 1, 1 when it has none.
int NextOptHistorySerial(FbTransaction &Transaction, const QString &Name);
// A closed cut job's row, committed.
void InsertOptHistory(FbTransaction &Transaction, const QString &Name, int SerialNumber, const QDateTime &When);

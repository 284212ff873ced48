#pragma once

#include "glazing_bar_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One portion of a construction placed into a cut job.
struct JobEntry {
    int OrderID = 0;
    int ConstructionID = 0;
    int Pieces = 0;
    QString OrderNo;
    QString Position;
    int FirstPiece = 0; // index of its first piece within the construction
};

// A profile-cutting job of a production batch as the preparation fills it.
struct CutJob {
    static constexpr int MaxEntries = 10000;

    int Number = 0; // 1..MaxCutJobs, in opening order
    int SerialNumber = 0;
    QString Name;
    QString Key; // the split key of its group
    int Pieces = 0;
    int Sashes = 0;
    std::vector<JobEntry> Entries;
    QStringList OrderNumbers; // in placement order, each once
    // The drawing pages of each placed portion, zlib-compressed; empty where
    // the portion's calculation drew nothing.
    std::vector<QByteArray> Drawings;
    // The glazing-bar records of its placed portions' calculations, in
    // placement order.
    std::vector<GlazingBarRecord> GlazingBars;

    bool HoldsOrder(int OrderID) const;
};

constexpr int MaxCutJobs = 100;

// The serial number of job Job when the batch's cutting starts at FirstCut.
int JobSerialNumber(int FirstCut, int Job);
// The preparation's job name: batch name, "-", the serial number with at
// least two digits.
QString PreparationJobName(const QString &BatchName, int FirstCut, int Job);
// The marks' job name: the serial number as plain text.
QString MarkJobName(const QString &BatchName, int FirstCut, int Job);

// The first label of a job row: number, key, pieces and sashes once it holds
// a portion; before that the number, the key's text up to two characters
// before its first "-" and "0 шт.".
QString JobRowCaption(const CutJob &Job, bool OneJob);
// "( " + the job's order numbers joined by ", " + " )".
QString JobOrdersCaption(const CutJob &Job);

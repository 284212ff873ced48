#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class DataSet;

// The writes of one command over several data sets, also of several
// databases. Every change that the data sets given apply while it lasts goes
// into one transaction per database, nothing is committed before Commit, and
// a record the database refuses raises Refused (a translated text) with the
// database's message. Ended without Commit (a failure), everything written
// is rolled back and the data sets show what the database holds again. The
// data sets' handlers after an apply (the views that follow, a window's
// count of writes) run once, after the commit.
class JointApply {
public:
    // The data sets must be open.
    JointApply(const QList<DataSet *> &Data, QString Refused);
    ~JointApply();
    JointApply(const JointApply &) = delete;
    JointApply &operator=(const JointApply &) = delete;

    // Posts the data set's record in hand and writes its pending changes.
    void Apply(DataSet &Data);
    void Commit();

private:
    struct Held;
    struct Database;
    void CheckRefusal();
    void Restore();
    void Undo();

    std::vector<std::unique_ptr<Held>> FHeld;
    std::vector<std::unique_ptr<Database>> FDatabases;
    QString FRefused;
    QString FRefusal;
    bool FDone = false;
};

#pragma once

#include "data/brsrv.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class DataSet;
#include <ostream>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QStringList &list, std::ostream *out);

// The user every database test logs in as.
inline const QString TestUser = QStringLiteral("tester");

// A fresh temporary folder for one test, which the connection values point
// to. Installed() fills it with the five databases as the system installs
// them; Started() with the same databases after the schema steps and version
// 187; SessionStarted() after a first working session: the login of TestUser,
// the schema steps and the main data module's start (which writes 187). All
// are copies of templates that the first test process of a build creates.
class DataTestFolder {
public:
    DataTestFolder();
    QString Path(const QString &fileName = QString()) const;
    void Installed() const;
    void Started() const;
    void SessionStarted() const;

private:
    QTemporaryDir FDir;
};

// A value read through an attachment of its own to the database (as the
// connection values' database user), so that only committed work counts.
QVariant CommittedValue(const QString &databaseName, const QString &sql, const QVariantList &params = {});

// A client data set of a data module on the module's provider "dsp_" + Table
// (made when missing): named after its table, tagged with its database code,
// indexed on Index and open.
std::unique_ptr<DataSet> OpenBoundDataSet(TBRSRV &module, const QString &Table, int Code,
                                          const QString &Index = QStringLiteral("ID"));

// The access module for TestUser on the folder's databases.
std::unique_ptr<TBRSRV> NewModule();

// A start of the working session as far as the schema goes: the login's
// table upgrades, every schema step and the version written at the end.
void RunStart(TBRSRV &module);

// The password of TestUser.
inline const QString TestPassword = QStringLiteral("secret");
// The access module after the login of TestUser (made on first login) and
// the schema steps, as the working session has it before its data modules.
std::unique_ptr<TBRSRV> LoggedInModule();

// Counts the schema statements sent while it lives.
class SchemaStatementCounter {
public:
    SchemaStatementCounter();
    ~SchemaStatementCounter();
    const QStringList &Statements() const;
};

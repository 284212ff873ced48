/*
 * Finds the clients' catalogue databases below a folder and gathers their profile and fittings
 * system names in one XML list. SurveyClientCatalogues picks the files and calls SurveyCatalogue
 * for each, which opens a connection of its own with the session's database user and appends to
 * the shared list. ClientsRootFolder only settles a path and touches neither.
 */
#include "catalogue/client_survey.h"

#include "foundation/connection_values.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFileInfo>

namespace {

// Each client catalogue is released within a minute of its last use.
constexpr int SurveyIdleTimer = 60000;

void SurveyCatalogue(const QString &FileName, TXMLItem &Into)
{
    FbConnection connection;
    connection.SetDatabaseName(FileName);
    connection.SetUserName(Connection().DatabaseUser);
    connection.SetPassword(Connection().DatabasePassword);
    connection.SetIdleTimer(SurveyIdleTimer);
    connection.Open();
    FbTransaction transaction(connection);
    transaction.StartTransaction();
    // The parameters label the two halves of the union. Firebird cannot infer the type of a bare
    // parameter in a select list, hence the casts.
    FbStatement rows(transaction, QStringLiteral("select cast(? as varchar(20)) as ZTYPE, PROFNAME as NAME from profsys "
                                                 "union all "
                                                 "select cast(? as varchar(20)), FURN from furn"));
    rows.SetParam(0, QStringLiteral("Профиль"));
    rows.SetParam(1, QStringLiteral("Фурнитура"));
    rows.Execute();
    while (rows.Fetch()) {
        // Numbering goes on from the children already present: with four in the list the next row
        // is R5, whichever catalogue it comes from.
        TXMLItem *row = Into.New(QStringLiteral("R") + QString::number(Into.Count() + 1));
        for (int column = 0; column < rows.ColumnCount(); ++column)
            row->NamedItem(rows.Column(column).Name)->SetText(rows.Value(column).toString());
        row->NamedItem(QStringLiteral("FileName"))->SetText(FileName);
    }
    rows.Close();
    // The survey only reads, so there is nothing to commit.
    transaction.Rollback();
}

} // namespace

QString ClientsRootFolder()
{
    QString folder = Connection().ClientsFolder;
    if (folder.isEmpty())
        folder = LoadStringFromRegistry(RegistryLocalMachine, QStringLiteral("\\Software\\Qel\\Brelmox"),
                                        QStringLiteral("ClientsFolder"));
    if (folder.isEmpty())
        folder = Connection().DataFolder + QStringLiteral("clients/");
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void SurveyClientCatalogues(const QString &Folder, TXMLItem &Into)
{
    QStringList files;
    FindFiles(files, Folder, QStringLiteral("*.fdb"), true);
    for (const QString &file : files) {
        if (QFileInfo(file).fileName().compare(QLatin1String("brglobal.fdb"), Qt::CaseInsensitive) != 0)
            continue;
        // Rows read before a failure already stand in Into. This count marks where the current
        // catalogue begins, so the handler can take back its rows and keep those of earlier ones.
        const int before = Into.Count();
        try {
            SurveyCatalogue(file, Into);
        } catch (const Exception &) {
            // A damaged or foreign catalogue adds nothing.
            while (Into.Count() > before)
                Into.Delete(Into.Count() - 1);
        }
    }
}

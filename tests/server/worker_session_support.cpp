/*
 * Prepares the data folder and the order request that the worker tests run on, and wraps a check
 * in a session with the worker's flags. FixtureCatalogueLogin asks SharedTemplate for a prepared
 * folder, which BuildFixtureCatalogueFolder fills by running one empty session and then exchanging
 * its catalogue rows for the fixture's. The constructor copies that folder's databases over those
 * of its own login and loads the order separately. The flags, the session and BRSRV are
 * process-wide, so sessions run one after another, and each is torn down and BRSRV freed before
 * the database files are opened directly or copied.
 */
#include "worker_session_support.h"

#include "calc_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"

#include "data/brsrv.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/process_flags.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "shell/login_f.h"
#include "shell/work_session.h"

#include "common/shared_template.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

void FixtureWindowsOrder(TECXMLParser &Order)
{
    // Filled inside the block below and used after it, so the fixture and its panel are gone
    // before the global model state is reset.
    QList<QByteArray> models;
    {
        // Each window calculated and written as the program stores a position.
        CalcFixture fixture;
        FixturePanel &panel = fixture.Panel();
        fixture.ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
        FixtureCalculation calculation(fixture);
        for (const QString &name : {QStringLiteral("base_window"), QStringLiteral("impost_window")}) {
            calculation.Calculate(fixture.RaiseModel(name));
            TECXMLParser model;
            SaveModelToXML(panel, calculation.Designer, model);
            models << model.SaveToBytesCompressed(0, 0, 0);
        }
    }
    // Calculating the windows went through process-wide load and calculation state. It is put back
    // to its defaults so that the login and session that follow in the same process don't start
    // from the last window.
    ModelLoad() = ModelLoadState();
    ModelFile() = ModelFileGlobals();
    ReturnCalcStateToFresh();
    TXMLItem *root = Order.Root();
    root->SetName(QStringLiteral("BrelmoxOffer"));
    root->NamedItem(QStringLiteral("PDF"))->SetAsBoolean(false);
    root->NamedItem(QStringLiteral("UTF8"))->SetAsBoolean(true);
    // Nodes count from 1: models[0], the base window, goes to Node1 and models[1], the impost
    // window, to Node2, each as hex text of its compressed document.
    for (int i = 0; i < models.size(); ++i)
        root->NamedItem(QStringLiteral("Constructions"))
            ->NamedItem(QStringLiteral("Node") + QString::number(i + 1))
            ->NamedItem(QStringLiteral("MODEL"))
            ->SetText(StreamToHex(models[i]));
}

// Folder must end with a separator, because file names are appended to it directly.
void TakeFixtureCatalogue(const QString &Folder)
{
    const QString file = QStringLiteral("BRGLOBAL.FDB");
    FbConnection source;
    source.SetDatabaseName(FixtureTemplateFolder() + QLatin1Char('/') + file);
    source.SetUserName(QStringLiteral("SYSDBA"));
    FbConnection target;
    target.SetDatabaseName(Folder + file);
    target.SetUserName(QStringLiteral("SYSDBA"));
    for (const FixtureStoredTable &table : FixtureStoredTables()) {
        if (table.File != file)
            continue;
        const QString name = CheckSqlName(table.Table);
        FbStatement rows(source.DefaultTransaction(), QStringLiteral("select * from ") + name);
        rows.Execute();
        // Only the columns both schemas have.
        QStringList known;
        // Firebird keeps unquoted names in upper case and pads them with blanks, hence toUpper on
        // the parameter and trim on the result.
        FbStatement fields(target.DefaultTransaction(),
                           QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ?"));
        fields.SetParam(0, table.Table.toUpper());
        fields.Execute();
        while (fields.Fetch())
            known << fields.Value(0).toString();
        QStringList columns;
        QStringList marks;
        // Source positions of the shared columns. If only columns 0 and 2 of three are shared,
        // this holds 0 and 2, and parameter 1 of the insert is bound to source column 2.
        QList<int> taken;
        for (int i = 0; i < rows.ColumnCount(); ++i) {
            if (!known.contains(rows.Column(i).Name))
                continue;
            columns << CheckSqlName(rows.Column(i).Name);
            marks << QStringLiteral("?");
            taken << i;
        }
        // The deletes and inserts of all tables share one transaction, committed after the loop,
        // so the old rows are not given up for good until every table is filled.
        FbExecute(target.DefaultTransaction(), QStringLiteral("delete from ") + name);
        FbStatement insert(target.DefaultTransaction(), QStringLiteral("insert into ") + name + QStringLiteral(" (") +
                                                             columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                                                             marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        while (rows.Fetch()) {
            for (int i = 0; i < taken.size(); ++i)
                insert.SetParam(i, rows.Value(taken[i]));
            insert.Execute();
        }
    }
    target.DefaultTransaction().Commit();
    source.DefaultTransaction().Commit();

    // A purchase price for every object, so that orders have totals.
    FbConnection prices;
    prices.SetDatabaseName(Folder + QStringLiteral("BRPRICES.FDB"));
    prices.SetUserName(QStringLiteral("SYSDBA"));
    // Read after the commit above, so the prices are keyed by the fixture's goods and not by those
    // of the first start.
    FbStatement goods(target.DefaultTransaction(), QStringLiteral("select ID from goods"));
    goods.Execute();
    while (goods.Fetch())
        FbExecute(prices.DefaultTransaction(),
                  QStringLiteral("update or insert into MATPRICES (ID, C_ID, M_ID, P_IN1, P_IN) values (?, 1, 1, ?, ?) "
                                 "matching (ID)"),
                  {goods.Value(0), EncodeStoredValue(10), EncodeStoredValue(10)});
    target.DefaultTransaction().Commit();
    prices.DefaultTransaction().Commit();
}

int CountOf(FbTransaction &Transaction, const QString &Select)
{
    FbStatement query(Transaction, Select);
    query.Execute();
    return query.Fetch() ? query.Value(0).toInt() : -1;
}

namespace {

// Lies beside the databases in the template but is no part of a data folder, so the constructor
// skips it when copying.
const QString OrderFile = QStringLiteral("order.xml");

// The data folder after the first session, the fixture's catalogue in it,
// and the order request beside.
void BuildFixtureCatalogueFolder(const QString &Path)
{
    QDir().mkpath(Path);
    TECXMLParser order;
    FixtureWindowsOrder(order);
    order.SaveToFile(Path + QLatin1Char('/') + OrderFile);
    FirstStartLogin login;
    if (!login.Prepared)
        return;
    // The check is empty because only the session's effect on the folder is wanted: it leaves the
    // schema that the rows are then fitted to.
    RunInSession(login, [] {});
    // The clear thread has to end before BRSRV is freed, and both come before the databases are
    // opened directly and copied as plain files.
    WaitForClearThread();
    FreeBRSRV();
    TakeFixtureCatalogue(login.Folder());
    for (const QString &file : QDir(login.Folder()).entryList(QDir::Files))
        CopyTemplateFile(login.Folder() + file, Path + QLatin1Char('/') + file);
}

} // namespace

FixtureCatalogueLogin::FixtureCatalogueLogin()
{
    if (!Login.Prepared)
        return;
    const QString folder = SharedTemplate(QStringLiteral("worker_session"), ProgramBuildKey(), BuildFixtureCatalogueFolder);
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        if (file == OrderFile)
            continue;
        // The first start already left files under these names; they make way for the template's.
        QFile::remove(Login.Folder() + file);
        CopyTemplateFile(folder + QLatin1Char('/') + file, Login.Folder() + file);
    }
    Order.LoadFromFile(folder + QLatin1Char('/') + OrderFile);
}

void RunInWorkerSession(FirstStartLogin &Login, const std::function<void()> &Check)
{
    // the flags the worker's start sets
    Flags().ServiceMode = true;
    Flags().ServerOfferLoad = true;
    Flags().QuietXMLMerge = true;
    {
        MessageLog messages(mrOk);
        if (Login.Window().ConnectAExecute())
            Check();
        else
            ADD_FAILURE() << "no session: " << messages.Texts.join(QLatin1Char('\n')).toStdString();
        // Runs after a refused login too, so both outcomes leave by the same path.
        Session().TearDown();
    }
    // The flags go to false, not to their earlier values, so a caller that had set one must set it
    // again.
    Flags().ServiceMode = false;
    Flags().ServerOfferLoad = false;
    Flags().QuietXMLMerge = false;
    // BRSRV is gone on return, so Check has to copy out what the caller needs later, such as a
    // count or the catalogue marker. The same login can then be used for another session.
    WaitForClearThread();
    FreeBRSRV();
}

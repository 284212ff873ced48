/*
 * Upgrades an old catalogue database in place, in two stages that ConvertBase003 runs once its
 * checks pass. The first stage opens the file on a connection of its own, folds parameter rows
 * into texts, numbers pane types, deletes some goods and commits. The second stage points the
 * process-wide connection values at the same folder, brings up a session with its global modules,
 * writes the configuration and then runs the hooks. The hooks are set from outside through
 * CatalogueConversionHooks, before ConvertBase003 is called. An Exception from either stage ends
 * as exit code 1.
 */
#include "shell/maintenance/convert_base003.h"

#include "foundation/utils/command_line.h"
#include "shell/maintenance/maintenance_base.h"

#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

// Stored in the configuration as it stands: the braces of the second line go into the UserRekv
// item with the text.
const QString ContactText = QStringLiteral("Brelmox\r\n{Служба поддержки пользователей Brelmox}");

struct Row {
    QVariant Id;
    QString Text;
};

// Reads the whole result before returning, so callers can update the same tables while they walk
// the rows. Text is the second column, or empty when the query selects only one.
std::vector<Row> Rows(FbTransaction &Transaction, const QString &Sql, const QVariantList &Params = {})
{
    std::vector<Row> rows;
    FbStatement query(Transaction, Sql);
    for (int i = 0; i < Params.size(); ++i)
        query.SetParam(i, Params[i]);
    query.Execute();
    while (query.Fetch())
        rows.push_back({query.Value(0), query.ColumnCount() > 1 ? query.Value(1).toString() : QString()});
    return rows;
}

// Joins NAME (and "=" with the value when there is one) of the rows with ",".
QString JoinedParameters(FbTransaction &Transaction, const QString &Sql, const QVariant &Id, bool AlwaysValue)
{
    FbStatement query(Transaction, Sql);
    query.SetParam(0, Id);
    query.Execute();
    QStringList parts;
    while (query.Fetch()) {
        const QString value = query.Value(QStringLiteral("PVALUE")).toString();
        QString part = query.Value(QStringLiteral("NAME")).toString();
        // With AlwaysValue off, parameters A with value 5 and B with none give "A=5,B"; with it
        // on, an empty value would still give "B=".
        if (AlwaysValue || !value.isEmpty())
            part += QLatin1Char('=') + value;
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// Builds the parameter texts of goods and links from the parameter rows, then deletes those rows.
// The delete has to stay last, because both loops read params. Goods and links without parameters
// keep the text they have.
void ConvertParameterTables(FbTransaction &T)
{
    FbExecute(T, QStringLiteral("update articuls set parenttip = 202 where parenttip = 2"));
    FbExecute(T, QStringLiteral("update goods set mat_expr = '[L]' where mat_expr = '[L]+6'"));
    for (const Row &goods : Rows(T, QStringLiteral("select id from goods"))) {
        const QString text = JoinedParameters(
            T, QStringLiteral("select name as NAME, expr as PVALUE from params where p_id = ? order by id"), goods.Id, false);
        if (!text.isEmpty())
            FbExecute(T, QStringLiteral("update goods set params = ? where id = ?"), {text, goods.Id});
    }
    for (const Row &link : Rows(T, QStringLiteral("select id from links"))) {
        const QString text = JoinedParameters(
            T,
            QStringLiteral("select params.name as NAME, prmvalues.zvalue as PVALUE from prmvalues "
                           "left join params on params.id = prmvalues.p_pid "
                           "where prmvalues.l_pid = ? and prmvalues.zvalue <> '' order by prmvalues.id"),
            link.Id, true);
        if (!text.isEmpty())
            FbExecute(T, QStringLiteral("update links set params = ? where id = ?"), {text, link.Id});
    }
    // Only positive ids go. Rows with negative ids stay, among them the place of row -4, which
    // ConvertWithTheSession rewrites with the update marker.
    FbExecute(T, QStringLiteral("delete from params where id > 0"));
    FbExecute(T, QStringLiteral("delete from prmvalues"));
}

// Numbers the pane types that have no w yet, from 1 within each pid, then moves the lists in
// articuls.parent2 to match. The numbers are collected first and written after the cursor has been
// read to its end.
void NumberPaneTypes(FbTransaction &T)
{
    FbStatement query(T, QStringLiteral("select id, pid from panetypes where (w = 0) or (w is null) order by pid, id"));
    query.Execute();
    std::vector<std::pair<QVariant, int>> numbers;
    QVariant pid;
    int n = 0;
    while (query.Fetch()) {
        // The order by pid keeps a group together, so a change of pid restarts the count: rows
        // with pid 5, 5, 7 get 1, 2, 1. The empty test makes the first row open a group whatever
        // its pid is.
        if (numbers.empty() || query.Value(1) != pid) {
            pid = query.Value(1);
            n = 0;
        }
        numbers.emplace_back(query.Value(0), ++n);
    }
    // Also protects parent2: the numbers written below are never 0, so a later run finds no
    // unnumbered rows and does not shift the lists a second time.
    if (numbers.empty())
        return;
    for (const auto &[id, number] : numbers)
        FbExecute(T, QStringLiteral("update panetypes set w = ? where id = ?"), {number, id});
    // Each number in the list goes up by one and the list gets a "--" prefix, so "0,2" becomes
    // "--1,3".
    for (const Row &articul : Rows(T, QStringLiteral("select id, parent2 from articuls where parent2 <> ''"))) {
        QStringList list = articul.Text.split(QLatin1Char(','));
        for (QString &item : list)
            item = QString::number(StrToInt(item) + 1);
        FbExecute(T, QStringLiteral("update articuls set parent2 = ? where id = ?"),
                  {QString(QStringLiteral("--") + list.join(QLatin1Char(','))), articul.Id});
    }
}

// Steps on the old tables, committed together.
void ConvertOldTables(const QString &Base)
{
    FbConnection connection;
    OpenMaintenanceBase(connection, Base);
    FbTransaction transaction(connection);
    // ConvertParameterTables deletes the positive ids it tests for here, so a catalogue already
    // through this step skips it.
    if (!Rows(transaction, QStringLiteral("select id from params where id > 0")).empty())
        ConvertParameterTables(transaction);
    NumberPaneTypes(transaction);
    // In LIKE the underscore stands for any one character, so at least one character must precede
    // the word; a name that begins with it is not matched by this pattern.
    FbExecute(transaction, QStringLiteral("delete from goods where mat_name like '%_стеклопакет%'"));
    FbExecute(transaction, QStringLiteral("delete from goods where mat_name like '%непр. стеклопакет%'"));
    FbExecute(transaction, QStringLiteral("update pricl set zdsc = opisanie"));
    FbExecute(transaction, QStringLiteral("update rassh set zdsc = w"));
    transaction.Commit();
    connection.Close();
}

// The logo the converted catalogue's configuration carries, as PNG.
QByteArray LogoPng()
{
    // A plain one-colour rectangle, written as BMP first because ConvertBitmapStream then turns
    // the same byte array into PNG.
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(0x1f, 0x4e, 0x79));
    QByteArray stream;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "BMP");
    ConvertBitmapStream(stream, QStringLiteral(".png"));
    return stream;
}

// Works on process-wide state: the connection values changed here are not put back, while the
// session globals are reset by the guard further down.
void ConvertWithTheSession(const QString &Base)
{
    ConnectionValues &values = Connection();
    values.ServerPrefix.clear();
    values.DataFolder = QFileInfo(Base).absolutePath() + QLatin1Char('/');
    values.OffersFolder = values.DataFolder;
    TBRSRV module;
    module._UserName = QStringLiteral("1");
    // For a catalogue in /data the folder becomes "/data/" and this file "/data/BR_1.FDB". An
    // existing personal database is kept.
    const QString personal = values.OffersFolder + QStringLiteral("BR_1.FDB");
    if (!QFileInfo::exists(personal))
        module.CreateBase(personal);
    module.SetDBPaths(true);
    module.CreateBases();
    FbExecute(module.IBTransactionG(), QStringLiteral("update lamtypes set code = id"));
    FbExecute(module.IBTransactionG(),
              QStringLiteral("update articuls set orderid = 1 where id in (205, 540, 605, 705, 805, 125, 29)"));
    module.IBTransactionG().Commit();

    // The catalogue editor's conversions reach the session through its globals.
    TBRSRV *const previous = BRSRV;
    BRSRV = &module;
    const auto dmr = std::make_unique<TDMr>(module);
    DMr = dmr.get();
    const auto dm = std::make_unique<TDM>(module);
    DM = dm.get();
    // Declared after dm and dmr, so it runs before they are destroyed and no global is left
    // pointing at a dead module.
    const auto clear = qScopeGuard([previous] {
        DM = nullptr;
        DMr = nullptr;
        BRSRV = previous;
    });
    WaitForClearThread();

    // Matching on id makes this work whether row 1 exists or not; either way i1 ends as 0.
    FbExecute(module.IBTransactionU(), QStringLiteral("update or insert into userconfigu (id, i1) values (1, 0) matching (id)"));
    module.IBTransactionU().CommitRetaining();
    TXMLItem *global = dm->GlobalConfigDoc().Root();
    global->NamedItem(QStringLiteral("UserRekv"))->SetText(ContactText);
    global->NamedItem(QStringLiteral("LOGOPNG"))->SetText(StreamToHex(LogoPng()));

    // The same GUID goes into params row -4 and into the UpdateGuid item, so the database and its
    // configuration carry one marker. Deleting first keeps the insert from adding a second row -4.
    const QString guid = GetGUID();
    FbExecute(module.IBTransactionG(), QStringLiteral("delete from params where id = -4"));
    FbExecute(module.IBTransactionG(), QStringLiteral("insert into params (id, expr) values (-4, ?)"), {guid});
    module.IBTransactionG().CommitRetaining();
    global->NamedItem(QStringLiteral("UpdateGuid"))->SetText(guid);
    // Read once, so that the date and the time parts belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    global->NamedItem(QStringLiteral("UpdateTime"))
        ->SetText(now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                  now.time().toString(QStringLiteral("hh:mm:ss")));
    dm->SaveUserConfig(true, true, true);

    const CatalogueConversions &hooks = CatalogueConversionHooks();
    // Calling an empty std::function throws, so these calls rely on the Filled check in
    // ConvertBase003. They run after the configuration is saved, in the order the structure
    // declares.
    hooks.ConvertCatalogue30To31();
    hooks.ExcludeDuplicateObjects();
    hooks.CreateSubstitutionRules();
    hooks.LinkRecordsToObjects();
    hooks.RewriteMainProfiles();
}

} // namespace

// One instance for the whole process, created on the first call, so the hooks can be filled at any
// time before the conversion, whatever the start order.
CatalogueConversions &CatalogueConversionHooks()
{
    static CatalogueConversions hooks;
    return hooks;
}

// All checks come before the database is opened. The name is compared with case, so "brglobal.fdb"
// is refused.
int ConvertBase003(const QString &Base)
{
    try {
        if (!CatalogueConversionHooks().Filled())
            throw Exception(QStringLiteral("{Преобразования каталога недоступны}"));
        if (QFileInfo(Base).fileName() != QLatin1String("BRGLOBAL.FDB"))
            throw EFileError(QStringLiteral("{Каталог должен называться BRGLOBAL.FDB}: %s"), {Base});
        if (!QFileInfo::exists(Base))
            throw EFileError(QStringLiteral("{Файл не найден}: %s"), {Base});
        // Closes its connection before the session opens the same file. Its commit stands even
        // when the second stage fails.
        ConvertOldTables(Base);
        ConvertWithTheSession(Base);
    } catch (const Exception &error) {
        QTextStream(stdout) << error.Message() << Qt::endl;
        return 1;
    }
    return 0;
}

// An empty base is turned down by the file-name check in ConvertBase003.
int RunConvertBase003(const CommandLine &Arguments)
{
    QString base;
    Arguments.FindValue(QStringLiteral("Base"), base);
    return ConvertBase003(base);
}

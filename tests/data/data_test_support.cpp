#include "data_test_support.h"

#include "data/base_files.h"
#include "foundation/connection_values.h"
#include "platform/fb/fb_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

const QStringList BaseFiles = {QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("BROFFERS.FDB"),
                               QStringLiteral("BRPRICES.FDB"), QStringLiteral("BRCUTS.FDB"),
                               QStringLiteral("BR_TESTER.FDB")};

void PointConnectionAt(const QString &folder)
{
    ConnectionValues &values = Connection();
    values.ServerPrefix.clear();
    values.DataFolder = folder + QLatin1Char('/');
    values.OffersFolder = values.DataFolder;
    values.DatabaseUser = QStringLiteral("SYSDBA");
}

void BuildInstalled(const QString &folder)
{
    PointConnectionAt(folder);
    const ConnectionValues &values = Connection();
    const auto path = [&](const QString &file) -> QString { return values.DataFolder + file; };
    CreateInstalledBase(dbCatalogue, path(QStringLiteral("BRGLOBAL.FDB")), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbOrders, path(QStringLiteral("BROFFERS.FDB")), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbPrices, path(QStringLiteral("BRPRICES.FDB")), values.DatabaseUser, values.DatabasePassword);
    // The login creates the cutting and personal databases empty.
    TBRSRV module;
    module.CreateBase(path(QStringLiteral("BRCUTS.FDB")));
    module.CreateBase(path(QStringLiteral("BR_TESTER.FDB")));
    // Tests need no forced writes; the copies inherit this.
    FbService service(QString(), values.DatabaseUser, values.DatabasePassword);
    for (const QString &file : BaseFiles)
        service.SetWriteMode(path(file), FbService::WriteMode::Async);
}

void BuildStarted(const QString &folder)
{
    BuildInstalled(folder);
    const std::unique_ptr<TBRSRV> module = NewModule();
    RunStart(*module);
}

// Templates are rebuilt whenever the test program changes, and shared by
// the test processes of one build.
QString TemplateFolder(const QString &kind, void (*build)(const QString &))
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QByteArray stamp = (program.lastModified().toString(Qt::ISODateWithMs) + QString::number(program.size())).toUtf8();
    const QString key = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex().left(12));
    const QString root = QStringLiteral(BRELMOX_DATA_TEMPLATE_DIR);
    const QString folder = root + QStringLiteral("/data_") + kind + QLatin1Char('_') + key;
    QLockFile lock(root + QStringLiteral("/data_template.lock"));
    lock.setStaleLockTime(300000);
    if (!lock.lock())
        ADD_FAILURE() << "cannot lock the template folder";
    if (!QFileInfo::exists(folder)) {
        const QString building = folder + QStringLiteral(".new");
        QDir(building).removeRecursively();
        QDir().mkpath(building);
        build(building);
        if (!QDir().rename(building, folder))
            ADD_FAILURE() << "cannot place the template databases";
    }
    return folder;
}

void CopyTemplate(const QString &source, const QString &target)
{
    for (const QString &file : BaseFiles) {
        const QString copy = target + QLatin1Char('/') + file;
        if (!QFile::copy(source + QLatin1Char('/') + file, copy))
            ADD_FAILURE() << "cannot copy " << file.toStdString();
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
}

QStringList &CountedStatements()
{
    static QStringList statements;
    return statements;
}

QtMessageHandler previousHandler = nullptr;

void CountSchemaStatements(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "brelmox.schema") == 0 && message.startsWith(QLatin1String("schema")))
        CountedStatements() << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{\n";
    for (const QString &line : list)
        *out << "  " << line.toStdString() << "\n";
    *out << "}";
}

DataTestFolder::DataTestFolder()
{
    if (!FDir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    PointConnectionAt(FDir.path());
}

QString DataTestFolder::Path(const QString &fileName) const
{
    return fileName.isEmpty() ? FDir.path() : FDir.filePath(fileName);
}

void DataTestFolder::Installed() const
{
    static const QString source = TemplateFolder(QStringLiteral("installed"), BuildInstalled);
    CopyTemplate(source, FDir.path());
    PointConnectionAt(FDir.path());
}

void DataTestFolder::Started() const
{
    static const QString source = TemplateFolder(QStringLiteral("started"), BuildStarted);
    CopyTemplate(source, FDir.path());
    PointConnectionAt(FDir.path());
}

std::unique_ptr<TBRSRV> NewModule()
{
    auto module = std::make_unique<TBRSRV>();
    module->_UserName = TestUser;
    module->SetDBPaths(true);
    return module;
}

void RunStart(TBRSRV &module)
{
    module.OpenDatabase(dbOrders);
    module.UpgradeUsersTable();
    module.OpenDatabase(dbPersonal);
    module.OpenDatabase(dbCatalogue);
    module.UpgradeOffersStatTable();
    module.CreateBases();
    module.SetBaseVersion(187);
}

SchemaStatementCounter::SchemaStatementCounter()
{
    CountedStatements().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("brelmox.schema.debug=true"));
    previousHandler = qInstallMessageHandler(CountSchemaStatements);
}

SchemaStatementCounter::~SchemaStatementCounter()
{
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

const QStringList &SchemaStatementCounter::Statements() const
{
    return CountedStatements();
}

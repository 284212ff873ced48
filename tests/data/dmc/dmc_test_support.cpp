/*
 * Builds and takes down the surroundings of the catalogue module tests. SetUp makes the databases,
 * the access module, the hooks and the message handler; Create then builds the data module on
 * them, and TearDown undoes the global settings so that the next test starts from the defaults.
 */
#include "dmc_test_support.h"

#include "foundation/process_flags.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

void DMCTest::SetUp()
{
    folder.Started();
    module = NewModule();
    // The dictionaries that the main data module adds to the catalogue.
    for (const char *table : {"COLORS", "OFFERTYPE", "CLIENTSFROM"}) {
        const QString name = QString::fromLatin1(table);
        Exec(dbCatalogue, QStringLiteral("create table ") + name + QStringLiteral(" (ID integer, NAME varchar(80))"));
        Exec(dbCatalogue, QStringLiteral("create generator ") + name + QStringLiteral("_ID"));
    }
    Flags().ObjectPrices = true;
    TDMC::Hooks() = {};
    // Returns a copy of Values as they are at the moment of the call, so changes made after Create
    // are seen.
    TDMC::Hooks().Configurator = [this] { return Values; };
    FPreviousHandler = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        Messages << text;
        return Answer;
    });
}

void DMCTest::TearDown()
{
    // The data module goes first, as it was built on the access module.
    dmc.reset();
    module.reset();
    Flags().ObjectPrices = false;
    TDMC::Hooks() = {};
    SetKeyboardModifiersForTests(std::nullopt);
    SetMessageDialogHandler(FPreviousHandler);
}

TDMC &DMCTest::Create()
{
    // The new module is built before the old one is destroyed. A test that needs them one after
    // the other resets dmc first.
    dmc = std::make_unique<TDMC>(*module, settings);
    return *dmc;
}

void DMCTest::Exec(int Code, const QString &Sql, const QVariantList &Params)
{
    FbExecute(module->Transaction(Code), Sql, Params);
    TBRSRV::CommitTransaction(module->Transaction(Code));
}

QVariant DMCTest::Committed(int Code, const QString &Sql, const QVariantList &Params)
{
    // Code is the index into this list, so the places must match the database constants.
    const char *files[] = {"", "BRGLOBAL.FDB", "", "", "BROFFERS.FDB", "", "BRPRICES.FDB"};
    return CommittedValue(folder.Path(QString::fromLatin1(files[Code])), Sql, Params);
}

QVariant DMCTest::ValueOf(DataSet &DS, int ID, const QString &Field)
{
    return DS.Lookup(QStringLiteral("ID"), ID, Field);
}

/*
 * Brings a stored model, from the database or from a file, through one shared path: the bytes are
 * fetched, parsed into the document held by Recalc(), stripped of the CRC where asked, and handed
 * to the loader with the panel and the designer. The database route adds a check, mode flags and
 * cursor handling, and passes the bytes through CurrModelStream. The file route reads straight
 * into the document and leaves that stream alone.
 */
#include "calc/stored/stored_construction.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/construction_check.h"
#include "calc/stored/make_recalc.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QFile>
#include <QScopeGuard>

#include <functional>

namespace {

// The stored model (Read's bytes) into the document and the panel. A model
// that cannot be read never reaches the loader, whose end would have cleared
// the load's modes, so they are cleared here.
void LoadStoredModel(CalcPanel &Panel, ModelDesigner &Designer, const std::function<QByteArray()> &Read,
                     bool DropCRC)
{
    TECXMLParser &document = Recalc().CurrModelDoc;
    try {
        // Read is called inside the try, so a file that fails to open clears the modes just as a
        // document that fails to parse does.
        ReadModelDocument(Read(), document);
    } catch (...) {
        ClearNewCalc();
        throw;
    }
    if (DropCRC)
        document.Root()->NamedItem(QStringLiteral("CRC"))->Clear();
    LoadModelFromXML(Panel, Designer, &document);
}

bool LocateConstruction(DataSet &Constructions, int ID)
{
    return Constructions.Locate(QStringLiteral("ID"), ID);
}

} // namespace

void LoadConstructionFromBase(CalcPanel &Panel, ModelDesigner &Designer, bool RefreshConstr)
{
    RecalcSession &session = Recalc();
    CalcState &state = Calc();
    DataSet &constructions = state.Environment().constructions();
    // Declared outside the try, so both flags are still set while ClearNewCalc or the final Locate
    // runs; they drop only when the function is left, by return or by exception.
    const auto end = qScopeGuard([&] {
        session.LoadingConstructionFromBase = false;
        state.StoredRecalculation = false;
    });
    try {
        CheckConstructionCRC(false);
        session.LoadingConstructionFromBase = true;
        state.StoredRecalculation = true;
        session.LoadedConstructionID = constructions.FieldByName(QStringLiteral("ID"))->AsInteger();
        // Emptied first, so a failed refresh does not leave an earlier model's bytes here.
        session.CurrModelStream.clear();
        if (RefreshConstr) {
            if (constructions.ChangeCount() > 0)
                constructions.ApplyUpdates(-1);
            constructions.Refresh();
            // The refresh keeps the row number, not the row: another user's
            // change could put a different construction there.
            if (!LocateConstruction(constructions, session.LoadedConstructionID))
                throw EDatabaseError(QStringLiteral("{Конструкция не найдена}: %d"),
                                     {QString::number(session.LoadedConstructionID)});
        }
        session.CurrModelStream = constructions.FieldByName(QStringLiteral("MODEL"))->AsBytes();
        ReCalcFromRS1(Panel, Designer);
    } catch (...) {
        ClearNewCalc();
        throw;
    }
    LocateConstruction(constructions, session.LoadedConstructionID);
}

void ReCalcFromRS1(CalcPanel &Panel, ModelDesigner &Designer)
{
    // The column is optional: in a data set without it the CRC is kept.
    const Field *unCheck = Calc().Environment().constructions().FindField(QStringLiteral("UnCheckCRC"));
    LoadStoredModel(Panel, Designer, [] { return Recalc().CurrModelStream; }, unCheck && unCheck->AsInteger() == 1);
}

void LoadModelFile(CalcPanel &Panel, ModelDesigner &Designer, const QString &Path)
{
    LoadStoredModel(Panel, Designer, [&] {
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {Path, file.errorString()});
        // Tested before readAll, so an oversized file is not pulled into memory; one of exactly
        // the limit passes.
        if (file.size() > MaxModelDocumentSize)
            throw EFileError(QStringLiteral("{Файл слишком велик}: %s"), {Path});
        return file.readAll();
    }, true);
}

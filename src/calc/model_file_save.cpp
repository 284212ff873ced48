/*
 * Writes the current model document to disk, compressed unless Shift is set, and turns failures of
 * building or writing it into one save error that carries the reason.
 */
#include "calc/model_file_save.h"

#include "calc/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"

#include <QSaveFile>

namespace {

void WriteWhole(const QString &Path, const QByteArray &Content)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size() || !file.commit())
        throw EFileError(file.errorString());
}

[[noreturn]] void RaiseSaveError(const QString &Reason)
{
    throw Exception(QStringLiteral("{Ошибка сохранения файла}!\r\r%s"), {Reason});
}

} // namespace

void SaveModelFile(const QString &Path, bool Shift, CalcPanel &Panel, ModelDesigner &Designer,
                   TECXMLParser &CurrModelDoc)
{
    try {
        SaveModelToXML(Panel, Designer, CurrModelDoc);
        WriteWhole(Path, Shift ? CurrModelDoc.SaveToBytes() : CurrModelDoc.SaveToBytesCompressed(0, 0, 0));
    } catch (const Exception &error) {
        RaiseSaveError(error.Message());
    } catch (const std::exception &error) {
        RaiseSaveError(QString::fromLocal8Bit(error.what()));
    }
}

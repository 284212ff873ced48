/*
 * Builds the model document and stores it so that the path holds either the old file or the whole
 * new one. SaveModelFile fills the document before the disk is touched, then WriteWhole writes the
 * bytes beside the target and renames them over it. Failures caught on the way leave as one
 * exception with a common heading.
 */
#include "calc/model_file/model_file_save.h"

#include "calc/model_file/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// The file is written beside the user's under "<name>.XXXXXX.saving" and
// renamed over it once whole. A save killed half way leaves that file
// behind; the next save of the same file removes it.
const QLatin1StringView SavingSuffix(".saving");
constexpr qsizetype SavingTagLength = 6; // the XXXXXX

void RemoveLeftovers(const QFileInfo &Target)
{
    const QString prefix = Target.fileName() + QLatin1Char('.');
    QDir folder = Target.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The exact length keeps other files' leftovers out: for "a.xml" it is 6 + 6 + 7 = 19
        // characters, so "a.xml.b.AbCdEf.saving" with 21 stays.
        if (name.size() == prefix.size() + SavingTagLength + SavingSuffix.size() && name.startsWith(prefix) &&
            name.endsWith(SavingSuffix))
            folder.remove(name);
    }
}

[[noreturn]] void RaiseSystemError()
{
    throw EFileError(QString::fromLocal8Bit(std::strerror(errno)));
}

void WriteWhole(const QString &Path, const QByteArray &Content)
{
    const QFileInfo target(Path);
    RemoveLeftovers(target);
    QTemporaryFile file(Path + QStringLiteral(".XXXXXX") + SavingSuffix);
    if (!file.open() || file.write(Content) != Content.size() || !file.flush())
        throw EFileError(file.errorString());
    // The content must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (fsync(file.handle()) != 0)
        RaiseSystemError();
    // A temporary file is created for its owner alone, so the target's permissions are carried
    // over.
    file.setPermissions(target.exists() ? target.permissions()
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(Path).constData()) != 0)
        RaiseSystemError();
    // Until here a throw lets the destructor remove the temporary file; after the rename that name
    // is gone.
    file.setAutoRemove(false);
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

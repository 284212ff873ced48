/*
 * Gives report scripts their functions and leads calls on script objects to the C++ bodies behind
 * them. Register fills an engine with the classes, the VX documents and the plain functions. Plain
 * functions arrive in UserFunc, which picks a branch by upper-case name; members go from the
 * closure ClassBuilder gave the engine through CallMethod, GetProp or SetProp to a body stored
 * under class and member name. The tables, documents and last file names belong to the one
 * TFunctions, so engines share them. Dialogs, sound and clipboard need a current ScriptsPrompt and
 * are skipped without one.
 */
#include "reports/script/script_functions.h"

#include "foundation/utils/file_helpers.h"
#include "foundation/utils/registry.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "platform/short_picture.h"
#include "platform/whole_file.h"
#include "reports/script/script_canvas.h"
#include "reports/script/script_objects.h"
#include "reports/script/scripts_prompt.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <cmath>

namespace {

// Each signature needs a branch in UserFunc under its name in upper case; without one the script
// would get an empty value.
const char *const Functions[] = {
    "Procedure CopyToClipboard(s:string);",
    "Procedure PlaySound(s:string);",
    "Procedure InvertImageStream(Stream:TMemoryStream);",
    "Function STRFormB(s:string;d:integer;ds:string):string;",
    "Function STRFormA(s:string;d:integer;ds:string):string;",
    "Function AddStrValue(Str, Value, Delimeter :string):string;",
    "procedure MoveFile(s1,s2:string);",
    "procedure ForceDirectories(s:string);",
    "procedure ClearDirectory(s:string);",
    "Function ExtractFileName(s:string):string;",
    "Function ExtractFilePath(s:string):string;",
    "Function ExtractFileExt(s:string):string;",
    "function ChangeFileExt(s,s1:string):string;",
    "function GetTempFile:string;",
    "function OpenDocument(s:string):string;",
    "Procedure SetFontDirection(b:TBitMap;i:integer);",
    "Procedure SaveDataSetToFile(DS:TDataSet;FileName:string);",
    "Procedure LoadDataSetFromFile(DS:TDataSet;FileName:string);",
    "function GetFileNameForOpen(ext,name:string;dn:string=''):string;",
    "function GetFileNamesForOpen(ext,name:string;dn:string=''):string;",
    "function GetFileNameForSave(ext,name:string;dn:string=''):string;",
    "function GetDirForSave(name,dir:string):string;",
    "function Ceil(f:real):real;",
    "function Floor(f:real):real;",
    "function ArcCos(f:real):real;",
    "function SQR(f:real):real;",
    "function IsNAN(f:real):boolean;",
};

// The position after the last separator of a path, 0 when there is none.
qsizetype NameStart(const QString &s)
{
    // Going back from the end, the first separator met is the last of the path: 'C:\a\b.txt' gives
    // 5, and 'C:b.txt' gives 2, as the colon counts too.
    for (qsizetype i = s.size(); i > 0; --i) {
        const QChar c = s.at(i - 1);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return i;
    }
    return 0;
}

// The position of the extension's ".", -1 when the name has none.
qsizetype ExtStart(const QString &s)
{
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name starts no extension: in 'a.b\c' the dot is at 1 but the name starts
    // at 4, so the result is -1. Without a dot lastIndexOf gives -1, which is below any start.
    return dot >= NameStart(s) ? dot : -1;
}

DataSet &DataSetArg(const std::vector<ScriptValue> &args, size_t i)
{
    return *static_cast<DataSet *>(ScriptObjectArg(args, i, "TDataSet"));
}

QString FolderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

} // namespace

ScriptValue ScriptCall::Object(void *instance, const QString &className) const
{
    return ScriptObject{instance, engine.FindClass(className)};
}

TFunctions &TFunctions::Instance()
{
    static TFunctions instance;
    return instance;
}

TFunctions::TFunctions()
{
    // Made once with the single instance: each engine gets these same documents, so what one
    // script leaves in VX1 is met by the next.
    for (auto &document : FDocuments) {
        document = std::make_unique<TECXMLParser>();
        document->Root()->SetName(QStringLiteral("Root"));
    }
}

TFunctions::~TFunctions() = default;

TECXMLParser &TFunctions::VX(int number)
{
    if (number < 1 || number > DocumentCount)
        throw ERangeError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(number)});
    return *FDocuments[size_t(number - 1)];
}

// Can run for several engines: the tables are filled again under the same keys, and the bodies
// take the engine from the call.
void TFunctions::Register(ScriptEngine &engine)
{
    AddXMLMembers(*this, engine);
    AddDataMembers(*this, engine);
    AddGraphicMembers(*this, engine);
    for (int i = 1; i <= DocumentCount; ++i)
        engine.AddObject(QStringLiteral("VX%1").arg(i), &VX(i), QStringLiteral("TECXMLParser"));
    RegisterFunctions(engine);
}

void TFunctions::RegisterFunctions(ScriptEngine &engine)
{
    for (const char *signature : Functions)
        engine.AddFunction(QString::fromUtf8(signature), [this](const QString &name, std::vector<ScriptValue> &args) {
            return UserFunc(name, args);
        });
}

// Functions return from their branch; procedures run on to the empty value at the end.
ScriptValue TFunctions::UserFunc(const QString &name, std::vector<ScriptValue> &args)
{
    ScriptsPrompt *prompt = CurrentScriptsPrompt();
    if (name == QLatin1String("COPYTOCLIPBOARD")) {
        if (prompt)
            prompt->CopyToClipboard(ScriptTextArg(args, 0));
    } else if (name == QLatin1String("PLAYSOUND")) {
        if (prompt)
            prompt->PlaySound(ScriptTextArg(args, 0));
    } else if (name == QLatin1String("INVERTIMAGESTREAM"))
        InvertImageStream(ScriptStreamOf(args.at(0)));
    else if (name == QLatin1String("STRFORMB"))
        return STRFormB(ScriptTextArg(args, 0), int(args.at(1).ToInteger()), ScriptTextArg(args, 2));
    else if (name == QLatin1String("STRFORMA"))
        return STRFormA(ScriptTextArg(args, 0), int(args.at(1).ToInteger()), ScriptTextArg(args, 2));
    else if (name == QLatin1String("ADDSTRVALUE"))
        return AddStrValue(ScriptTextArg(args, 0), ScriptTextArg(args, 1), ScriptTextArg(args, 2));
    else if (name == QLatin1String("MOVEFILE"))
        QFile::rename(ScriptTextArg(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("FORCEDIRECTORIES"))
        QDir().mkpath(ScriptTextArg(args, 0));
    else if (name == QLatin1String("CLEARDIRECTORY"))
        ClearDirectory(ScriptTextArg(args, 0));
    else if (name == QLatin1String("EXTRACTFILENAME"))
        return ScriptExtractFileName(ScriptTextArg(args, 0));
    else if (name == QLatin1String("EXTRACTFILEPATH"))
        return ScriptExtractFilePath(ScriptTextArg(args, 0));
    else if (name == QLatin1String("EXTRACTFILEEXT"))
        return ScriptExtractFileExt(ScriptTextArg(args, 0));
    else if (name == QLatin1String("CHANGEFILEEXT"))
        return ScriptChangeFileExt(ScriptTextArg(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("GETTEMPFILE"))
        return NewTempFileDeletedOnReboot();
    else if (name == QLatin1String("OPENDOCUMENT")) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(ScriptTextArg(args, 0)));
        return QString();
    } else if (name == QLatin1String("SETFONTDIRECTION"))
        static_cast<ScriptBitmap *>(ScriptObjectArg(args, 0, "TBitMap"))->Canvas().SetEscapement(int(args.at(1).ToInteger()));
    else if (name == QLatin1String("SAVEDATASETTOFILE")) {
        // The rows are packed before SaveWholeFile is entered, so an exception while packing
        // leaves the file as it was.
        SaveWholeFile(ScriptTextArg(args, 1), DataSetArg(args, 0).SaveToBytes());
    } else if (name == QLatin1String("LOADDATASETFROMFILE")) {
        DataSet &data = DataSetArg(args, 0);
        QFile file(ScriptTextArg(args, 1));
        // Raises before the data set is touched, which keeps its rows.
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {file.fileName(), file.errorString()});
        data.LoadFromStream(file);
    } else if (name == QLatin1String("GETFILENAMEFOROPEN") || name == QLatin1String("GETFILENAMESFOROPEN")
               || name == QLatin1String("GETFILENAMEFORSAVE"))
        return FileDialog(name, args);
    else if (name == QLatin1String("GETDIRFORSAVE"))
        return DirDialog(args);
    else if (name == QLatin1String("CEIL"))
        return std::ceil(args.at(0).ToDouble());
    else if (name == QLatin1String("FLOOR"))
        return std::floor(args.at(0).ToDouble());
    else if (name == QLatin1String("ARCCOS"))
        return std::acos(args.at(0).ToDouble());
    else if (name == QLatin1String("SQR")) {
        const double f = args.at(0).ToDouble();
        return f * f;
    } else if (name == QLatin1String("ISNAN"))
        return std::isnan(args.at(0).ToDouble());
    return {};
}

// The folder of a purpose comes from the registry; what the user confirms
// is remembered, a cancel leaves everything as it was.
QString TFunctions::FileDialog(const QString &name, std::vector<ScriptValue> &args)
{
    const bool save = name == QLatin1String("GETFILENAMEFORSAVE");
    // The letter keeps the folders for saving and for opening apart: the purpose 'Offers' has the
    // values 'SOffers' and 'LOffers'.
    const QString value = (save ? QStringLiteral("S") : QStringLiteral("L")) + ScriptTextArg(args, 1);
    // A reference, so that the assignment after the dialog reaches the right one of the two names.
    // They are not kept per purpose: the last file saved for one purpose is proposed for the next.
    QString &remembered = save ? FSaveName : FOpenName;
    ScriptFileDialog dialog{ScriptTextArg(args, 0), ScriptTextArg(args, 1), LoadStringFromRegistry(RegistryCurrentUser, DialogsKey, value),
                            ScriptTextArg(args, 2).isEmpty() ? remembered : ScriptTextArg(args, 2)};
    ScriptsPrompt *prompt = CurrentScriptsPrompt();
    if (!prompt)
        return {};
    // A save gives one name, wrapped in a list to share the code below. A save without a name is
    // then a list holding one empty text, hence the test of the first entry as well.
    const QStringList chosen = save ? QStringList{prompt->SaveFileName(dialog)}
                                    : prompt->OpenFileNames(dialog, name == QLatin1String("GETFILENAMESFOROPEN"));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    remembered = chosen.first();
    try {
        SaveStringToRegistry(RegistryCurrentUser, DialogsKey, value, FolderOf(chosen.first()));
    } catch (const ERegistryException &) {
        // The folder is a convenience: the choice stands without it.
    }
    // Several files reach the script as one text, 'C:\p\a.bmp*C:\p\b.bmp'; Windows allows no '*'
    // in a file name, so the script can split there.
    return chosen.join(QLatin1Char('*'));
}

QString TFunctions::DirDialog(std::vector<ScriptValue> &args)
{
    // The same registry value as for saving files of this purpose, so a folder chosen here is also
    // the one GetFileNameForSave starts from, and the other way round. A folder named by the
    // script goes before the stored one.
    const QString value = QStringLiteral("S") + ScriptTextArg(args, 0);
    const QString start =
        ScriptTextArg(args, 1).isEmpty() ? LoadStringFromRegistry(RegistryCurrentUser, DialogsKey, value) : ScriptTextArg(args, 1);
    ScriptsPrompt *prompt = CurrentScriptsPrompt();
    const QString chosen = prompt ? prompt->Directory(start) : QString();
    if (chosen.isEmpty())
        return {};
    try {
        SaveStringToRegistry(RegistryCurrentUser, DialogsKey, value, chosen);
    } catch (const ERegistryException &) {
        // As for the file dialogs.
    }
    return chosen;
}

// Looks the body up by a key such as 'TDATASET.FIRST'. Only the class name is put in upper case
// here, so name has to arrive that way; an unknown key gives an empty value and no error.
ScriptValue TFunctions::CallMethod(const ScriptCall &call, const QString &name, std::vector<ScriptValue> &args)
{
    const auto found = FMethods.constFind(call.owner.Name().toUpper() + QLatin1Char('.') + name);
    return found == FMethods.cend() ? ScriptValue() : (*found)(call, args);
}

ScriptValue TFunctions::GetProp(const ScriptCall &call, const QString &name, const std::vector<ScriptValue> &indices)
{
    const auto found = FGetters.constFind(call.owner.Name().toUpper() + QLatin1Char('.') + name);
    return found == FGetters.cend() ? ScriptValue() : (*found)(call, indices);
}

// A read-only property has no entry here, so a write to it would change nothing.
void TFunctions::SetProp(const ScriptCall &call, const QString &name, const std::vector<ScriptValue> &indices,
                         const ScriptValue &value)
{
    const auto found = FSetters.constFind(call.owner.Name().toUpper() + QLatin1Char('.') + name);
    if (found != FSetters.cend())
        (*found)(call, indices, value);
}

// --- ClassBuilder

TFunctions::ClassBuilder::ClassBuilder(TFunctions &functions, ScriptEngine &engine, const QString &name,
                                       const QString &parent)
    : FFunctions(functions), FEngine(engine), FClass(engine.AddClass(name, parent))
{
}

// Has to build the same text as the lookups in CallMethod, GetProp and SetProp, or a registered
// member is not found.
QString TFunctions::ClassBuilder::Key(const QString &member) const
{
    return FClass.Name().toUpper() + QLatin1Char('.') + member.toUpper();
}

void TFunctions::ClassBuilder::Method(const QString &signature, MethodBody body)
{
    const QString member = ParseScriptSignature(signature).name.toUpper();
    FFunctions.FMethods.insert(Key(member), std::move(body));
    // The closure outlives the builder, which is a local of the registering function, so it takes
    // pointers to the engine and the tables and not this. Both have to live as long as scripts use
    // the class.
    ScriptEngine *engine = &FEngine;
    TFunctions *functions = &FFunctions;
    FClass.AddMethod(signature, [engine, functions, member](void *self, const ScriptClass &owner, const QString &,
                                                            std::vector<ScriptValue> &args) {
        return functions->CallMethod({self, owner, *engine}, member, args);
    });
}

void TFunctions::ClassBuilder::Property(const QString &name, const QString &type, GetBody get, SetBody set)
{
    const QString member = name.toUpper();
    FFunctions.FGetters.insert(Key(member), std::move(get));
    // Asked before the move below, after which set can no longer tell whether it held a function.
    const bool writable = bool(set);
    if (writable)
        FFunctions.FSetters.insert(Key(member), std::move(set));
    ScriptEngine *engine = &FEngine;
    TFunctions *functions = &FFunctions;
    FClass.AddProperty(
        name, type, writable ? ScriptAccess::ReadWrite : ScriptAccess::Read,
        [engine, functions, member](void *self, const ScriptClass &owner, const QString &,
                                    const std::vector<ScriptValue> &indices) {
            return functions->GetProp({self, owner, *engine}, member, indices);
        },
        [engine, functions, member](void *self, const ScriptClass &owner, const QString &,
                                    const std::vector<ScriptValue> &indices, const ScriptValue &value) {
            functions->SetProp({self, owner, *engine}, member, indices, value);
        });
}

void TFunctions::ClassBuilder::Indexed(const QString &name, const QString &indexType, const QString &type, GetBody get,
                                       bool isDefault)
{
    // The suffix keeps the getter apart from a plain property of the same name: FieldByName is
    // stored as 'TDATASET.FIELDBYNAME.GET'.
    const QString member = name.toUpper() + QStringLiteral(".GET");
    FFunctions.FGetters.insert(Key(member), std::move(get));
    ScriptEngine *engine = &FEngine;
    TFunctions *functions = &FFunctions;
    FClass.AddIndexedProperty(
        name, indexType, type, ScriptAccess::Read,
        [engine, functions, member](void *self, const ScriptClass &owner, const QString &,
                                    const std::vector<ScriptValue> &indices) {
            return functions->GetProp({self, owner, *engine}, member, indices);
        },
        {}, isDefault);
}

// --- plain helpers

QString ScriptExtractFileName(const QString &s)
{
    return s.mid(NameStart(s));
}

// Keeps the last separator, so path and file name joined give the input again: 'C:\a\b.txt' splits
// into 'C:\a\' and 'b.txt'.
QString ScriptExtractFilePath(const QString &s)
{
    return s.left(NameStart(s));
}

QString ScriptExtractFileExt(const QString &s)
{
    const qsizetype dot = ExtStart(s);
    return dot < 0 ? QString() : s.mid(dot);
}

// ext is appended as it stands and has to bring its dot: 'b.txt' with '.bak' gives 'b.bak', and so
// does 'b'.
QString ScriptChangeFileExt(const QString &s, const QString &ext)
{
    const qsizetype dot = ExtStart(s);
    return (dot < 0 ? s : s.left(dot)) + ext;
}

// Cuts the end or fills on the right: 'ab', 5, '0' gives 'ab000'. ds is repeated once for each
// lacking character, so the result is d long only when ds is a single character.
QString STRFormA(const QString &s, int d, const QString &ds)
{
    if (d <= 0)
        return {};
    return s.size() >= d ? s.left(d) : s + ds.repeated(d - s.size());
}

// Fills on the left, '7', 3, '0' giving '007', yet a text too long still loses its end: '12345' at
// 3 gives '123'.
QString STRFormB(const QString &s, int d, const QString &ds)
{
    if (d <= 0)
        return {};
    return s.size() >= d ? s.left(d) : ds.repeated(d - s.size()) + s;
}

void ClearDirectory(const QString &folder)
{
    const QDir dir(folder);
    // An empty text would stand for the current folder and a root for a whole drive, so both raise
    // before a file is deleted. The cleaned absolute path also finds a root written in a
    // roundabout way, such as '/a/..'.
    if (folder.trimmed().isEmpty() || dir.isRoot() || QDir::cleanPath(dir.absolutePath()) == QDir::rootPath())
        throw EFileError(QStringLiteral("{Эту папку нельзя очистить}: %s"), {folder});
    // Goes through the subfolders too but lists files only, so the folder tree itself stays.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        QFile::remove(files.next());
}

// Mirrors the picture left to right and leaves its colours alone: a row of pixels 1 2 3 becomes 3
// 2 1. Reading starts at the stream's current position.
void InvertImageStream(QIODevice &stream)
{
    QImage image;
    if (!LoadWholePicture(image, stream.readAll()))
        throw EConvertError(QStringLiteral("{Неверный формат изображения}"));
    // The result is PNG whatever format was read. It is packed apart and the stream emptied before
    // writing, since a shorter picture written over the old bytes would leave their tail behind.
    QByteArray png;
    QBuffer target(&png);
    target.open(QIODevice::WriteOnly);
    image.mirrored(true, false).save(&target, "PNG");
    EmptyScriptStream(stream);
    stream.write(png);
}

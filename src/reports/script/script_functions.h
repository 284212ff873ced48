#pragma once

#include "platform/script/script_class.h"
#include "platform/script/script_module.h"
#include "platform/script/script_value.h"

#include <QHash>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ScriptEngine;
class TECXMLParser;

// A member call as the dispatchers get it: the object, the class the member
// was registered on and the engine, whose classes type the objects a member
// returns.
struct ScriptCall {
    void *self;
    const ScriptClass &owner;
    ScriptEngine &engine;

    // An object of the engine's class of that name.
    ScriptValue Object(void *instance, const QString &className) const;
};

// The script module that every engine takes at creation: the fifteen shared
// documents VX1 to VX15, the plain functions of files, dialogs, clipboard,
// sounds, images and numbers (UserFunc), and the script view of the XML
// tree, data sets, report data sets, string lists, bitmaps, canvases and
// streams. Members reach their work through CallMethod, GetProp and SetProp,
// which act only when both the class and the member name are theirs.
//
// Other windows call UserFunc directly with "GETFILENAMEFOROPEN",
// "GETFILENAMEFORSAVE" and "PLAYSOUND".
class TFunctions : public ScriptModule {
public:
    static constexpr int DocumentCount = 15;
    // Dialog folders live under this key, a value per purpose ("L" + name
    // for opening, "S" + name for saving and folders).
    static inline const QString DialogsKey = QStringLiteral("\\Software\\Qel\\Dialogs\\");

    using MethodBody = std::function<ScriptValue(const ScriptCall &, std::vector<ScriptValue> &)>;
    using GetBody = std::function<ScriptValue(const ScriptCall &, const std::vector<ScriptValue> &)>;
    using SetBody = std::function<void(const ScriptCall &, const std::vector<ScriptValue> &, const ScriptValue &)>;

    static TFunctions &Instance();
    ~TFunctions() override;

    void Register(ScriptEngine &engine) override;

    // The plain functions by upper-case name; an unknown name does nothing.
    ScriptValue UserFunc(const QString &name, std::vector<ScriptValue> &args);
    // Member work by the owner class and the upper-case member name
    // ("SUBITEMS.GET" for an indexed read); another pair does nothing.
    ScriptValue CallMethod(const ScriptCall &call, const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetProp(const ScriptCall &call, const QString &name, const std::vector<ScriptValue> &indices);
    void SetProp(const ScriptCall &call, const QString &name, const std::vector<ScriptValue> &indices,
                 const ScriptValue &value);

    // VX1 .. VX15 by number.
    TECXMLParser &VX(int number);
    // The remembered names of the open and the save dialogs, for this run.
    const QString &LastOpenName() const { return FOpenName; }
    const QString &LastSaveName() const { return FSaveName; }

    // Adds the members of a class to an engine and their work to the
    // dispatchers; the member files (script_*_members.cpp) use it.
    class ClassBuilder {
    public:
        ClassBuilder(TFunctions &functions, ScriptEngine &engine, const QString &name, const QString &parent);
        ScriptClass &Class() { return FClass; }
        void Method(const QString &signature, MethodBody body);
        void Property(const QString &name, const QString &type, GetBody get, SetBody set = {});
        void Indexed(const QString &name, const QString &indexType, const QString &type, GetBody get,
                     bool isDefault = false);

    private:
        QString Key(const QString &member) const;

        TFunctions &FFunctions;
        ScriptEngine &FEngine;
        ScriptClass &FClass;
    };

private:
    TFunctions();

    void RegisterFunctions(ScriptEngine &engine);
    QString FileDialog(const QString &name, std::vector<ScriptValue> &args);
    QString DirDialog(std::vector<ScriptValue> &args);

    std::array<std::unique_ptr<TECXMLParser>, DocumentCount> FDocuments;
    QHash<QString, MethodBody> FMethods;
    QHash<QString, GetBody> FGetters;
    QHash<QString, SetBody> FSetters;
    QString FOpenName;
    QString FSaveName;
};

// The member sets of the script view, each adding its classes to the engine.
void AddXMLMembers(TFunctions &functions, ScriptEngine &engine);
void AddDataMembers(TFunctions &functions, ScriptEngine &engine);
void AddGraphicMembers(TFunctions &functions, ScriptEngine &engine);

// The file-name parts as scripts take them: a name ends after the last "\",
// "/" or ":".
QString ScriptExtractFileName(const QString &s);
QString ScriptExtractFilePath(const QString &s);
QString ScriptExtractFileExt(const QString &s);
QString ScriptChangeFileExt(const QString &s, const QString &ext);
// s cut to d characters or padded with ds once for each missing one, on the
// right (STRFormA) or the left (STRFormB).
QString STRFormA(const QString &s, int d, const QString &ds);
QString STRFormB(const QString &s, int d, const QString &ds);
// Deletes the files of the folder and its sub-folders, keeping the folders.
// An empty name or a file-system root is refused (EFileError): a mistyped
// name must not empty the current folder or the disk.
void ClearDirectory(const QString &folder);
// Mirrors the image in the stream left to right and puts it back as PNG;
// a stream that holds no image raises EConvertError.
void InvertImageStream(QIODevice &stream);

/*
 * Offers scripts a library of plain functions: minimum and maximum, number codes, registry values,
 * text files, numbered string lists, prompts and office documents. AddScriptFunctions registers
 * the table of signatures, and a call then comes back to a TFSD method as a name and its
 * arguments; a method that serves several signatures tells them apart by the upper-case name. Var
 * parameters are returned by overwriting entries of args. TFSD is a single shared object, so file
 * slots and string lists are common to all engines, and the lists are emptied whenever
 * AddScriptFunctions runs.
 */
#include "reports/script/scripts_cu.h"

#include "foundation/format_settings.h"
#include "foundation/office/oo_functions.h"
#include "foundation/utils/crc32.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/registry.h"
#include "foundation/utils/text_helpers.h"
#include "platform/ansi_code_page.h"
#include "platform/script/script_engine.h"
#include "reports/script/script_canvas.h"
#include "reports/script/script_objects.h"
#include "reports/script/scripts_prompt.h"
#include "reports/script/sum_in_words.h"
#include "platform/whole_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace {

// A digit's value is its position, from 0 for "0" to 35 for "Z". Encoding and decoding both read
// this string, so reordering it would change the meaning of codes already stored.
const QString Digits36 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

using Handler = ScriptValue (TFSD::*)(const QString &, std::vector<ScriptValue> &);

// Ties a script signature to the method that does the work. Where a handler serves several
// signatures, the function name here must agree, in upper case, with the one the handler compares
// against; otherwise the call falls through and returns an empty value.
struct Registration {
    // Read as UTF-8 at registration, because the defaults of GetSumName and GetSumNameU hold
    // Cyrillic text.
    const char *signature;
    const char *category;
    Handler handler;
};

// In the order the designer lists them.
const Registration Functions[] = {
    {"function mini(a,b:integer):integer;", "Korvale", &TFSD::UniFunctions},
    {"function minr(a,b:real):real;", "Korvale", &TFSD::UniFunctions},
    {"function minf(a,b:real):real;", "Korvale", &TFSD::UniFunctions},
    {"function maxi(a,b:integer):integer;", "Korvale", &TFSD::UniFunctions},
    {"function maxr(a,b:real):real;", "Korvale", &TFSD::UniFunctions},
    {"function maxf(a,b:real):real;", "Korvale", &TFSD::UniFunctions},
    {"procedure ShellExecute(path:string;params:string = '');", "Korvale", &TFSD::UniFunctions},
    {"function GetGUID : string;", "Korvale", &TFSD::UniFunctions},
    {"procedure Base64ToStream(data : string; Stream : TStream);", "Korvale", &TFSD::UniFunctions},
    {"function GetSumName(f:real;cstr1:string='грн.';cstr2:string='коп.'):string;", "Korvale", &TFSD::UniFunctions},
    {"function GetSumNameU(f:real;cstr1:string='грн.';cstr2:string='коп.'):string;", "Korvale", &TFSD::UniFunctions},
    {"function IntToHex(i,j:integer):string;", "Korvale", &TFSD::ZIntToHex},
    {"function LoadStringFromRegistry(p1:integer;p2,p3:string):string;", "Korvale", &TFSD::ZLoadStringFromRegistry},
    {"procedure SaveStringToRegistry(p1:integer;p2,p3,p4:string);", "Korvale", &TFSD::ZSaveStringToRegistry},
    {"function Utf8ToAnsi(s:string):string;", "Korvale", &TFSD::UTF8ToAnsi},
    {"function IntTo26Z(n,d:int64):string;", "Korvale", &TFSD::IntTo26},
    {"function z26toInt(s:string):int64;", "Korvale", &TFSD::s26ToInt},
    {"function IntToW36(n,d:int64):string;", "Korvale", &TFSD::IntTo26},
    {"function W36ToInt(s:string):int64;", "Korvale", &TFSD::s26ToInt},
    {"function ZStrReplace(s1,s2,s3:string):string;", "Deprecated", &TFSD::StrReplace},
    {"function StrReplace(s1,s2,s3:string):string;", "Korvale", &TFSD::StrReplace},
    {"Function GetCRC32OfString(s:string):integer;", "", &TFSD::GetCRC32OfString},
    {"Function AnsiCompareText(s1,s2:string):integer;", "", &TFSD::ZAnsiCompareSTR},
    {"Function AnsiUpperCase(s:string):string;", "", &TFSD::ZAnsiUpperCase},
    {"procedure OpenFileToWrite(NoFile:integer;filename:string;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure AppendFileToWrite(NoFile:integer;filename:string;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure WriteToFile(NoFile:integer;line:string;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure WriteLnToFile(NoFile:integer;line:string;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure WriteLnToFileI(NoFile:integer;line:integer;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure WriteLnToFileR(NoFile:integer;line:real;);", "Deprecated", &TFSD::FilesOperations},
    {"procedure CloseOpenedFile(NoFile:integer);", "Deprecated", &TFSD::FilesOperations},
    {"function EofOfFile(i:integer):boolean;", "Deprecated", &TFSD::FilesOperations},
    {"procedure CopyFile(src,dest:string);", "Korvale", &TFSD::FilesOperations},
    {"procedure CreateDir(s:string);", "Korvale", &TFSD::FilesOperations},
    {"function FileExists(s:string):boolean;", "Korvale", &TFSD::FilesOperations},
    {"procedure DeleteFile(s:string);", "Korvale", &TFSD::FilesOperations},
    {"procedure OpenTextFileForRead(i:integer;s:string);", "", &TFSD::OperationsWithTextFiles},
    {"procedure OpenTextFileToRead(i:integer;s:string);", "", &TFSD::OperationsWithTextFiles},
    {"procedure CloseOpenedTextFile(i:integer);", "", &TFSD::OperationsWithTextFiles},
    {"procedure ReadLnStringFromTextFile(i:integer;Var s:string);", "", &TFSD::OperationsWithTextFiles},
    {"procedure ReadLnIntegerFromTextFile(i:integer;Var i:integer);", "", &TFSD::OperationsWithTextFiles},
    {"procedure ClearStringList(i:integer);", "Deprecated", &TFSD::SLOperations},
    {"procedure AddToStringList(i:integer;s:string);", "Deprecated", &TFSD::SLOperations},
    {"function IndexOfStringList(i:integer;s:string):integer;", "Deprecated", &TFSD::SLOperations},
    {"function CountOfStringList(i:integer):integer;", "Deprecated", &TFSD::SLOperations},
    {"function StringOfStringList(i,j:integer):string;", "Deprecated", &TFSD::SLOperations},
    {"procedure SetStringOfStringList(i,j:integer;s:string);", "Deprecated", &TFSD::SLOperations},
    {"procedure MoveStringOfStringList(i,j,k:integer);", "Deprecated", &TFSD::SLOperations},
    {"function ShowPaneExpD1(i:integer;b1,b2:boolean;Var MaxC:integer;Var s:string;Var DG:boolean):boolean;",
     "Glarimo", &TFSD::ShowPaneExpD1},
    {"function ShowPaneExpD2(i:integer;b1,b2,b3:boolean;Var MaxC,FC,FN:integer;Var s:string;Var DG:boolean):boolean;",
     "Glarimo", &TFSD::ShowPaneExpD2},
    {"function ShowPaneExpD3(i,j:integer;b1,b2,b3:boolean;Var MaxC,FC,FN:integer;Var s:string;Var DG:boolean):boolean;",
     "Glarimo", &TFSD::ShowPaneExpD3},
    {"procedure SetFontDirectionB(i:integer);", "Glarimo", &TFSD::SetFontDirectionB},
    {"procedure OO_RunCalc(Var OO,Desktop,Calc:variant;File:string;Hidden:boolean;FN,FN:string='');", "",
     &TFSD::OOFunctions},
    {"procedure OO_SetBorder(OO,Range:variant);", "", &TFSD::OOFunctions},
    {"procedure OO_SetTitleCel(OO,Range:variant);", "", &TFSD::OOFunctions},
    {"procedure OO_SetBgColor(OO,Range:variant;Color : integer);", "", &TFSD::OOFunctions},
    {"function OO_GetNumberFormat(OO:variant;NumberFormat:string):integer;", "", &TFSD::OOFunctions},
    {"function OO_GetCellName(x,y:integer):string;", "", &TFSD::OOFunctions},
    {"procedure OO_SaveDoc(Var OO,Calc:variant;FileName:string;Hidden:boolean;FN,FN:string='');", "",
     &TFSD::OOFunctions},
    {"procedure ClearVariant(v:variant);", "", &TFSD::OOFunctions},
};

int Int(const std::vector<ScriptValue> &args, size_t i)
{
    // Unlike ScriptTextArg, which makes empty text of a missing argument, at() throws here.
    return int(args.at(i).ToInteger());
}

[[noreturn]] void ListIndexError(qint64 index)
{
    throw EListError(QStringLiteral("{Индекс списка вне границ (%s)}"), {QString::number(index)});
}

void CheckIndex(const QStringList &list, qint64 index)
{
    // Positions count from 0. The index is compared as 64 bits, so 4294967296 is refused and does
    // not wrap round to 0.
    if (index < 0 || index >= list.size())
        ListIndexError(index);
}

void ShellOpen(const QString &path, const QString &params)
{
    // Without parameters the path goes to the desktop's handler for it, and a relative or
    // ambiguous one is taken as a local file under the current folder. With parameters the path is
    // started as a program, and its arguments are split at spaces outside quotes. Neither way
    // waits for the program to end.
    if (params.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(path, QDir::currentPath(), QUrl::AssumeLocalFile));
    else
        QProcess::startDetached(path, QProcess::splitCommand(params));
}

} // namespace

TFSD &TFSD::Instance()
{
    // Built at first use and kept until the program exits, which is what lets the registered
    // functions hold a reference to it.
    static TFSD instance;
    return instance;
}

QStringList &TFSD::StringList(int number)
{
    // Scripts count lists from 1, the array from 0: number 1 is FLists[0]. The result is a
    // reference, so callers change the shared list itself.
    if (number < 1 || number > StringListCount)
        throw ERangeError(QStringLiteral("{Номер списка строк вне диапазона 1..20: %s}"), {QString::number(number)});
    return FLists[size_t(number - 1)];
}

void TFSD::ClearStringLists()
{
    for (QStringList &list : FLists)
        list.clear();
}

ScriptValue TFSD::UniFunctions(const QString &name, std::vector<ScriptValue> &args)
{
    // The prefix test is enough because, of the names routed here, only the six minimum and
    // maximum functions start this way.
    if (name.startsWith(QLatin1String("MIN")) || name.startsWith(QLatin1String("MAX"))) {
        const double a = args.at(0).ToDouble();
        const double b = args.at(1).ToDouble();
        const double result = name.startsWith(QLatin1String("MIN")) ? std::min(a, b) : std::max(a, b);
        // The last letter picks the result type. MINI(7, 3) compares 7.0 with 3.0 and returns the
        // integer 3, while MINR and MINF return a real. Integers pass through double, which is
        // exact up to 2^53.
        return name.endsWith(QLatin1Char('I')) ? ScriptValue(qint64(result)) : ScriptValue(result);
    }
    if (name == QLatin1String("SHELLEXECUTE"))
        ShellOpen(ScriptTextArg(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("GETGUID"))
        return ::GetGUID();
    else if (name == QLatin1String("BASE64TOSTREAM")) {
        // The stream is checked and the text decoded before anything is emptied, so an error in
        // either step leaves the old content in place.
        QIODevice &stream = ScriptStreamOf(args.at(1));
        // The trip to ANSI and back reduces the text to characters of the ANSI code page before it
        // is decoded.
        const QByteArray bytes = ::Base64ToStream(AnsiToText(TextToAnsi(ScriptTextArg(args, 0))));
        EmptyScriptStream(stream);
        // Afterwards the position stands behind the written data, so a script must rewind before
        // it reads the stream.
        stream.write(bytes);
    } else if (name == QLatin1String("GETSUMNAME"))
        return ::GetSumName(args.at(0).ToDouble(), ScriptTextArg(args, 1), ScriptTextArg(args, 2));
    else if (name == QLatin1String("GETSUMNAMEU"))
        return ::GetSumNameU(args.at(0).ToDouble(), ScriptTextArg(args, 1), ScriptTextArg(args, 2));
    return {};
}

ScriptValue TFSD::ZIntToHex(const QString &, std::vector<ScriptValue> &args)
{
    return ZIntToHexText(args.at(0).ToInteger(), args.at(1).ToInteger());
}

ScriptValue TFSD::ZLoadStringFromRegistry(const QString &, std::vector<ScriptValue> &args)
{
    return LoadStringFromRegistry(Int(args, 0), ScriptTextArg(args, 1), ScriptTextArg(args, 2));
}

ScriptValue TFSD::ZSaveStringToRegistry(const QString &, std::vector<ScriptValue> &args)
{
    // Only ERegistryException is swallowed; an error in the arguments still gets out.
    try {
        SaveStringToRegistry(Int(args, 0), ScriptTextArg(args, 1), ScriptTextArg(args, 2), ScriptTextArg(args, 3));
    } catch (const ERegistryException &) {
        // A key that cannot be written is left as it is, unreported.
    }
    return {};
}

ScriptValue TFSD::UTF8ToAnsi(const QString &, std::vector<ScriptValue> &args)
{
    // The argument is text whose characters are really UTF-8 bytes shown in the ANSI code page.
    // TextToAnsi recovers the bytes and fromUtf8 reads them properly: on a Windows-1251 page the
    // two characters for D0 90 become the single letter U+0410.
    return QString::fromUtf8(TextToAnsi(ScriptTextArg(args, 0)));
}

ScriptValue TFSD::IntTo26(const QString &, std::vector<ScriptValue> &args)
{
    // Serves both IntTo26Z and IntToW36, which therefore give the same base-36 code in spite of
    // the 26 in one name.
    return IntTo26Z(args.at(0).ToInteger(), args.at(1).ToInteger());
}

ScriptValue TFSD::s26ToInt(const QString &, std::vector<ScriptValue> &args)
{
    return z26toInt(ScriptTextArg(args, 0));
}

ScriptValue TFSD::StrReplace(const QString &, std::vector<ScriptValue> &args)
{
    return ::StrReplace(ScriptTextArg(args, 0), ScriptTextArg(args, 1), ScriptTextArg(args, 2));
}

ScriptValue TFSD::GetCRC32OfString(const QString &, std::vector<ScriptValue> &args)
{
    // The checksum is reinterpreted as a signed 32-bit number before it is widened, so one with
    // the top bit set comes out negative: FFFFFFFF gives -1.
    return qint64(qint32(CRC32OfChars(0, ScriptTextArg(args, 0))));
}

ScriptValue TFSD::ZAnsiCompareSTR(const QString &, std::vector<ScriptValue> &args)
{
    // Both texts are upper-cased first, so the comparison ignores case and then follows the
    // locale's order.
    const int order = QString::localeAwareCompare(ScriptTextArg(args, 0).toUpper(), ScriptTextArg(args, 1).toUpper());
    // localeAwareCompare promises only the sign of its result; scripts get exactly -1, 0 or 1.
    return qint64(order < 0 ? -1 : order > 0 ? 1 : 0);
}

ScriptValue TFSD::ZAnsiUpperCase(const QString &, std::vector<ScriptValue> &args)
{
    return ScriptTextArg(args, 0).toUpper();
}

ScriptValue TFSD::FilesOperations(const QString &name, std::vector<ScriptValue> &args)
{
    // Both names share one call; the prefix sets the flag that asks for appending.
    if (name == QLatin1String("OPENFILETOWRITE") || name == QLatin1String("APPENDFILETOWRITE"))
        FFiles.OpenToWrite(Int(args, 0), ScriptTextArg(args, 1), name.startsWith(QLatin1String("APPEND")));
    else if (name == QLatin1String("WRITETOFILE"))
        FFiles.Write(Int(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("WRITELNTOFILE"))
        FFiles.WriteLn(Int(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("WRITELNTOFILEI"))
        FFiles.WriteLn(Int(args, 0), QString::number(args.at(1).ToInteger()));
    else if (name == QLatin1String("WRITELNTOFILER"))
        FFiles.WriteLn(Int(args, 0), TextFileSlots::RealText(args.at(1).ToDouble()));
    else if (name == QLatin1String("CLOSEOPENEDFILE"))
        FFiles.Close(Int(args, 0));
    else if (name == QLatin1String("EOFOFFILE"))
        return FFiles.Eof(Int(args, 0));
    else if (name == QLatin1String("COPYFILE")) {
        // Scripts are told nothing of a failed copy; the old target stays whole.
        if (QFileInfo(ScriptTextArg(args, 0)).isFile()) {
            // A missing source or a folder has already been passed over by the isFile test. Only
            // EFileError is dropped here, so other exceptions still get out.
            try {
                CopyWholeFile(ScriptTextArg(args, 0), ScriptTextArg(args, 1));
            } catch (const EFileError &) {
            }
        }
    } else if (name == QLatin1String("CREATEDIR")) {
        // absolutePath() is the parent of the named folder, and mkdir makes one level only: for
        // "C:/a/b" the folder b appears only if C:/a already exists.
        const QFileInfo folder(ScriptTextArg(args, 0));
        QDir(folder.absolutePath()).mkdir(folder.fileName());
    } else if (name == QLatin1String("FILEEXISTS")) {
        const QFileInfo file(ScriptTextArg(args, 0));
        // A folder of that name gives false.
        return file.exists() && !file.isDir();
    } else if (name == QLatin1String("DELETEFILE"))
        QFile::remove(ScriptTextArg(args, 0));
    return {};
}

ScriptValue TFSD::OperationsWithTextFiles(const QString &name, std::vector<ScriptValue> &args)
{
    // Reading uses the same FFiles slots as FilesOperations, so a number means one slot in both
    // families, and either close function frees it. The two read functions return their line or
    // number by assigning to args.at(1), the Var parameter.
    if (name == QLatin1String("OPENTEXTFILEFORREAD") || name == QLatin1String("OPENTEXTFILETOREAD"))
        FFiles.OpenToRead(Int(args, 0), ScriptTextArg(args, 1));
    else if (name == QLatin1String("CLOSEOPENEDTEXTFILE"))
        FFiles.Close(Int(args, 0));
    else if (name == QLatin1String("READLNSTRINGFROMTEXTFILE"))
        args.at(1) = FFiles.ReadLn(Int(args, 0));
    else if (name == QLatin1String("READLNINTEGERFROMTEXTFILE"))
        args.at(1) = qint64(FFiles.ReadLnInteger(Int(args, 0)));
    return {};
}

ScriptValue TFSD::SLOperations(const QString &name, std::vector<ScriptValue> &args)
{
    // The list is fetched before the name is looked at, so a list number out of range raises
    // ERangeError for all of these functions.
    QStringList &list = StringList(Int(args, 0));
    if (name == QLatin1String("CLEARSTRINGLIST"))
        list.clear();
    else if (name == QLatin1String("ADDTOSTRINGLIST"))
        list.append(ScriptTextArg(args, 1));
    else if (name == QLatin1String("INDEXOFSTRINGLIST")) {
        const QString wanted = ScriptTextArg(args, 1);
        // Finds the first line that matches, ignoring case: in a list of "a", "B", "b" the text
        // "b" gives 1.
        const auto found = std::find_if(list.cbegin(), list.cend(), [&](const QString &line) {
            return line.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        return qint64(found == list.cend() ? -1 : found - list.cbegin());
    } else if (name == QLatin1String("COUNTOFSTRINGLIST"))
        return qint64(list.size());
    else if (name == QLatin1String("STRINGOFSTRINGLIST")) {
        const qint64 j = args.at(1).ToInteger();
        CheckIndex(list, j);
        return list.at(j);
    } else if (name == QLatin1String("SETSTRINGOFSTRINGLIST")) {
        const qint64 j = args.at(1).ToInteger();
        // Only an existing line can be replaced; a position equal to the count is refused, so the
        // list cannot grow this way.
        CheckIndex(list, j);
        list[j] = ScriptTextArg(args, 2);
    } else if (name == QLatin1String("MOVESTRINGOFSTRINGLIST")) {
        const qint64 from = args.at(1).ToInteger();
        const qint64 to = args.at(2).ToInteger();
        // Both positions are checked before the move, so a refusal leaves the list unchanged. The
        // target is the line's position after the move: taking 0 to 2 in "a", "b", "c" gives "b",
        // "c", "a".
        CheckIndex(list, from);
        CheckIndex(list, to);
        list.move(from, to);
    }
    return {};
}

ScriptValue TFSD::ShowPaneExpD1(const QString &, std::vector<ScriptValue> &)
{
    return {};
}

ScriptValue TFSD::ShowPaneExpD2(const QString &, std::vector<ScriptValue> &args)
{
    // A copy, so the lines on show stay the same even if the shared list changes while the prompt
    // is open.
    const QStringList lines = StringList(Int(args, 0));
    PaneCutChoice choice;
    bool confirmed = false;
    // With no prompt installed the answer stays false and the Var parameters get the default
    // values of PaneCutChoice.
    if (ScriptsPrompt *prompt = CurrentScriptsPrompt())
        confirmed = prompt->ShowPaneCutOptions(lines, args.at(1).ToBoolean(), args.at(2).ToBoolean(),
                                               args.at(3).ToBoolean(), choice);
    // Without a line nothing was chosen, whatever the button.
    if (lines.isEmpty()) {
        confirmed = false;
        choice.s.clear();
    }
    // Arguments 0 to 3 are the list number and the three flags; 4 to 8 are the Var parameters in
    // the order of the signature. They are overwritten even when the user did not confirm, so a
    // script must test the result before using them.
    args.at(4) = qint64(choice.MaxC);
    args.at(5) = qint64(choice.FC);
    args.at(6) = qint64(choice.FN);
    args.at(7) = choice.s;
    args.at(8) = choice.DG;
    return confirmed;
}

ScriptValue TFSD::ShowPaneExpD3(const QString &, std::vector<ScriptValue> &)
{
    return {};
}

ScriptValue TFSD::SetFontDirectionB(const QString &, std::vector<ScriptValue> &args)
{
    // Acts on whichever canvas Open() reports; when there is none, the call does nothing and does
    // not even read its argument.
    if (ScriptCanvas *canvas = ScriptCanvas::Open())
        canvas->SetEscapement(Int(args, 0));
    return {};
}

ScriptValue TFSD::OOFunctions(const QString &name, std::vector<ScriptValue> &args)
{
    // The leading :: picks the free function; without it the method would call itself. It gets
    // args by reference, so the Var parameters can be filled in there.
    return ::OOFunctions(name, args);
}

void AddScriptFunctions(ScriptEngine &Script)
{
    TFSD &fsd = TFSD::Instance();
    // This runs before the test for a known class, so the lists are emptied even when the engine
    // already has the library. The lists are shared, so other engines lose their lines too.
    fsd.ClearStringLists();
    try {
        Script.SetVariable(QStringLiteral("DecimalSeparator"), QString(DecimalSeparator()));
    } catch (const Exception &) {
        // The separator is a convenience; the library registers without it.
    }
    // The class doubles as the sign that the functions are registered; without this test a second
    // call on the same engine would add them all again.
    if (Script.KnowsClass(QStringLiteral("TFSD")))
        return;
    Script.AddClass(QStringLiteral("TFSD"), QStringLiteral("TObject"));
    for (const Registration &r : Functions) {
        // Copied out of the table entry and captured by value, since the registered function is
        // called long after this loop has ended.
        const Handler handler = r.handler;
        Script.AddFunction(
            QString::fromUtf8(r.signature),
            [&fsd, handler](const QString &name, std::vector<ScriptValue> &args) { return (fsd.*handler)(name, args); },
            QString::fromUtf8(r.category));
    }
}

QString IntTo26Z(qint64 n, qint64 d)
{
    // Only the range is checked. A negative length passes and means no padding.
    if (d > std::numeric_limits<qint32>::max() || d < std::numeric_limits<qint32>::min())
        throw ERangeError(QStringLiteral("{Длина кода вне диапазона}: %s"), {QString::number(d)});
    QString text;
    while (n > 0) {
        // Digits come out lowest first, so each goes in front: 1295 gives Z with 35 left, then
        // another Z, making "ZZ". For zero or a negative n the loop does not run and the text
        // stays empty.
        text.prepend(Digits36.at(n % 36));
        n /= 36;
    }
    // Pads but never cuts: "ZZ" becomes "00ZZ" for a length of 4 and stays "ZZ" for 1. Zero with a
    // length of 3 gives "000", and with a length of 0 empty text.
    return d > text.size() ? text.rightJustified(d, QLatin1Char('0')) : text;
}

qint64 z26toInt(const QString &s)
{
    qint64 value = 0;
    for (const QChar c : s)
        value = value * 36 + Digits36.indexOf(c.toUpper());
    return value;
}

QString ZIntToHexText(qint64 i, qint64 j)
{
    // Only the low 32 bits are shown, so -1 gives "FFFFFFFF". The length is a minimum: 255 with 4
    // gives "00FF", with 1 still "FF", and a negative length counts as 0.
    return QString::number(quint32(i), 16).toUpper().rightJustified(qMax<qint64>(j, 0), QLatin1Char('0'));
}

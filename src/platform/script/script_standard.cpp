/*
 * Gives scripts their string lists, streams and message prompts by registering classes, members
 * and global functions with the engine. Each member is a text signature paired with a small
 * lambda; Method, Getter and Setter fit the lambdas to the engine's handler types, while ListOf
 * and StreamOf turn the untyped instance back into a ScriptStringList or a QIODevice. List
 * handlers check indices and then pass the work to the ScriptStringList methods further down,
 * where Add keeps the sorted order and the rule for duplicates. Failures that concern the script
 * leave as EScriptError.
 */
#include "platform/script/script_standard.h"

#include "platform/ansi_code_page.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_prompt.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// Takes the index still 64 bits wide, so the message shows the number the script gave. Also used
// for a Duplicates number outside 0 to 2.
[[noreturn]] void ListIndexError(qint64 index)
{
    throw EScriptError(QStringLiteral("{Индекс списка вне границ}: %s"), {QString::number(index)});
}

// Raised by Insert and by writing Strings[i], since both would put a line at a place that the
// order did not choose.
[[noreturn]] void SortedListError()
{
    throw EScriptError(QStringLiteral("{Операция недопустима для упорядоченного списка}"));
}

[[noreturn]] void FileError(const QString &fileName)
{
    throw EScriptError(QStringLiteral("{Не удалось открыть файл}: %s"), {fileName});
}

// The one comparison behind sorting, the search in Add, IndexOf and IndexOfName. They have to
// agree, because the binary search in Add works only on lines ordered by this same function.
int CompareLines(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The cast checks nothing, so the instance has to be a ScriptStringList, as the TStringList
// constructor makes it.
ScriptStringList &ListOf(void *instance)
{
    return *static_cast<ScriptStringList *>(instance);
}

// The pointer must have been stored as a QIODevice *, not as a QBuffer * or QFile *, because a
// cast from void * adjusts no addresses. That is why the stream constructors convert before they
// return.
QIODevice &StreamOf(void *instance)
{
    return *static_cast<QIODevice *>(instance);
}

// With orEnd the place just past the last line is allowed too, as an insertion needs. For 3 lines
// the range is 0 to 2, or 0 to 3 with orEnd; an empty list accepts only 0, and only with orEnd.
int ListIndex(const ScriptStringList &list, const ScriptValue &value, bool orEnd = false)
{
    const qint64 index = value.ToInteger();
    // Compared before narrowing to int; the other way round 4294967296 would turn into a valid 0.
    if (index < 0 || index > list.lines.size() - (orEnd ? 0 : 1))
        ListIndexError(index);
    return int(index);
}

// Raw bytes with line ends untouched. An empty file gives empty bytes, while one that cannot be
// opened raises a script error.
QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        FileError(fileName);
    return file.readAll();
}

// A text file in UTF-8 when it starts with the byte order mark, else in the ANSI code page.
QString DecodeText(const QByteArray &bytes)
{
    // The three bytes of the mark are cut off, or they would become the first character of the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return AnsiToText(bytes);
}

// Handlers that ignore the owner and name: the standard classes register each member once.
template <typename F> ScriptMethodHandler Method(F body)
{
    // body is captured by copy, so the handler outlives the registering function.
    return [body](void *instance, const ScriptClass &, const QString &, std::vector<ScriptValue> &args) {
        return body(instance, args);
    };
}

// For a plain property the indices come in empty; for an indexed one they hold what the script
// wrote in brackets.
template <typename F> ScriptGetHandler Getter(F body)
{
    return [body](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &indices) {
        return body(instance, indices);
    };
}

template <typename F> ScriptSetHandler Setter(F body)
{
    // The value arrives in whatever kind the script assigned, so the setters below convert it
    // themselves with ToString, ToInteger or ToBoolean.
    return [body](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &indices,
                  const ScriptValue &value) { body(instance, indices, value); };
}

// Members that suit any list go on TStrings, those about sorting and duplicates on TStringList.
// Both sets work on a ScriptStringList.
void RegisterStrings(ScriptEngine &engine)
{
    engine.AddClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    engine.AddClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    // This reference is still used after the next AddClass call, so the engine has to keep its
    // classes at fixed addresses.
    ScriptClass &strings = engine.AddClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    ScriptClass &stringList = engine.AddClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    // The destroy handler casts to the type that was created, since deleting through void * would
    // not run the destructor.
    stringList.SetConstructor([](const ScriptClass &, std::vector<ScriptValue> &) { return new ScriptStringList; },
                              [](void *instance) { delete static_cast<ScriptStringList *>(instance); });

    // Arguments of a method are converted to the types in its signature before the call, so
    // String() can be read directly.
    strings.AddMethod(QStringLiteral("function Add(const S: string): Integer"),
                      Method([](void *o, std::vector<ScriptValue> &a) { return ListOf(o).Add(a[0].String()); }));
    strings.AddMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"),
                      Method([](void *o, std::vector<ScriptValue> &a) {
                          ScriptStringList &list = ListOf(o);
                          // Refused at any position, even one that would happen to fit the order.
                          if (list.sorted)
                              SortedListError();
                          // orEnd makes Insert(Count, S) append.
                          list.lines.insert(ListIndex(list, a[0], true), a[1].String());
                          return ScriptValue();
                      }));
    strings.AddMethod(QStringLiteral("procedure Delete(Index: Integer)"),
                      Method([](void *o, std::vector<ScriptValue> &a) {
                          ScriptStringList &list = ListOf(o);
                          // Removing a line cannot disturb the order, so a sorted list needs no
                          // check here.
                          list.lines.removeAt(ListIndex(list, a[0]));
                          return ScriptValue();
                      }));
    strings.AddMethod(QStringLiteral("procedure Clear"), Method([](void *o, std::vector<ScriptValue> &) {
                          // Only the lines go; sorted, duplicates and delimiter keep their values.
                          ListOf(o).lines.clear();
                          return ScriptValue();
                      }));
    strings.AddMethod(QStringLiteral("function IndexOf(const S: string): Integer"),
                      Method([](void *o, std::vector<ScriptValue> &a) { return ListOf(o).IndexOf(a[0].String()); }));
    strings.AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"),
                      Method([](void *o, std::vector<ScriptValue> &a) {
                          // The file is read before SetText clears the list, so a file that cannot
                          // be opened leaves the old lines in place.
                          ListOf(o).SetText(DecodeText(ReadFile(a[0].String())));
                          return ScriptValue();
                      }));
    strings.AddMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"),
                      Method([](void *o, std::vector<ScriptValue> &a) {
                          // Written in the ANSI code page whatever encoding LoadFromFile found,
                          // with CR LF after the last line too.
                          SaveWholeFile(a[0].String(), TextToAnsi(ListOf(o).Text()));
                          return ScriptValue();
                      }));
    strings.AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), ScriptAccess::Read,
                        Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(ListOf(o).lines.size()); }));
    strings.AddIndexedProperty(
        QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &i) {
            const ScriptStringList &list = ListOf(o);
            return ScriptValue(list.lines.at(ListIndex(list, i.at(0))));
        }),
        Setter([](void *o, const std::vector<ScriptValue> &i, const ScriptValue &v) {
            ScriptStringList &list = ListOf(o);
            // Replacing a line could break the order just as Insert could.
            if (list.sorted)
                SortedListError();
            list.lines[ListIndex(list, i.at(0))] = v.ToString();
        }),
        true);
    strings.AddProperty(
        QStringLiteral("Text"), QStringLiteral("string"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(ListOf(o).Text()); }),
        Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) { ListOf(o).SetText(v.ToString()); }));
    strings.AddProperty(
        QStringLiteral("CommaText"), QStringLiteral("string"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(ListOf(o).CommaText()); }),
        Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) {
            ListOf(o).SetCommaText(v.ToString());
        }));
    strings.AddIndexedProperty(QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("string"),
                               ScriptAccess::Read, Getter([](void *o, const std::vector<ScriptValue> &i) {
                                   const ScriptStringList &list = ListOf(o);
                                   const QString &line = list.lines.at(ListIndex(list, i.at(0)));
                                   // Only the first equals sign counts: a=b=c gives the name a. A
                                   // line without one gives an empty name.
                                   const qsizetype equals = line.indexOf(QLatin1Char('='));
                                   return ScriptValue(equals < 0 ? QString() : line.left(equals));
                               }));
    // The index here is a name, not a number, so there is no range check: reading an unknown name
    // gives an empty string, and writing one adds a line.
    strings.AddIndexedProperty(
        QStringLiteral("Values"), QStringLiteral("string"), QStringLiteral("string"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &i) { return ScriptValue(ListOf(o).Value(i.at(0).ToString())); }),
        Setter([](void *o, const std::vector<ScriptValue> &i, const ScriptValue &v) {
            ListOf(o).SetValue(i.at(0).ToString(), v.ToString());
        }));

    // Sorts once and leaves the sorted flag alone, so an unsorted list goes on appending at its
    // end afterwards.
    stringList.AddMethod(QStringLiteral("procedure Sort"), Method([](void *o, std::vector<ScriptValue> &) {
                             ListOf(o).Sort();
                             return ScriptValue();
                         }));
    stringList.AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"), ScriptAccess::ReadWrite,
                           Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(ListOf(o).sorted); }),
                           Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) {
                               ScriptStringList &list = ListOf(o);
                               // Switching the flag on has to come with a sort, because Add
                               // searches the lines as ordered from then on. Switching it off
                               // leaves them in their present order.
                               list.sorted = v.ToBoolean();
                               if (list.sorted)
                                   list.Sort();
                           }));
    stringList.AddProperty(
        QStringLiteral("Duplicates"), QStringLiteral("Integer"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(int(ListOf(o).duplicates)); }),
        Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) {
            // The numbers follow the enum: 0 Ignore, 1 Accept, 2 Error. Checked before the cast,
            // so the field holds no value outside it. Lines already in the list are not looked at
            // again.
            const qint64 kind = v.ToInteger();
            if (kind < 0 || kind > 2)
                ListIndexError(kind);
            ListOf(o).duplicates = ScriptStringList::Duplicates(kind);
        }));
}

// Copies count bytes from the source's position; 0 copies the whole source from its start.
qint64 CopyStream(QIODevice &target, QIODevice &source, qint64 count)
{
    // A negative count is treated like 0.
    if (count <= 0) {
        source.seek(0);
        count = source.size();
    }
    const QByteArray bytes = source.read(count);
    // A short read is found before anything is written: asking for 10 bytes with 6 left raises the
    // error and leaves the target as it was, though the source has moved on.
    if (bytes.size() != count)
        throw EScriptError(QStringLiteral("{Ошибка чтения потока}"));
    return target.write(bytes);
}

// Members common to both kinds go on TStream and use only QIODevice where they can; those that
// replace or save the whole content go on TMemoryStream.
void RegisterStreams(ScriptEngine &engine)
{
    ScriptClass &stream = engine.AddClass(QStringLiteral("TStream"), QStringLiteral("TObject"));
    ScriptClass &memory = engine.AddClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"));
    ScriptClass &file = engine.AddClass(QStringLiteral("TFileStream"), QStringLiteral("TStream"));
    // One handler serves both classes, since QIODevice has a virtual destructor. Deleting a QFile
    // also closes it.
    const auto destroy = [](void *instance) { delete static_cast<QIODevice *>(instance); };
    memory.SetConstructor(
        [](const ScriptClass &, std::vector<ScriptValue> &) -> void * {
            auto *buffer = new QBuffer;
            // Opened at once, because a closed device refuses to read or write.
            buffer->open(QIODevice::ReadWrite);
            return static_cast<QIODevice *>(buffer);
        },
        destroy);
    file.SetConstructor(
        [](const ScriptClass &, std::vector<ScriptValue> &args) -> void * {
            // A constructor is registered without a signature, so the number of arguments is
            // checked by hand and they are converted by hand below.
            if (args.empty())
                throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {QStringLiteral("Create")});
            const QString fileName = args[0].ToString();
            const qint64 mode = args.size() > 1 ? args[1].ToInteger() : 0;
            // The second byte is tested first: with all its bits set the file is opened for both
            // directions and emptied, whatever the low bits say. Otherwise the low two bits
            // choose. Mode 66 (hex 42) has low bits 2 and opens for reading and writing; a missing
            // mode is 0 and opens for reading.
            QIODevice::OpenMode open = (mode & 0xFF00) == 0xFF00 ? QIODevice::ReadWrite | QIODevice::Truncate
                                       : (mode & 3) == 1        ? QIODevice::WriteOnly
                                       : (mode & 3) == 2        ? QIODevice::ReadWrite
                                                                : QIODevice::ReadOnly;
            // The unique_ptr frees the device if opening fails and the error is thrown; release
            // then hands it over to the destroy handler.
            auto device = std::make_unique<QFile>(fileName);
            if (!device->open(open))
                FileError(fileName);
            return static_cast<QIODevice *>(device.release());
        },
        destroy);

    stream.AddProperty(
        QStringLiteral("Position"), QStringLiteral("Integer"), ScriptAccess::ReadWrite,
        Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(StreamOf(o).pos()); }),
        Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) {
            // With size 10, position 25 becomes 10 and -3 becomes 0. Without the clamp a writable
            // QBuffer would grow to reach a position past its end.
            StreamOf(o).seek(std::clamp<qint64>(v.ToInteger(), 0, StreamOf(o).size()));
        }));
    stream.AddProperty(QStringLiteral("Size"), QStringLiteral("Integer"), ScriptAccess::ReadWrite,
                       Getter([](void *o, const std::vector<ScriptValue> &) { return ScriptValue(StreamOf(o).size()); }),
                       Setter([](void *o, const std::vector<ScriptValue> &, const ScriptValue &v) {
                           QIODevice &device = StreamOf(o);
                           const qint64 size = std::max<qint64>(0, v.ToInteger());
                           // QIODevice has no way to resize, so the concrete class has to be found
                           // first.
                           if (auto *buffer = qobject_cast<QBuffer *>(&device))
                               buffer->buffer().resize(size);
                           else if (auto *file = qobject_cast<QFile *>(&device))
                               file->resize(size);
                           // After shrinking from 100 to 40, a position of 70 would lie past the
                           // end, so it moves to 40.
                           if (device.pos() > size)
                               device.seek(size);
                       }));
    // Texts go in and out of streams as bytes of the ANSI code page.
    stream.AddMethod(QStringLiteral("function Read(var Buffer: string; Count: Integer): Integer"),
                     Method([](void *o, std::vector<ScriptValue> &a) {
                         // Count is in bytes. At the end of the stream fewer may come; the
                         // variable then holds just those, and the result says how many.
                         const QByteArray bytes = StreamOf(o).read(std::max<qint64>(0, a[1].Integer()));
                         a[0] = AnsiToText(bytes);
                         return ScriptValue(bytes.size());
                     }));
    stream.AddMethod(QStringLiteral("function Write(const Buffer: string; Count: Integer): Integer"),
                     Method([](void *o, std::vector<ScriptValue> &a) {
                         // Count cuts the converted bytes, not the text. A Count above the length
                         // writes the text alone, with no padding.
                         const QByteArray bytes = TextToAnsi(a[0].String()).left(std::max<qint64>(0, a[1].Integer()));
                         return ScriptValue(StreamOf(o).write(bytes));
                     }));
    stream.AddMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Integer): Integer"),
                     [&stream](void *o, const ScriptClass &, const QString &, std::vector<ScriptValue> &a) {
                         // Conversion of arguments does not look at an object's class, so nil and
                         // objects that are not streams are turned away here, before StreamOf
                         // casts the pointer.
                         if (a[0].Kind() != ScriptKind::Object || !a[0].Object().instance
                             || !a[0].Object().scriptClass->InheritsFrom(stream))
                             throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("TStream")});
                         return ScriptValue(CopyStream(StreamOf(o), StreamOf(a[0].Object().instance), a[1].Integer()));
                     });
    memory.AddMethod(QStringLiteral("procedure Clear"), Method([](void *o, std::vector<ScriptValue> &) {
                         // The static cast is enough, since the TMemoryStream constructor makes a
                         // QBuffer.
                         auto &buffer = static_cast<QBuffer &>(StreamOf(o));
                         buffer.buffer().clear();
                         // The old position could lie past the end of the emptied buffer.
                         buffer.seek(0);
                         return ScriptValue();
                     }));
    memory.AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"),
                     Method([](void *o, std::vector<ScriptValue> &a) {
                         auto &buffer = static_cast<QBuffer &>(StreamOf(o));
                         // If the file cannot be opened, the old content stays.
                         buffer.buffer() = ReadFile(a[0].String());
                         buffer.seek(0);
                         return ScriptValue();
                     }));
    memory.AddMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"),
                     Method([](void *o, std::vector<ScriptValue> &a) {
                         // Writes from the first byte whatever the position is, and does not move
                         // it.
                         SaveWholeFile(a[0].String(), static_cast<QBuffer &>(StreamOf(o)).data());
                         return ScriptValue();
                     }));
}

// Buttons come as flags or as a set of them ([mbYes, mbNo]).
TMsgDlgButtons ButtonsOf(const ScriptValue &value)
{
    // A value that is no array is taken as flags already combined.
    if (value.Kind() != ScriptKind::Array)
        return TMsgDlgButtons(value.ToInteger());
    TMsgDlgButtons buttons = 0;
    const ScriptArray &array = value.Array();
    // Cells 1, 2 and 4 combine to 7; a repeated button changes nothing, and an empty set gives 0.
    for (qsizetype i = 0; i < array.CellCount(); ++i)
        buttons |= TMsgDlgButtons(array.Cell(i).ToInteger());
    return buttons;
}

// The handlers ask for the current prompt at each call, not at registration, so a prompt put in
// place later is the one used.
void RegisterPrompts(ScriptEngine &engine)
{
    engine.AddFunction(QStringLiteral("procedure ShowMessage(const Msg: string)"),
                       [](const QString &, std::vector<ScriptValue> &a) {
                           CurrentScriptPrompt().ShowMessage(a[0].String());
                           return ScriptValue();
                       });
    engine.AddFunction(
        QStringLiteral("function MessageDlg(const Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer = 0): Integer"),
        [](const QString &, std::vector<ScriptValue> &a) {
            const qint64 type = a[1].Integer();
            const TMsgDlgType kind = type >= 0 && type <= 4 ? TMsgDlgType(type) : TMsgDlgType::mtCustom;
            return ScriptValue(CurrentScriptPrompt().MessageDlg(a[0].String(), kind, ButtonsOf(a[2])));
        });
    engine.AddFunction(QStringLiteral("function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean"),
                       [](const QString &, std::vector<ScriptValue> &a) {
                           // The prompt works on a copy, so after a cancel the script's variable
                           // keeps its value even if the copy was edited.
                           QString value = a[2].String();
                           const bool confirmed = CurrentScriptPrompt().InputQuery(a[0].String(), a[1].String(), value);
                           if (confirmed)
                               a[2] = value;
                           return ScriptValue(confirmed);
                       });
}

} // namespace

int ScriptStringList::Add(const QString &line)
{
    if (!sorted) {
        lines.append(line);
        return int(lines.size() - 1);
    }
    // Finds the first line that is not less than the new one, which is both the place to insert
    // and the first possible duplicate. With A, C, E the line D stops at E and goes in at index 2.
    const auto at = std::lower_bound(lines.begin(), lines.end(), line,
                                     [](const QString &a, const QString &b) { return CompareLines(a, b) < 0; });
    if (at != lines.end() && CompareLines(*at, line) == 0) {
        if (duplicates == Duplicates::Ignore)
            return int(at - lines.begin());
        if (duplicates == Duplicates::Error)
            throw EScriptError(QStringLiteral("{Список не допускает повторов}: %s"), {line});
    }
    // With Accept the new line lands before its equals.
    const int index = int(at - lines.begin());
    lines.insert(index, line);
    return index;
}

// Stable, so lines that differ only in case keep their order. Duplicates stay in the list.
void ScriptStringList::Sort()
{
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) { return CompareLines(a, b) < 0; });
}

// Looks from the start even in a sorted list, so it does not depend on the order, and gives the
// first match.
int ScriptStringList::IndexOf(const QString &line) const
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (CompareLines(lines[i], line) == 0)
            return int(i);
    return -1;
}

// A line without an equals sign is passed over, so the name abc does not match a line that is just
// abc.
int ScriptStringList::IndexOfName(const QString &name) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        if (equals >= 0 && CompareLines(lines[i].left(equals), name) == 0)
            return int(i);
    }
    return -1;
}

// An empty list gives an empty text, while a list with one empty line gives a single CR LF.
QString ScriptStringList::Text() const
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// A line end closes a line and does not open a new one, so a text gives the same lines with or
// without a final line end.
void ScriptStringList::SetText(const QString &text)
{
    lines.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Goes through Add, so a sorted list stays ordered and its rule for duplicates applies.
        Add(text.mid(start, end - start));
        // CR and an LF right after it are one line end; LF followed by CR are two, with an empty
        // line between.
        if (end < text.size() && text[end] == u'\r')
            ++end;
        if (end < text.size() && text[end] == u'\n')
            ++end;
        start = end;
    }
}

QString ScriptStringList::CommaText() const
{
    // Joined plainly, one empty line would look like an empty list; the two quotes keep them apart
    // for SetCommaText.
    if (lines.size() == 1 && lines.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList items;
    for (const QString &line : lines) {
        // These are the characters at which SetCommaText would end or misread a bare item, so such
        // lines are put in quotes and inner quotes doubled.
        const bool quote = std::any_of(line.begin(), line.end(), [&](QChar c) {
            return c <= u' ' || c == u'"' || c == delimiter;
        });
        items.append(quote ? QLatin1Char('"') + QString(line).replace(QLatin1String("\""), QLatin1String("\"\""))
                                 + QLatin1Char('"')
                           : line);
    }
    return items.join(delimiter);
}

// Items are parted by the delimiter or by blanks alone, so a b,c gives three items. Two delimiters
// in a row give an empty item between them.
void ScriptStringList::SetCommaText(const QString &text)
{
    lines.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text[i] <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote in the item; a single one closes it.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] > u' ' && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            ++i;
            // A delimiter at the very end means one more, empty item, which the loop would miss
            // because it stops here.
            if (i == n)
                Add(QString());
            skipBlanks();
        }
    }
}

// An unknown name and a name with nothing after its equals sign both give an empty string.
QString ScriptStringList::Value(const QString &name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : lines[index].mid(lines[index].indexOf(QLatin1Char('=')) + 1);
}

// An empty value removes the line. A known name is replaced where it stands and takes the spelling
// given now; a new one goes through Add.
void ScriptStringList::SetValue(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            lines.removeAt(index);
    } else if (index < 0) {
        Add(name + QLatin1Char('=') + value);
    } else {
        lines[index] = name + QLatin1Char('=') + value;
    }
}

void ScriptRegisterStandard(ScriptEngine &engine)
{
    RegisterStrings(engine);
    RegisterStreams(engine);
    RegisterPrompts(engine);
}

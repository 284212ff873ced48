/*
 * Gives scripts the members of XML elements (TXMLItem) and of whole documents (TECXMLParser). A
 * member's lambda casts self to the host type, checks and converts the arguments, and forwards to
 * the element, the document or a data set function; elements and lists go back to the script
 * wrapped by call.Object. One rule spans several members: LoadFromBlob strips the money and marks
 * the root when prices are hidden, and the document's four save members go through
 * DocumentToWrite, which refuses a root with that mark.
 */
#include "foundation/dataset/xml_blob.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/money_right.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/report/report_data_source.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_standard.h"
#include "reports/script/script_functions.h"
#include "reports/script/script_objects.h"

#include <QFile>

#include <memory>

namespace {

using Args = std::vector<ScriptValue>;

TXMLItem &Item(const ScriptCall &call)
{
    // Unchecked: self is a bare pointer, so this may be used only in members registered on
    // TXMLItem.
    return *static_cast<TXMLItem *>(call.self);
}

// Stored as a whole line among the root's attributes and looked up by exact match, so the place
// that sets it and the place that tests it must share this constant.
const QString WithheldMark = QStringLiteral("MoneyWithheld=1");

TECXMLParser &Document(const ScriptCall &call)
{
    return *static_cast<TECXMLParser *>(call.self);
}

// A document read without its money goes nowhere it could be stored from.
TECXMLParser &DocumentToWrite(const ScriptCall &call)
{
    // Callers get the document only after this test, so a refusal comes before the target file,
    // field or stream is written.
    TECXMLParser &document = Document(call);
    if (document.Root()->Params().contains(WithheldMark))
        throw Exception(QStringLiteral("{Документ прочитан без цен и не может быть сохранен}"));
    return document;
}

// Any host object; what it is, the caller asks.
const ScriptObject &ObjectOf(const Args &args, size_t i)
{
    // Called for its check alone: it throws when the argument is missing, is not an object or has
    // no instance. The caller then gets instance and class together and can choose a cast by the
    // class.
    ScriptObjectArg(args, i, "TObject");
    return args[i].Object();
}

TXMLItem &ItemArg(const Args &args, size_t i)
{
    // ScriptObjectArg refuses a null instance, so the reference is valid and members may pass its
    // address on without a null test.
    return *static_cast<TXMLItem *>(ScriptObjectArg(args, i, "TXMLItem"));
}

// A data set argument: a TDataSet, or the data set a report data set is bound to.
DataSet &DataSetArg(const Args &args, size_t i)
{
    // The class decides the cast. A TfrxDBDataset holds a DataSetSource, not a DataSet, so its
    // pointer must be followed to the data set behind it; casting it straight to DataSet would
    // read the wrong type.
    if (ScriptClassIs(ObjectOf(args, i).scriptClass, "TfrxDBDataset"))
        return static_cast<DataSetSource *>(args[i].Object().instance)->Data();
    return *static_cast<DataSet *>(ScriptObjectArg(args, i, "TDataSet"));
}

Field &FieldArg(const Args &args, size_t i)
{
    return *static_cast<Field *>(ScriptObjectArg(args, i, "TField"));
}

ScriptValue None()
{
    return {};
}

// The attributes as a string list the script reads; one list per element,
// kept for the run, filled afresh at each read.
ScriptStringList &AttributeList(const TXMLItem &item)
{
    // The script holds the raw address of a list, so each list sits behind a shared_ptr: a QHash
    // may move its entries as it grows, but the list itself stays in place.
    static QHash<const TXMLItem *, std::shared_ptr<ScriptStringList>> lists;
    std::shared_ptr<ScriptStringList> &list = lists[&item];
    if (!list)
        list = std::make_shared<ScriptStringList>();
    // Lines are copied out of the element. A script that edits the list does not change the
    // element, and its edits vanish at the next read of Params; a variable still holding the list
    // then sees the new lines, since it is the same object.
    list->lines = item.Params();
    return *list;
}

void AddItemMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TXMLItem"), QStringLiteral("TObject"));
    c.Property(
        QStringLiteral("Name"), QStringLiteral("String"), [](const ScriptCall &call, const Args &) { return ScriptValue(Item(call).Name()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { Item(call).SetName(v.ToString()); });
    c.Property(
        QStringLiteral("AsString"), QStringLiteral("String"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Item(call).Text()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { Item(call).SetText(v.ToString()); });
    // A written value is narrowed to int before it reaches the element, while AsFloat passes the
    // full double.
    c.Property(
        QStringLiteral("AsInteger"), QStringLiteral("Integer"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Item(call).AsInteger()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { Item(call).SetAsInteger(int(v.ToInteger())); });
    c.Property(
        QStringLiteral("AsFloat"), QStringLiteral("Real"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Item(call).AsFloat()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { Item(call).SetAsFloat(v.ToDouble()); });
    // Count is the children's number; writing it changes nothing.
    c.Property(
        QStringLiteral("Count"), QStringLiteral("Integer"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Item(call).Count()); },
        [](const ScriptCall &, const Args &, const ScriptValue &) {});
    // Declared as TStrings, but the object handed out is typed TStringList, so a script can use it
    // wherever either class is wanted. No setter is given.
    c.Property(QStringLiteral("Params"), QStringLiteral("TStrings"), [](const ScriptCall &call, const Args &) {
        return call.Object(&AttributeList(Item(call)), QStringLiteral("TStringList"));
    });
    // The final true makes this the default indexed property, so a script can index the element
    // itself instead of naming SUBITEMS.
    c.Indexed(QStringLiteral("SUBITEMS"), QStringLiteral("Integer"), QStringLiteral("TXMLItem"),
              [](const ScriptCall &call, const Args &i) {
                  return call.Object(Item(call).SubItems(int(i.at(0).ToInteger())), QStringLiteral("TXMLItem"));
              },
              true);
    c.Indexed(QStringLiteral("NAMEDITEM"), QStringLiteral("String"), QStringLiteral("TXMLItem"),
              [](const ScriptCall &call, const Args &i) {
                  return call.Object(Item(call).NamedItem(i.at(0).ToString()), QStringLiteral("TXMLItem"));
              });
    c.Method(QStringLiteral("function New: TXMLItem"), [](const ScriptCall &call, Args &) {
        return call.Object(Item(call).New(), QStringLiteral("TXMLItem"));
    });
    c.Method(QStringLiteral("Procedure Clear"), [](const ScriptCall &call, Args &) {
        Item(call).Clear();
        return None();
    });
    // The item is checked before the call is made: a wrong argument raises EScriptError and the
    // tree stays as it was. Merge, CopyFrom and AddFrom rely on the same check.
    c.Method(QStringLiteral("procedure Move(Item: TXMLItem; ToPosition: Integer)"), [](const ScriptCall &call, Args &a) {
        Item(call).Move(&ItemArg(a, 0), int(a.at(1).ToInteger()));
        return None();
    });
    c.Method(QStringLiteral("procedure Sort(FNS:string)"), [](const ScriptCall &call, Args &a) {
        Item(call).Sort(ScriptTextArg(a, 0));
        return None();
    });
    // A missing FNS counts as empty text, but a missing R makes at() throw.
    c.Method(QStringLiteral("procedure SortI(FNS:string;R:boolean)"), [](const ScriptCall &call, Args &a) {
        Item(call).SortI(ScriptTextArg(a, 0), a.at(1).ToBoolean());
        return None();
    });
    // The last three arguments may be left out; ScriptTextArg turns a missing or unassigned one
    // into the same empty text as the declared default.
    c.Method(QStringLiteral("procedure Group(FNS,G:string;GD:string='';GS:string='';SD:string='')"),
             [](const ScriptCall &call, Args &a) {
                 Item(call).Group(ScriptTextArg(a, 0), ScriptTextArg(a, 1), ScriptTextArg(a, 2), ScriptTextArg(a, 3), ScriptTextArg(a, 4));
                 return None();
             });
    c.Method(QStringLiteral("procedure Delete(Position: Integer)"), [](const ScriptCall &call, Args &a) {
        Item(call).Delete(int(a.at(0).ToInteger()));
        return None();
    });
    c.Method(QStringLiteral("function IndexOfName(ItemName: string): Integer;"), [](const ScriptCall &call, Args &a) {
        return ScriptValue(Item(call).IndexOfName(ScriptTextArg(a, 0)));
    });
    // Not the same route as the AsString property, which reads through Text(); a change to one
    // does not reach the other.
    c.Method(QStringLiteral("function GetAsString: String;"),
             [](const ScriptCall &call, Args &) { return ScriptValue(Item(call).GetAsString()); });
    c.Method(QStringLiteral("function SetAsString(Const Value: String);"), [](const ScriptCall &call, Args &a) {
        Item(call).SetAsString(ScriptTextArg(a, 0));
        return None();
    });
    // Both loading members take a TDataSet or a report data set, because DataSetArg follows the
    // latter to its data.
    c.Method(QStringLiteral("procedure LoadFromDataSet(DS:TdataSet)"), [](const ScriptCall &call, Args &a) {
        LoadFromDataSet(Item(call), DataSetArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure LoadRecordFromDataSet(DS:TdataSet)"), [](const ScriptCall &call, Args &a) {
        LoadRecordFromDataSet(Item(call), DataSetArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure StoreToDataSet(DS:TdataSet; StringFields : string ='')"),
             [](const ScriptCall &call, Args &a) {
                 // Storing is stricter than loading: a report data set passes ObjectOf, being an
                 // object, but then fails the class test with EDatabaseError. A value that is no
                 // object at all raises EScriptError earlier, in ObjectOf.
                 const ScriptObject &object = ObjectOf(a, 0);
                 if (!ScriptClassIs(object.scriptClass, "TDataSet"))
                     throw EDatabaseError(
                         QStringLiteral("StoreToDataSet: Для переноса данных необходим TClientDataSet!"));
                 StoreToDataSet(Item(call), *static_cast<DataSet *>(object.instance), ScriptTextArg(a, 1));
                 return None();
             });
    c.Method(QStringLiteral("function GetValues(Name,Separator:string):string"), [](const ScriptCall &call, Args &a) {
        return ScriptValue(Item(call).GetValues(ScriptTextArg(a, 0), ScriptTextArg(a, 1)));
    });
    c.Method(QStringLiteral("procedure Merge(Item: TXMLItem)"), [](const ScriptCall &call, Args &a) {
        Item(call).Merge(&ItemArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure CopyFrom(Item: TXMLItem)"), [](const ScriptCall &call, Args &a) {
        Item(call).CopyFrom(&ItemArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure AddFrom(Item: TXMLItem)"), [](const ScriptCall &call, Args &a) {
        Item(call).AddFrom(&ItemArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure Filter(Rule:string)"), [](const ScriptCall &call, Args &a) {
        Item(call).Filter(ScriptTextArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure Explode(Value,Separator,Name:string)"), [](const ScriptCall &call, Args &a) {
        Item(call).Explode(ScriptTextArg(a, 0), ScriptTextArg(a, 1), ScriptTextArg(a, 2));
        return None();
    });
}

void AddDocumentMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TECXMLParser"), QStringLiteral("TComponent"));
    // The script gets the document's own root, so changes made through it show up in the next
    // save.
    c.Property(QStringLiteral("Root"), QStringLiteral("TXMLItem"), [](const ScriptCall &call, const Args &) {
        return call.Object(Document(call).Root(), QStringLiteral("TXMLItem"));
    });
    c.Method(QStringLiteral("procedure SaveToFile(FileName: string);"), [](const ScriptCall &call, Args &a) {
        DocumentToWrite(call).SaveToFile(ScriptTextArg(a, 0));
        return None();
    });
    // Loading uses Document and not DocumentToWrite, since the mark bars only writing: a marked
    // document may still be loaded into.
    c.Method(QStringLiteral("procedure LoadFromFile(FileName: string);"), [](const ScriptCall &call, Args &a) {
        Document(call).LoadFromFile(ScriptTextArg(a, 0));
        return None();
    });
    c.Method(QStringLiteral("procedure Show;"), [](const ScriptCall &call, Args &) {
        Document(call).Show();
        return None();
    });
    // A document read for a user barred from prices comes without its money
    // and is marked, so that it is never written back over the stored one.
    c.Method(QStringLiteral("procedure LoadFromBlob(Field: TField);"), [](const ScriptCall &call, Args &a) {
        TECXMLParser &document = Document(call);
        LoadFromBlob(document, FieldArg(a, 0), 0, 0, 0);
        // This comes after the load because both steps work on the tree just read. The mark goes
        // on the root since DocumentToWrite looks only there.
        if (MoneyHidden()) {
            WithholdMoneyItems(*document.Root());
            // Params() is changed in place, so the script sees the mark as one more line in
            // Root.Params.
            document.Root()->Params() << WithheldMark;
        }
        return None();
    });
    c.Method(QStringLiteral("procedure SaveToBlob(Field: TField);"), [](const ScriptCall &call, Args &a) {
        // Both the mark and the field argument are checked before SaveToBlob starts, so a refusal
        // leaves the field alone.
        SaveToBlob(DocumentToWrite(call), FieldArg(a, 0), 0, 0, 0);
        return None();
    });
    c.Method(QStringLiteral("procedure SaveToStream(MS: TStream);"), [](const ScriptCall &call, Args &a) {
        // This member neither empties nor rewinds the stream itself; a script that reuses a stream
        // has to see to its old content and position.
        DocumentToWrite(call).SaveToStream(ScriptStreamOf(a.at(0)));
        return None();
    });
    c.Method(QStringLiteral("procedure SaveToStreamCompressed(MS: TStream);"), [](const ScriptCall &call, Args &a) {
        // The three zeros are the same as in LoadFromStreamCompressed below; a change on one side
        // has to be weighed against the other.
        DocumentToWrite(call).SaveToStreamCompressed(ScriptStreamOf(a.at(0)), 0, 0, 0);
        return None();
    });
    c.Method(QStringLiteral("procedure LoadFromStreamCompressed(MS: TStream);"), [](const ScriptCall &call, Args &a) {
        Document(call).LoadFromStreamCompressed(ScriptStreamOf(a.at(0)), 0, 0, 0);
        return None();
    });
}

} // namespace

void AddXMLMembers(TFunctions &functions, ScriptEngine &engine)
{
    AddItemMembers(functions, engine);
    AddDocumentMembers(functions, engine);
}

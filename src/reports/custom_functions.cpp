/*
 * Publishes the program to report scripts: data sets, XML documents and a table of functions, each
 * a script signature with a handler that unpacks the arguments and calls C++ code.
 * AddCustomFunctions does the whole registration once for an engine, with classes ahead of the
 * objects that need them. What the host program supplies, such as price lookups or the scratch
 * model, comes through the hooks of CustomFunctionSlots; function handlers read their hook when
 * the script calls them. DisableCalcEngineForRun and RestoreCalcEngineAfterRun form a pair around
 * a script run and share one saved flag.
 */
#include "reports/custom_functions.h"

#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/stages/calc_drawings.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/settings/access_passwords.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_number_text.h"
#include "model/zk_image.h"
#include "offers/reports/offer_exports.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_script.h"
#include "platform/script/script_engine.h"
#include "reports/barcode_texts.h"
#include "reports/calc_buffer.h"
#include "reports/directions_file.h"
#include "reports/network/ftp_store.h"
#include "reports/network/ready_posts.h"
#include "reports/network/script_http_client.h"
#include "reports/network/sms_gateway.h"
#include "reports/pcx_image.h"
#include "reports/report_host.h"
#include "reports/script/script_functions.h"
#include "reports/script/script_objects.h"
#include "reports/script/scripts_cu.h"
#include "reports/script/scripts_cu_db.h"
#include "reports/script/sum_in_words.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTransform>

#include <optional>

namespace {

using Args = std::vector<ScriptValue>;
using Body = std::function<ScriptValue(Args &)>;

// Registration keeps its category by reference, so these have to be objects that outlive the table
// and not temporaries.
const QString Brelmox = QStringLiteral("Brelmox");
const QString Deprecated = QStringLiteral("Deprecated");

// The hook of a function, or the refusal naming the function.
template <typename Slot> const Slot &Required(const Slot &Hook, const char *Function)
{
    // The test is made when a script calls the function, not at registration, so a report that
    // never uses a missing hook runs undisturbed.
    if (!Hook)
        throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QString::fromLatin1(Function)});
    return Hook;
}

TDM &MainModule()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

int Integer(const Args &A, size_t I)
{
    // An argument that is absent or unassigned reads as 0, which is how optional script parameters
    // get their default. Required arguments are read with at(), which throws when they are
    // missing.
    return I < A.size() && !A[I].IsUnassigned() ? int(A[I].ToInteger()) : 0;
}

bool Flag(const Args &A, size_t I)
{
    return I < A.size() && !A[I].IsUnassigned() && A[I].ToBoolean();
}

// A stream argument the script may leave nil.
QIODevice *OptionalStream(const Args &A, size_t I)
{
    // A missing argument, a value that is no object and a nil object all give a null pointer;
    // anything else has to be a stream.
    if (I >= A.size() || A[I].Kind() != ScriptKind::Object || !A[I].Object().instance)
        return nullptr;
    return &ScriptStreamOf(A[I]);
}

QByteArray WholeStream(QIODevice &Stream)
{
    // The script may have just written the stream and left its position at the end, so reading
    // starts from the beginning. The position is at the end again afterwards.
    Stream.seek(0);
    return Stream.readAll();
}

ScriptValue TextArray(const QStringList &Texts)
{
    // No texts give Null instead of an array, since the upper bound would be -1. Three texts give
    // an array with bounds 0 to 2.
    if (Texts.isEmpty())
        return ScriptValue::Null();
    ScriptValue array = MakeScriptArray({{0, Texts.size() - 1}});
    for (qint64 i = 0; i < Texts.size(); ++i)
        array.MutableArray().At(&i, 1) = Texts.at(i);
    return array;
}

// Rows 1..10 by columns -1..20: -1 the leading value, 0 the row's name, 1..20
// the figures.
ScriptValue OldReportData(const ReportFigures &Figures)
{
    // The table starts as all 0.0, and column -1 keeps that value, as the loops below fill columns
    // 0 to 20 only.
    ScriptValue table = MakeScriptArray({{1, 10}, {-1, 20}}, ScriptValue(0.0));
    ScriptArray &cells = table.MutableArray();
    for (qint64 row = 1; row <= 10; ++row) {
        const qint64 name[2] = {row, 0};
        cells.At(name, 2) = QString();
        for (qint64 column = 1; column <= 20; ++column) {
            const qint64 at[2] = {row, column};
            // Script indexes start at 1 and Figures at 0: cell (1, 1) takes Figures[0][0] and cell
            // (10, 20) takes Figures[9][19]. Figures therefore has to hold at least 10 rows of 20.
            cells.At(at, 2) = Figures[size_t(row - 1)][size_t(column - 1)];
        }
    }
    return table;
}

void AddMainDataSets(ScriptEngine &Engine)
{
    // An engine can be set up without a database; the scripts then simply lack these names.
    if (!DM)
        return;
    // The names on the left are what scripts write and may differ from the member, as "status"
    // does for status_offers. The pointers are the module's own data sets and not copies, so a
    // script shares their current row with the program. A null set is left out of the engine.
    const std::pair<const char *, DataSet *> sets[] = {
        {"offers", DM->offers},
        {"users", DM->users},
        {"clients", DM->Clients},
        {"constructions", DM->constructions},
        {"status", DM->status_offers},
        {"kompl", DM->kompl},
        {"goods", DMr ? DMr->t_parts : nullptr},
        {"nphistory", DM->NPHistory},
        {"iwqo", DM->iwqo},
        {"parts", DM->parts},
        {"panetypes", DM->panetypes},
        {"profsys", DM->profsys},
        {"furn", DM->furn},
        {"r_panes", DM->r_panes},
        {"r_panes_s", DM->Ostpanes},
        {"r_calculationU", DM->constructions_calculationU},
        {"r_constructions", DM->r_construction},
    };
    for (const auto &[name, set] : sets)
        if (set)
            Engine.AddObject(QLatin1String(name), set, QStringLiteral("TDataSet"));
}

void AddCurrentDocuments(ScriptEngine &Engine)
{
    // The orders window's price matrix stays filled for the report that prints it.
    Engine.AddObject(QStringLiteral("PriceMatrixDoc"), &PriceMatrixDoc(), QStringLiteral("TECXMLParser"));
    // This hook is read at registration, unlike those of the functions, so it has to be set before
    // AddCustomFunctions runs. It may return null for a document it does not have, and that name
    // is then not registered.
    const auto &document = CustomFunctionSlots().CurrentDocument;
    if (!document)
        return;
    for (const char *name : {"CurrOffer", "CurrInfo", "CurrModel"})
        if (TECXMLParser *found = document(QLatin1String(name)))
            Engine.AddObject(QLatin1String(name), found, QStringLiteral("TECXMLParser"));
}

void AddReportDataSets(ScriptEngine &Engine)
{
    // The classes have to be known before any source is added as an object; if either one is
    // missing, both are registered together.
    if (!Engine.KnowsClass(QStringLiteral("TfrxDBDataset")) || !Engine.KnowsClass(QStringLiteral("TfrxUserDataset")))
        AddReportClasses(Engine);
    if (const auto &sets = CustomFunctionSlots().ReportDataSets)
        for (ReportDataSource *source : sets())
            AddDataSourceObject(Engine, *source);
}

// The record count of a selection data set of the report form.
void SetSelectionCount(const QString &UserName, int Count)
{
    const auto &sets = CustomFunctionSlots().ReportDataSets;
    if (!sets)
        return;
    // Names match without regard to case, and every match is updated. A source of another kind is
    // passed over, as only a UserDataSource takes a record count from outside.
    for (ReportDataSource *source : sets())
        if (source->UserName().compare(UserName, Qt::CaseInsensitive) == 0)
            if (auto *user = dynamic_cast<UserDataSource *>(source))
                user->SetRecordCount(Count);
}

void RefreshOffersByQuery(const QString &Condition)
{
    TDM &dm = MainModule();
    if (!BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    // The set is closed while its query is replaced and reopened after the filter is switched off,
    // so the selection below starts from all rows the new condition returns.
    dm.offers->Close();
    BRSRV->ReFilterOffersByQuery(Condition);
    dm.offers->SetFiltered(false);
    dm.offers->Open();
    // Selecting has to come before collecting: CollectSelectedOfferIds reads the selection, and
    // the count comes from the IDs it gathers. An unset hook raises only at this point, with
    // offers already reopened on the new condition.
    Required(CustomFunctionSlots().SelectAllOffers, "RefreshOffersByQuery")();
    dm.CollectSelectedOfferIds();
    const int count = int(dm.SelectedOffers.size());
    SetSelectionCount(QStringLiteral("offers_selof"), count);
    SetSelectionCount(QStringLiteral("offers_selected"), count);
}

void MakeOfferCH(int OID, int CID, int Action, TECXMLParser &Document)
{
    TDM &dm = MainModule();
    // The script's document goes as bytes into the shared change document, so the two stay
    // separate. It has to be filled first, because the call below passes only the IDs and the
    // action.
    OffersChangeDoc().LoadFromBytes(Document.SaveToBytes());
    dm.MakeOfferCH(OID, CID, Action);
}

// The logo table's i1 takes the article's img1, as it is or turned by Angle
// degrees; cleared when the article has no picture.
void LoadIDImageToIMG(const QString &Articul, std::optional<double> Angle)
{
    // Only the turning variant asks for the article to be in the profile list; an unknown one
    // returns here, before the logo table is touched, so the earlier picture stays.
    if (Angle && IndexOfProfile(Articul) == 0)
        return;
    DataSet &logo = Calc().Environment().LogoCD();
    // The table is used as a single record: created the first time, overwritten after that.
    if (logo.IsEmpty())
        logo.Append();
    else
        logo.Edit();
    try {
        Field *target = logo.FieldByName(QStringLiteral("i1"));
        // Cleared before the search, so an article without a row or with an empty img1 posts an
        // empty field and not the previous picture.
        target->Clear();
        DataSet &images = *MainModule().GMGS;
        if (LocateProfileImage(images, Articul)) {
            const QByteArray picture = images.FieldByName(QStringLiteral("img1"))->AsBytes();
            // Without an angle the stored bytes are copied in whatever format they have; only
            // turning needs them decoded into a bitmap.
            if (!Angle) {
                target->SetAsBytes(picture);
            } else if (!picture.isEmpty()) {
                QImage bitmap;
                ConvertImageToBmp(bitmap, picture);
                QByteArray turned;
                // The turned image grows to hold the whole rotated picture: 100 by 100 at 45
                // degrees comes to about 141 by 141.
                CompactBitmapToStream(bitmap.transformed(QTransform().rotate(*Angle)), turned);
                target->SetAsBytes(turned);
            }
        }
        logo.Post();
    } catch (...) {
        // Drops the half-made edit, so the logo table is not left in edit mode for the next
        // caller, and passes the error on.
        logo.Cancel();
        throw;
    }
}

void WritePcx(const QByteArray &Picture, const QString &FileName)
{
    QImage bitmap;
    ConvertImageToBmp(bitmap, Picture);
    TPCXImage pcx;
    pcx.Assign(bitmap);
    pcx.SaveToFile(FileName);
}

ScriptValue PriceInfo(const QVariant &Value)
{
    return ScriptValue::FromVariant(Value);
}

// One script function. The handler gets the arguments by reference, because a Var parameter is
// returned by assigning to its place in the list.
struct Registration {
    const char *Signature;
    const QString &Category;
    const char *Description;
    Body Handler;
};

ScriptValue None()
{
    return ScriptValue();
}

// The host's functions in the order the designer lists them.
std::vector<Registration> Registrations(ReportHost *Host)
{
    // The handlers capture this reference and not a copy of a hook. The object is static, so it
    // outlives every engine, and a hook set later is still found.
    CustomFunctionHooks &hooks = CustomFunctionSlots();
    std::vector<Registration> table = {
        {"function IndexOfProfile(s1:string):integer;", Brelmox, "",
         [](Args &a) { return ScriptValue(IndexOfProfile(a.at(0).ToString())); }},
        {"procedure SaveIDImageToPCX(s,s1:string);", Brelmox, "",
         [](Args &a) {
             SaveIDImageToPCX(*MainModule().GMGS, a.at(0).ToString(), a.at(1).ToString());
             return None();
         }},
        {"procedure LoadIDImageToIMG(ID:string);", Brelmox, "",
         [](Args &a) {
             LoadIDImageToIMG(a.at(0).ToString(), std::nullopt);
             return None();
         }},
        {"procedure LoadIDImageToIMGEx(ID:string;a:real);", Brelmox, "a - rotate angle",
         [](Args &a) {
             LoadIDImageToIMG(a.at(0).ToString(), a.at(1).ToDouble());
             return None();
         }},
        {"function IDToBarCode(ID:string; Q:integer; D10 : boolean = false) : string;", Brelmox, "",
         [](Args &a) { return ScriptValue(IDToBarCode(a.at(0).ToString(), Integer(a, 1), Flag(a, 2))); }},
        {"function IDToBarCodeCRC(ID:string; Q:integer; D10 : boolean = false) : string;", Brelmox, "",
         [](Args &a) { return ScriptValue(IDToBarCodeCRC(a.at(0).ToString(), Integer(a, 1), Flag(a, 2))); }},
        {"procedure DecodeBarCode(BarCode : string; Var CID, BID, Q : string; QB : integer = 0; QQ : integer = 0)",
         Brelmox, "",
         [](Args &a) {
             // The Var parameters are worked on as plain strings and then put back into places 1
             // to 3; without that the script's variables would keep their old values.
             QString cid = a.at(1).ToString(), bid = a.at(2).ToString(), q = a.at(3).ToString();
             DecodeBarCode(a.at(0).ToString(), cid, bid, q, Integer(a, 4), Integer(a, 5));
             a[1] = cid;
             a[2] = bid;
             a[3] = q;
             return None();
         }},
        {"procedure MakeOfferCH(OID, CID, MAKE : integer; XML : TECXMLParser)", Brelmox, "",
         [](Args &a) {
             MakeOfferCH(Integer(a, 0), Integer(a, 1), Integer(a, 2),
                         *static_cast<TECXMLParser *>(ScriptObjectArg(a, 3, "TECXMLParser")));
             return None();
         }},
        {"function getPriceInfoByArticul(articul : string) : variant", Brelmox, "",
         [&hooks](Args &a) {
             return PriceInfo(Required(hooks.PriceInfoByArticul, "getPriceInfoByArticul")(a.at(0).ToString()));
         }},
        {"function getPriceInfoByID(ID : integer) : variant", Brelmox, "",
         [&hooks](Args &a) { return PriceInfo(Required(hooks.PriceInfoByID, "getPriceInfoByID")(Integer(a, 0))); }},
        {"procedure ResortOffers(FiledName:string);", Brelmox, "",
         [](Args &a) {
             MainModule().ResortOffers(a.at(0).ToString());
             return None();
         }},
        {"procedure FTPStoreFile(host,user,psw,fname,pname:string);", Brelmox, "",
         [](Args &a) {
             FTPStoreFile(a.at(0).ToString(), a.at(1).ToString(), a.at(2).ToString(), a.at(3).ToString(),
                          a.at(4).ToString());
             return None();
         }},
        {"function StrToReal(s:string):real;", Brelmox, "",
         [](Args &a) { return ScriptValue(XMLTextToFloat(a.at(0).ToString().trimmed())); }},
        {"procedure MakeDrawing(T, NOR, NOS, NOP : integer);", Brelmox, "",
         [&hooks](Args &a) {
             // Two different refusals: an unset hook means the function is not available here, a
             // null model means there is nothing to draw at the moment.
             TZkImage *model = Required(hooks.ScratchModel, "MakeDrawing")();
             if (!model)
                 throw Exception(QStringLiteral("{Нет модели для чертежа}"));
             DrawConstrForReport(*model, *model->Data(), Integer(a, 0), Integer(a, 1), Integer(a, 2), Integer(a, 3));
             return None();
         }},
        {"procedure AddPanesToDemand;", Deprecated, "",
         [&hooks](Args &) {
             Required(hooks.AddPanesToDemand, "AddPanesToDemand")();
             return None();
         }},
        {"function InputPassword(Level:integer;Caption,Password:string):boolean;", Brelmox, "",
         [](Args &a) { return ScriptValue(CheckAccessPassword(Integer(a, 0), a.at(1).ToString(), a.at(2).ToString())); }},
        {"procedure Brelmox_Debug(s : string);", Brelmox, "", [](Args &) { return None(); }},
        {"procedure SendBufferToFPServer( aAdr : String; aPort : Word; aBuffer : String );", Brelmox,
         "Send data to FP server (159 client)",
         [](Args &a) {
             // The cast keeps 16 bits, so a port above 65535 wraps: 65537 becomes 1.
             SendBufferToFPServer(a.at(0).ToString(), quint16(Integer(a, 1)), a.at(2).ToString());
             return None();
         }},
        {"function GetOldReportData:variant;", Brelmox, "",
         [&hooks](Args &) { return OldReportData(Required(hooks.StoredReportFigures, "GetOldReportData")()); }},
        {"Function HttpPut(host,usr,pas,act:String;Data : tmemorystream):string", Brelmox, "",
         [](Args &a) {
             ScriptHttpClient client;
             // The stream is required here, unlike in PostData, and is sent whole whatever its
             // position.
             const QByteArray data = WholeStream(ScriptStreamOf(a.at(4)));
             return ScriptValue(HttpPut(client, UserReadyEndpoint(), a.at(0).ToString(), a.at(1).ToString(),
                                        a.at(2).ToString(), a.at(3).ToString(), data));
         }},
        {"Procedure RefreshOffersByQuery(S:String)", Brelmox, "",
         [](Args &a) {
             RefreshOffersByQuery(a.at(0).ToString());
             return None();
         }},
        {"function GMGetAddr(addr:string):string;", Brelmox, "",
         [&hooks](Args &a) {
             const QString address = Required(hooks.ChooseMapAddress, "GMGetAddr")(a.at(0).ToString());
             // An empty address, as when nothing was chosen, reaches the script as Null and not as
             // an empty string.
             return address.isEmpty() ? ScriptValue::Null() : ScriptValue(address);
         }},
        {"Procedure DeleteCurOffer;", Deprecated, "",
         [&hooks](Args &) {
             Required(hooks.DeleteCurOffer, "DeleteCurOffer")();
             return None();
         }},
        {"Function StoreReadyDataToSite(S:String):string", Deprecated, "",
         [](Args &a) {
             ScriptHttpClient client;
             return ScriptValue(StoreReadyDataToSite(client, UserReadyEndpoint(), a.at(0).ToString()));
         }},
        {"procedure DisableCalcEngine;", Deprecated, "",
         [](Args &) {
             // The engine stays disabled after this handler returns; RestoreCalcEngineAfterRun has
             // to follow once the run is over.
             DisableCalcEngineForRun();
             return None();
         }},
        {"procedure GetSecondProfByID(SNR,i:integer;s:string;Var s2,s3:string);", Deprecated, "",
         [&hooks](Args &a) {
             const ProfileRequirementTables *tables = Required(hooks.ProfileRequirements, "GetSecondProfByID")();
             QString s2 = a.at(3).ToString(), s3 = a.at(4).ToString();
             // With no tables, s2 and s3 go back to the script with the values they came in with.
             if (tables)
                 GetSecondProfByID(*tables, Integer(a, 0), Integer(a, 1), a.at(2).ToString(), s2, s3);
             a[3] = s2;
             a[4] = s3;
             return None();
         }},
        {"function GetProfIDByNumConstr(s:string;i:integer):string;", Deprecated, "",
         [](Args &a) { return ScriptValue(GetProfIDByNumConstr(a.at(0).ToString(), Integer(a, 1))); }},
        {"function GetCalcElement(i:integer):variant;", Deprecated, "",
         [&hooks](Args &a) {
             return Required(hooks.CalcElement, "GetCalcElement")(Integer(a, 0));
         }},
        {"function GetGOSTStr(i1,i2,i3:integer):string;", Deprecated, "",
         [](Args &a) {
             QString code;
             // A first argument of 0 or less, or a missing one, is raised to 1.
             GetConstrCode(std::max(Integer(a, 0), 1), Integer(a, 1), code);
             return ScriptValue(code);
         }},
        {"function PostData(Url, Data : String; Stream : TStream ) : string;", Brelmox, "",
         [](Args &a) {
             ScriptHttpClient client;
             // Nil and empty differ: a nil stream passes a null pointer, an empty one passes a
             // pointer to zero bytes.
             std::optional<QByteArray> stream;
             if (QIODevice *device = OptionalStream(a, 2))
                 stream = WholeStream(*device);
             return ScriptValue(PostData(client, UserReadyEndpoint(), a.at(0).ToString(), a.at(1).ToString(),
                                         stream ? &*stream : nullptr));
         }},
        {"function TurboSMS_SendSMS(const login, password, sender: string; const destination: string; const text: "
         "string; const wappush: string ) : Variant;",
         Brelmox, "",
         [](Args &a) {
             ScriptHttpClient client;
             return TextArray(TurboSMS_SendSMS(client, ConfiguredSmsGateway(), a.at(0).ToString(),
                                               a.at(1).ToString(), a.at(2).ToString(), a.at(3).ToString(),
                                               a.at(4).ToString(), a.at(5).ToString()));
         }},
        {"Procedure ClearConstrCache;", Brelmox, "", [](Args &) { return None(); }},
        {"procedure SaveDirectionsToFile(FileName:string);", Brelmox, "The delivery directions into a file",
         [](Args &a) {
             SaveDirectionsFile(MainModule(), a.at(0).ToString());
             return None();
         }},
        {"procedure LoadDirectionsFromFile(FileName:string);", Brelmox,
         "The delivery directions from a file of SaveDirectionsToFile",
         [](Args &a) {
             LoadDirectionsFile(MainModule(), a.at(0).ToString());
             return None();
         }},
        // without a currency the amount is in the base currency, as an order's sums are
        {"function AmountInWords(Amount:real; Currency:string = ''):string;", Brelmox,
         "Amount in words with the currency and its coins",
         [](Args &a) {
             const QString sign = a.size() > 1 && !a[1].IsUnassigned() ? a[1].ToString() : QString();
             return ScriptValue(AmountInWords(a.at(0).ToDouble(), CurrencySignOrDefault(sign)));
         }},
    };
    // The function exists only when there is a host. The handler keeps the bare pointer, so the
    // host has to live as long as scripts of this engine can call it.
    if (Host)
        table.push_back({"Procedure GetPDFOfReport(NO:integer; Stream : TStream)", Brelmox, "", [Host](Args &a) {
                             Host->GetPDFOfReport(Integer(a, 0), ScriptStreamOf(a.at(1)));
                             return None();
                         }});
    return table;
}

std::optional<bool> &SavedCalcEngineFlag()
{
    // Empty means the engine was not disabled, which a plain bool could not tell from a saved
    // false.
    static std::optional<bool> saved;
    return saved;
}

} // namespace

CustomFunctionHooks &CustomFunctionSlots()
{
    static CustomFunctionHooks hooks;
    return hooks;
}

ReportProfileLists &ReportCalcProfiles()
{
    static ReportProfileLists lists;
    return lists;
}

void AddCustomFunctions(ScriptEngine &Engine, ReportHost *Host)
{
    // TReportsF doubles as the mark of an engine already set up, so a second call adds nothing
    // twice. It also means that a Host given only in a later call is ignored.
    if (Engine.KnowsClass(QStringLiteral("TReportsF")))
        return;
    // The parent class has to be known before TReportsF can descend from it.
    if (!Engine.KnowsClass(QStringLiteral("TForm")))
        Engine.AddClass(QStringLiteral("TForm"), QStringLiteral("TComponent"));
    Engine.AddClass(QStringLiteral("TReportsF"), QStringLiteral("TForm"));
    // The data sets and documents go in the script view of the library.
    if (!Engine.KnowsClass(QStringLiteral("TDataSet")))
        TFunctions::Instance().Register(Engine);
    AddMainDataSets(Engine);
    AddCurrentDocuments(Engine);
    AddReportDataSets(Engine);
    if (Host)
        Host->AddHostFunctions(Engine);
    for (Registration &r : Registrations(Host)) {
        // The table is a temporary that lives until the loop ends, so each handler is moved out
        // and the engine's function keeps its own copy. The function name the engine passes is not
        // needed, as each handler serves one function.
        Body handler = std::move(r.Handler);
        Engine.AddFunction(
            QString::fromUtf8(r.Signature), [handler](const QString &, Args &args) { return handler(args); },
            r.Category, QString::fromUtf8(r.Description));
    }
    RegisterCalcBufferScriptFunctions(Engine);
    AddScriptFunctions(Engine);
    RegisterScriptDBFunctions(Engine);
}

int IndexOfProfile(const QString &Articul)
{
    // The names of a batch calculation take precedence when the hook is set and returns a list;
    // otherwise the articles of the current calculation are searched.
    const auto &batchGroups = CustomFunctionSlots().MaterialGroupNames;
    const QStringList *names = batchGroups ? batchGroups() : nullptr;
    // Counts from 1, with 0 for an article not found: indexOf gives -1 and the added 1 makes it 0.
    // Callers test for that 0.
    return int((names ? *names : ReportCalcProfiles().Articles).indexOf(Articul)) + 1;
}

QString GetProfIDByNumConstr(const QString &Prefix, int Position)
{
    // IDs and Positions are read side by side, entry i of one belonging to entry i of the other.
    // The first ID with the prefix and the position wins; no match gives an empty string.
    const ReportProfileLists &lists = ReportCalcProfiles();
    for (qsizetype i = 0; i < lists.IDs.size(); ++i)
        if (lists.IDs.at(i).startsWith(Prefix) && lists.Positions.value(i) == Position)
            return lists.IDs.at(i);
    return QString();
}

bool LocateProfileImage(DataSet &images, const QString &Articul)
{
    // Finds the article by name and climbs through PID to its topmost parent, leaving the cursor
    // there for the caller to read the picture. For ID 7 with PID 3, and ID 3 with PID 0, it ends
    // on 3.
    if (!images.Active() || !images.Locate(QStringLiteral("NAME"), Articul, LocateOption::CaseInsensitive))
        return false;
    QSet<int> seen;
    int row = images.RecNo();
    for (;;) {
        seen.insert(images.FieldByName(QStringLiteral("ID"))->AsInteger());
        const int parent = images.FieldByName(QStringLiteral("PID"))->AsInteger();
        // A parent below 1 means none. The seen IDs stop a loop: with 7 under 3 and 3 under 7, the
        // climb ends on 3 instead of running forever.
        if (parent < 1 || seen.contains(parent) || !images.Locate(QStringLiteral("ID"), parent))
            break;
        row = images.RecNo();
    }
    // The last search may have failed, so the cursor is put back on the last row that was found.
    images.SetRecNo(row);
    return true;
}

void SaveIDImageToPCX(DataSet &images, const QString &S, const QString &S1)
{
    // The article has to be both in the profile list and among the images; otherwise no file is
    // written and nothing is raised.
    if (IndexOfProfile(S) == 0 || !LocateProfileImage(images, S))
        return;
    const QFileInfo target(S1);
    // Only the last extension is dropped: "out/a.b.bmp" gives "out/a.b", and the files become
    // "out/a.b_1.pcx" and "out/a.b_2.pcx".
    const QString stem = target.path() + QLatin1Char('/') + target.completeBaseName();
    const QByteArray img = images.FieldByName(QStringLiteral("img"))->AsBytes();
    const QByteArray img1 = images.FieldByName(QStringLiteral("img1"))->AsBytes();
    if (!img.isEmpty())
        WritePcx(img, stem + QStringLiteral("_1.pcx"));
    if (!img1.isEmpty()) {
        WritePcx(img1, stem + QStringLiteral("_2.pcx"));
        // With img1 alone the same picture goes under both names, so a reader of the first file
        // finds one as long as the article has any picture.
        if (img.isEmpty())
            WritePcx(img1, stem + QStringLiteral("_1.pcx"));
    }
}

void ConvertBmpToPCX(QBuffer &Stream)
{
    QImage bitmap;
    ConvertImageToBmp(bitmap, Stream.data());
    // The result is built in a buffer of its own, so a failed conversion leaves Stream with its
    // original picture.
    QBuffer pcx;
    pcx.open(QIODevice::WriteOnly);
    try {
        TPCXImage image;
        image.Assign(bitmap);
        image.SaveToStream(pcx);
    } catch (const Exception &error) {
        // Only writing the PCX is reported this way; an error while decoding the source picture
        // passes through unchanged.
        throw EConvertError(QStringLiteral("{Не удалось записать рисунок в формате %s}"), {QStringLiteral("PCX")},
                            error.Message());
    }
    Stream.buffer() = pcx.data();
    // The position ends up behind the new data, as after a write, so a caller has to rewind before
    // reading.
    Stream.seek(Stream.size());
}

void GetSecondProfByID(const ProfileRequirementTables &Tables, int SNR, int I, const QString &S, QString &S2,
                       QString &S3)
{
    // Columns are searched from 3 up to and including ColumnCount, leaving out column I, and the
    // first matching line ends the search. Without a match S2 and S3 keep what the caller put in.
    for (int column = 3; column <= Tables.ColumnCount(SNR); ++column) {
        if (column == I)
            continue;
        for (int line = 0; line < Tables.LineCount(SNR, column); ++line) {
            // This is a substring test: "12" is also found in "4120", and an empty S matches the
            // first line looked at.
            if (Tables.Cell(SNR, column, line, 8).contains(S)) {
                S2 = Tables.Cell(SNR, column, line, 4);
                S3 = Tables.Cell(SNR, column, line, 5);
                return;
            }
        }
    }
}

void DisableCalcEngineForRun()
{
    std::optional<bool> &saved = SavedCalcEngineFlag();
    // Only the first call of a run saves the flag. With false at the start, a second call would
    // otherwise save the true set by the first, and the restore would leave the engine disabled.
    if (!saved)
        saved = Calc().VirtualConstruction;
    Calc().VirtualConstruction = true;
}

void RestoreCalcEngineAfterRun()
{
    std::optional<bool> &saved = SavedCalcEngineFlag();
    // Nothing saved means no script disabled the engine, so this can be called after every run
    // without changing the flag.
    if (!saved)
        return;
    Calc().VirtualConstruction = *saved;
    // Forgetting the saved value lets the next run save the flag afresh.
    saved.reset();
}

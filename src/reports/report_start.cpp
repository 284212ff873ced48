/*
 * Prepares what a report's script and layout find when it starts. SetReportStartVariables copies
 * the caller's values and the Settings of the OPT document into the script engine, and
 * LoadReportLogo stores the chosen logo in a data set. The two document functions and
 * ReportStartHooks hand out single objects that live as long as the program, so whatever one
 * caller puts there is seen by the next.
 */
#include "reports/report_start.h"

#include "foundation/format_settings.h"
#include "foundation/utils/date_format.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "platform/short_picture.h"

#include <QDate>
#include <QFile>
#include <QImage>

namespace {

TECXMLParser &NamedRootDocument(TECXMLParser &Document, const char *RootName)
{
    // The name is set again on each call, so the root has it even if the content was replaced in
    // between.
    Document.Root()->SetName(QLatin1String(RootName));
    return Document;
}

// A child of OPT's Settings; null when missing (reading adds no item).
const TXMLItem *SettingItem(TECXMLParser &OPT, const char *Name)
{
    TXMLItem *root = OPT.Root();
    const int settings = root->IndexOfName(QStringLiteral("Settings"));
    if (settings < 0)
        return nullptr;
    TXMLItem *item = root->SubItems(settings);
    const int index = item->IndexOfName(QLatin1String(Name));
    return index < 0 ? nullptr : item->SubItems(index);
}

QString SettingText(TECXMLParser &OPT, const char *Name)
{
    const TXMLItem *item = SettingItem(OPT, Name);
    return item ? item->Text() : QString();
}

bool SettingFlag(TECXMLParser &OPT, const char *Name)
{
    // A missing setting reads as false here, as 0 in SettingInteger and as an empty text in
    // SettingText; none of them tells it apart from a stored value of that kind.
    const TXMLItem *item = SettingItem(OPT, Name);
    return item && item->AsBoolean();
}

int SettingInteger(TECXMLParser &OPT, const char *Name)
{
    const TXMLItem *item = SettingItem(OPT, Name);
    return item ? item->AsInteger() : 0;
}

// The batch date: the program's date format or the stored ISO form; an
// empty text is the zero date of the stored documents.
QDate PartDate(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return DayZero();
    const QString text = Text.trimmed();
    if (const QDate date = QDate::fromString(text, ShortDateFormat()); date.isValid())
        return date;
    // Only the first ten characters count, so a stored "2024-03-05T10:30:00" gives 5 March 2024.
    // Text that fits neither form raises EConvertError.
    if (const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")); date.isValid())
        return date;
    throw EConvertError(QStringLiteral("{Неверная дата}: %s"), {Text});
}

ScriptValue CLNames()
{
    // The script sees indexes 1 to 15. All start as empty strings, so the gaps 4 to 10 and 12 to
    // 15 read as empty text. Each call builds a new array, so a script that changes it does not
    // affect another engine.
    auto names = std::make_shared<ScriptArray>(std::vector<ScriptArray::Bounds>{{1, 15}}, ScriptValue(QString()));
    const std::pair<qint64, const char *> given[] = {
        {1, "Спец. профиля"}, {2, "Дополнения"}, {3, "Москитные сетки"}, {11, "Прочее"}};
    for (const auto &[index, text] : given)
        names->At(&index, 1) = QString::fromUtf8(text);
    return ScriptValue(std::move(names));
}

// Bytes that hold a picture, or nothing.
QByteArray PictureBytes(QByteArray Bytes)
{
    QImage picture;
    // The picture is decoded only as a test; the encoded bytes are what is returned.
    return LoadWholePicture(picture, Bytes) ? Bytes : QByteArray();
}

QByteArray HexPicture(const QString &Hex)
{
    try {
        return PictureBytes(HexToStream(Hex));
    } catch (const EConvertError &) {
        // Text that is not valid hex counts as no picture, so LoadReportLogo goes on with its
        // other sources.
        return QByteArray();
    }
}

QByteArray FilePicture(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? PictureBytes(file.readAll()) : QByteArray();
}

} // namespace

ReportStartHookSet &ReportStartHooks()
{
    static ReportStartHookSet hooks;
    return hooks;
}

TECXMLParser &OptResultDoc()
{
    static TECXMLParser document;
    return NamedRootDocument(document, "OptResult");
}

TECXMLParser &ReportDataDoc()
{
    static TECXMLParser document;
    return NamedRootDocument(document, "ReportData");
}

void SetReportStartVariables(ScriptEngine &Engine, const ReportStartValues &Values, TECXMLParser &OPT,
                             bool BatchVariables)
{
    const auto set = [&Engine](const char *Name, const ScriptValue &Value) {
        Engine.SetVariable(QLatin1String(Name), Value);
    };
    // Reading the flag happens inside the try, so a bad value costs just this variable and the
    // rest are still set. PartOptMode, BCELR and SN are read without this guard, and an exception
    // there leaves the function.
    const auto setFlag = [&](const char *Name, const char *Item) {
        try {
            set(Name, SettingFlag(OPT, Item));
        } catch (const Exception &) {
            // an unreadable stock flag leaves its variable out
        }
    };
    set("DBPath", Values.DBPath);
    set("EditMode", Values.EditMode);
    set("OptMode", Values.OptMode);
    set("PartOptMode", SettingFlag(OPT, "PartOptMode"));
    set("OffersSQL", Values.OffersSQL);
    setFlag("GetFromStock", "GetRecyclers");
    setFlag("StoreToStock", "StoreRecyclers");
    set("BCELR", SettingInteger(OPT, "BCELR"));
    set("CurrSN", SettingInteger(OPT, "SN"));
    set("UpdateVer", Values.UpdateVer);
    set("BuildVer", Values.BuildVer);
    set("CurrentUserName", Values.CurrentUserName);
    set("CurrentUserID", Values.CurrentUserID);
    set("CurrencyName", Values.CurrencyName);
    set("CurrencyValue", Values.CurrencyValue);
    set("CurrencyNameEx", Values.CurrencyNameEx);
    set("CurrencyValueEx", Values.CurrencyValueEx);
    set("FDIR", Values.FDIR);
    // Without BatchVariables the PART names and DefaultPartDir are not set at all, and a bad
    // PartDate does no harm because it is not read.
    if (BatchVariables) {
        const QString name = SettingText(OPT, "PartName");
        // Read before any batch variable is set. If the date does not parse, the exception leaves
        // the variables above in the engine and those below, such as CLNames and Rekv, unset.
        // PARTDATE is formatted anew, so an ISO date reaches the script in the program's short
        // format. DefaultPartDir joins FDIR directly to "CUTS/", so FDIR must end with a
        // separator.
        const QDate date = PartDate(SettingText(OPT, "PartDate"));
        set("PARTNAME", name);
        set("PARTDATE", date.toString(ShortDateFormat()));
        set("DefaultPartDir", QString(Values.FDIR + QStringLiteral("CUTS/") +
                                      FormatMonthYear(date) + u'/' + name + u'/'));
        set("PartYear", date.year());
        set("PartMonth", date.month());
        set("PartDay", date.day());
    }
    set("CLNames", CLNames());
    set("PANESDELTA", Values.PANESDELTA);
    set("FModePanes", Values.FModePanes);
    set("ConstrDeltaX", Values.ConstrDeltaX);
    set("ConstrDeltaY", Values.ConstrDeltaY);
    set("Rekv", Values.Rekv[0]);
    set("Rekv1", Values.Rekv[1]);
    set("Rekv2", Values.Rekv[2]);
    set("Rekv3", Values.Rekv[3]);
}

// Picks one logo by rising priority: the global hex text, then the files in Folder, then the
// user's hex text. A source without a readable picture leaves the earlier choice in place.
void LoadReportLogo(DataSet &LogoCD, const QString &GlobalHex, const QString &Folder, const QString &UserHex)
{
    QByteArray logo = HexPicture(GlobalHex);
    // The loop does not stop at the first hit, so the last readable file wins: with both Logo.bmp
    // and Logo.png present, the png is used.
    for (const char *name : {"Logo.bmp", "Logo.jpg", "Logo.png", "Logo.tif"})
        if (QByteArray file = FilePicture(Folder + u'/' + QLatin1String(name)); !file.isEmpty())
            logo = file;
    if (QByteArray user = HexPicture(UserHex); !user.isEmpty())
        logo = user;
    // With no logo found the data set is left alone, so a logo stored earlier stays.
    if (logo.isEmpty() || !LogoCD.Active())
        return;
    // Reuses the current record when there is one, so repeated calls replace the logo and do not
    // add rows.
    if (LogoCD.IsEmpty())
        LogoCD.Append();
    else
        LogoCD.Edit();
    LogoCD.FieldByName(QStringLiteral("LOGO"))->SetAsBytes(logo);
    LogoCD.Post();
}

/*
 * Fills the gaps in a translation dictionary from a web service and runs that job from the command
 * line. RunTranslateDict checks its arguments and the service address, loads the second dictionary
 * if a file is named, and passes it to TranslateDictionary. That one walks the keys and sends each
 * untranslated one through AskService over a single shared client.
 */
#include "shell/maintenance/translate_dict.h"

#include "data/network/http_exchange.h"
#include "data/settings/maintenance_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/command_line.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include "platform/errors.h"

namespace {

// Gives an empty string both for a failed exchange and for a reply that raises while it is read,
// so one bad key does not stop the loop.
QString AskService(HttpExchange &Client, const QString &Service, const QString &Key, const QString &Language)
{
    QUrl url(Service + QStringLiteral("/api/translate"));
    // Encoded by hand: a "+" in the text must not read as a blank.
    url.setQuery(QStringLiteral("text=%1&to=%2&from=ru")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(Key)),
                          QString::fromLatin1(QUrl::toPercentEncoding(Language))),
                 QUrl::StrictMode);
    const HttpAnswer answer = Client.Get(url);
    if (!answer.Ok())
        return QString();
    try {
        return ReplyElement(answer.Body, QStringLiteral("TranslationText"));
    } catch (const Exception &) {
        return QString();
    }
}

} // namespace

void TranslateDictionary(TECXMLParser &Dictionary, const QString &Language, const QString &Service)
{
    HttpExchange client;
    client.SetUserAgent(QStringLiteral("Brelmox"));
    TXMLItem *root = Dictionary.Root();
    for (int i = 0; i < root->Count(); ++i) {
        TXMLItem *key = root->SubItems(i);
        TXMLItem *translation = key->NamedItem(Language);
        // Texts already present are kept, so a repeated run asks only for the keys still empty.
        if (translation->Text().isEmpty())
            translation->SetText(AskService(client, Service, key->Name(), Language));
    }
}

void RunTranslateDict(const CommandLine &Arguments)
{
    QString language;
    if (!Arguments.FindValue(QStringLiteral("Lang"), language))
        return;
    const QString service = TranslationServiceAddress();
    RequireConfiguredService(service, MakerServiceSetting::TranslationService);
    QString fileName;
    if (Arguments.FindValue(QStringLiteral("U_Dict"), fileName))
        LangDictionary2().LoadFromFile(fileName);
    // Without "U_Dict" this works on whatever the second dictionary already holds in memory.
    TranslateDictionary(LangDictionary2(), language, WithHttpScheme(service));
    if (Arguments.FindValue(QStringLiteral("S_Dict"), fileName))
        LangDictionary2().SaveToFile(fileName);
}

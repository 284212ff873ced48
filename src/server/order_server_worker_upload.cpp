/*
 * Carries a whole catalogue to the server of a slot in one form and records whether the server
 * accepted it. UploadCatalogue adds the lists as a document payload, and AddCatalogueDatabase adds
 * the database copy as the path of a file in a temporary folder. That folder has to outlive the
 * post.
 */
#include "server/order_server_worker.h"

#include "server/catalogue_exchange_marks.h"
#include "server/order_server_client.h"
#include "server/order_server_session.h"

#include "data/settings/proxy_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/whole_file.h"
#include "reports/script/script_functions.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

CatalogueUploadAnswer OrderServerWorker::UploadCatalogue(int Slot, const QString &Marker)
{
    CheckSlot(Slot);
    const QString host = FSetup.Hosts.value(Slot);
    Log(QStringLiteral("Обновление базы на сервере ..."));
    OrderServerForm form = Request(OrderServerAction::UpdateBase);
    form.append({QStringLiteral("upd_time"), Marker});
    form.append({QStringLiteral("keep_alive"), QString::number(FSession.KeepAlive())});

    // Built in VX1, where scripts find the document last sent.
    TECXMLParser &document = TFunctions::Instance().VX(1);
    // VX1 may still hold an earlier document, whose items would otherwise be sent along with the
    // new lists.
    document.Clear();
    document.Root()->NamedItem(QStringLiteral("upd_time"))->SetText(Marker);
    FSession.WriteCatalogueLists(*document.Root());
    form.append(PayloadField(QStringLiteral("data"), EncodeDocumentPayload(document)));

    // Every file of the copy lives in this folder and goes with it.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFileError(QStringLiteral("{Не удалось создать временную папку}: %s"), {folder.errorString()});
    // The separator belongs to the argument because the callee joins folder and file name by plain
    // concatenation.
    AddCatalogueDatabase(form, folder.path() + QLatin1Char('/'));

    OrderServerClient client;
    client.SetProxy(FSession.Proxy());
    TECXMLParser answer;
    ParseAnswer(answer, client.Post(host, form, FSetup.Limits.Upload).Body);
    const CatalogueUploadAnswer result{answer.Root()->NamedItem(QStringLiteral("result"))->Text(),
                                       answer.Root()->NamedItem(QStringLiteral("error_dsc"))->Text()};
    Log(result.Result);
    // Reached only once the answer is parsed: an exception from the post or the parser leaves the
    // mark as it was. The key is the host, not the slot, so a mark follows its host to the other
    // slot.
    CatalogueExchangeMarks()
        .Root()
        ->NamedItem(QStringLiteral("BU"))
        ->NamedItem(host)
        ->NamedItem(Marker)
        ->SetAsBoolean(IsOkResult(result.Result));
    return result;
}

void OrderServerWorker::AddCatalogueDatabase(OrderServerForm &Form, const QString &Folder)
{
    QFile database(FSession.CopyCatalogueDatabase(Folder));
    if (!database.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {database.fileName(), database.errorString()});
    QBuffer compressed;
    compressed.open(QIODevice::WriteOnly);
    // The compressed copy and its encoded text are both held whole in memory, so the memory needed
    // grows with the database.
    CompressStream(database, compressed);
    database.close();
    const QString encodedName = Folder + QStringLiteral("file_data_full");
    SaveWholeFile(encodedName, EncodePayload(compressed.data()).toLatin1());
    Form.append({QStringLiteral("file_data_full"), encodedName, false, true});
    Form.append({QStringLiteral("data_full"), QString()});
}

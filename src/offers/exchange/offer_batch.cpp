/*
 * Sorts a batch of offer files and sends each to the callback for its extension. Run keeps one
 * answer and one client choice for the whole batch and passes them by reference, so what a reader
 * sets for one file applies to the next. LoadModelFile stands apart: it reads one model into the
 * shared model document and passes it to a hook that opens it.
 */
#include "offers/exchange/offer_batch.h"

#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int AnswerNo = 7;
constexpr int AnswerNoToAll = 13;

} // namespace

OfferFileKind KindOfOfferFile(const QString &FileName)
{
    // Only the part after the last dot counts, in any case: "order.v2.BXO" is an exchange file.
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    if (suffix == QLatin1String("bxo") || suffix == QLatin1String("bxu"))
        return OfferFileKind::Exchange;
    if (suffix == QLatin1String("bro"))
        return OfferFileKind::Older;
    if (suffix == QLatin1String("brm"))
        return OfferFileKind::Model;
    return OfferFileKind::Other;
}

void OfferBatch::Run(QStringList Files, bool NeverPick) const
{
    std::sort(Files.begin(), Files.end());
    if (Folder && !Files.isEmpty())
        Folder(QFileInfo(Files.first()).absolutePath());
    int answer = AnswerNo;
    // With 0 a reader may ask for a client; -1 already counts as chosen, so it does not ask.
    int client = NeverPick ? -1 : 0;
    for (const QString &file : std::as_const(Files)) {
        switch (KindOfOfferFile(file)) {
        case OfferFileKind::Exchange:
            if (Exchange)
                Exchange(file, answer, client);
            break;
        case OfferFileKind::Older:
            if (Older)
                Older(file, answer, client);
            break;
        case OfferFileKind::Model:
            if (Model)
                Model(file);
            break;
        case OfferFileKind::Other:
            if (Skipped)
                Skipped(file);
            break;
        }
        // Tested after each file, so the one at which the user chose No to all is the last one
        // handled.
        if (answer == AnswerNoToAll)
            return;
    }
}

void LoadModelFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Невозможно открыть файл} %s"), {FileName});
    // the shared model document, as a stored position's model is
    TECXMLParser &model = Recalc().CurrModelDoc;
    ReadModelDocument(file.readAll(), model);
    model.Root()->NamedItem(QStringLiteral("CRC"))->Clear();
    // Without the hook the model stays in the shared document and nothing is opened.
    if (OffersHooks().LoadModelDocument)
        OffersHooks().LoadModelDocument(model);
}

// Feeds arbitrary bytes to the reader of received offer files through every
// step of a load before the database. The first byte chooses the form: even,
// an exchange image (".bxo", ".bxu": split, document, sent date, models,
// pages, the fields' numbers and dates, sums); odd, an older ".bro" file
// (pages, models, name and value pairs). Refused only with the system's
// exceptions; the dates of a document read are real dates, and the document
// written as a file again reads back with the same positions, models and
// fields (for trees that write as they were read, see xml_compressed_fuzz).

#include "xml_round_trip.h"

#include "calc/model_file/model_reader.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "offers/exchange/offer_file.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Content {
    QList<QByteArray> Models;
    QList<QPair<QString, QString>> Fields;
    bool operator==(const Content &) const = default;
};

// A position's model read as the load reads it; a model it cannot read
// fails that position alone.
void ReadModel(const QByteArray &Model)
{
    TECXMLParser document;
    try {
        ReadModelDocument(Model, document);
    } catch (const Exception &) {
    }
}

// A number of the order as the load takes it: one it cannot read is left out.
void ReadNumber(const QString &Text)
{
    try {
        OfferFile::NumberOf(Text);
    } catch (const Exception &) {
    }
}

// The child of that name, or nullptr: the steps add no element but the
// empty MODEL of a position without one, as the load does.
TXMLItem *Child(TXMLItem &Item, const char *Name)
{
    const int at = Item.IndexOfName(QLatin1String(Name));
    return at < 0 ? nullptr : Item.SubItems(at);
}

// The steps of the load on a document read; a damaged model text refuses it.
Content Loaded(TECXMLParser &Document)
{
    TXMLItem &root = *Document.Root();
    Content content;
    if (TXMLItem *list = Child(root, "Constructions"))
        for (int i = 0; i < list->Count(); ++i)
            content.Models << OfferFile::ModelOf(*list->SubItems(i));
    for (const QByteArray &model : content.Models)
        ReadModel(model);
    if (TXMLItem *pages = Child(root, "PrintReport")) {
        try {
            OfferFile::PagesOfHex(pages->Text());
        } catch (const EDamagedOfferFile &) {
        }
    }
    TXMLItem *fields = Child(root, "OfferFields");
    for (int i = 0; fields && i < fields->Count(); ++i) {
        TXMLItem &field = *fields->SubItems(i);
        ReadNumber(field.Text()); // the sums among them
        content.Fields.append({field.Name(), field.Text()});
        try {
            if (TXMLItem *date = Child(field, "datetime"))
                if (const double days = date->AsFloat(); days != 0.0)
                    OfferFile::DateOfDayNumber(days);
        } catch (const Exception &) {
            std::abort(); // the reader lets no date through that is none
        }
    }
    return content;
}

void ReadExchange(const QByteArray &File)
{
    const OfferFile::Received received = OfferFile::Split(File);
    received.CheckFails();
    TECXMLParser document;
    OfferFile::ReadDocument(received.Payload, document);
    const Content content = Loaded(document);

    const QByteArray text = document.SaveToBytes();
    if (!WrittenAsRead(document.Root()) || !XMLTextWithin(text))
        return; // written wider than read: indents grow with the depth
    const OfferFile::Received written = OfferFile::Split(OfferFile::Image(CompressBytes(text)));
    TECXMLParser again;
    try {
        if (written.CheckFails())
            std::abort();
        OfferFile::ReadDocument(written.Payload, again);
    } catch (const Exception &) {
        std::abort();
    }
    if (!(Loaded(again) == content))
        std::abort();
}

void ReadOlder(const QByteArray &File)
{
    const OfferFile::BroContent content = OfferFile::ReadBro(File);
    for (const QByteArray &model : content.Models)
        ReadModel(model);
    for (const auto &[name, value] : content.Pairs)
        if (name.compare(QLatin1String("ZSUM"), Qt::CaseInsensitive) == 0)
            ReadNumber(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] & 1)
            ReadOlder(file);
        else
            ReadExchange(file);
    } catch (const Exception &) {
    }
    return 0;
}

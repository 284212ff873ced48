#include "calc/stored/construction_check.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <cstring>

namespace {

const char *const ModelMismatch = "{CRC код модели не сходится с реальными данными}! "
                                  "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const OfferMismatch = "{CRC код предложения не сходится с реальными данными}! "
                                  "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const DrawingMismatch = "{CRC код чертежа не сходится с реальными данными}! "
                                    "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const InfoMismatch = "{CRC код дополнительной информации не сходится с реальными данными}! "
                                 "{Позиция отображена не корректно}! {Перезапустите программу}!";

[[noreturn]] void Refuse(const char *Text)
{
    throw EMathError(TranslateText(QString::fromUtf8(Text)));
}

// A stored checksum of 0 was never recorded and is not compared. The columns
// are signed integers holding the 32 bits of the checksum.
void CheckBlob(qint64 Stored, const Field &Blob, const char *Mismatch)
{
    if (Stored != 0 && quint32(Stored) != CRC32OfBlobField(Blob))
        Refuse(Mismatch);
}

// Whether any tag of the text may be named CRC, in any case (the writer
// spells names out, never by character references).
bool MayHoldCRCTag(const QByteArray &Text)
{
    const char *const end = Text.constData() + Text.size();
    for (const char *at = Text.constData(); end - at > 3; ++at) {
        at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at - 3)));
        if (!at)
            return false;
        if ((at[1] | 0x20) == 'c' && (at[2] | 0x20) == 'r' && (at[3] | 0x20) == 'c')
            return true;
    }
    return false;
}

// The CRC element of the stored model. Only that element is parsed when the
// text holds one, so a large model is not read twice on every load; a model
// without one is not parsed at all.
void ReadModelCRC(const QByteArray &Model, TECXMLParser &Document)
{
    const QByteArray text = ModelDocumentText(Model);
    if (!MayHoldCRCTag(text))
        return;
    const qsizetype start = text.indexOf("<CRC>");
    const qsizetype end = start < 0 ? -1 : text.indexOf("</CRC>", start);
    if (end < 0)
        Document.LoadFromBytes(text);
    else
        Document.LoadFromBytes("<root>" + text.mid(start, end + 6 - start) + "</root>");
}

// The offcut profiles of the order were all added when the order's checksum
// of them still matches the list of its constructions'.
void CheckOffcutList(int OrderID)
{
    if (!BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    FbStatement &query = BRSRV->iwqo();
    query.Prepare(QStringLiteral("select is99profile from offers where id = ?"));
    query.SetParam(0, OrderID);
    query.Execute();
    const int stored = query.Fetch() ? query.Value(0).toInt() : 0;
    query.Close();
    if (quint32(stored) != CRC32OfString(LoadIsProfileList(99)))
        throw Exception(TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!")));
}

} // namespace

void CheckConstructionCRC(bool CheckOffcuts)
{
    const CalcEnvironment &env = Calc().Environment();
    DataSet &constructions = env.constructions();
    const auto field = [&](const char *Name) -> Field & { return *constructions.FieldByName(QLatin1String(Name)); };

    const int orderID = env.offers().FieldByName(QStringLiteral("ID"))->AsInteger();
    // an empty order is no filtering fault: a restart would not help
    if (orderID != 0 && constructions.IsEmpty())
        Refuse("{В заказе нет позиций}!");
    if (orderID == 0 || orderID != field("PID").AsInteger())
        Refuse("{Ошибка фильтрации конструкций}! {Перезапустите программу}");

    const int constructionID = field("ID").AsInteger();
    TXMLItem *memo = env.TableCacheDoc()
                         .Root()
                         ->NamedItem(QStringLiteral("Constr"))
                         ->GetSortedRecord(QStringLiteral("ID"), QString::number(orderID))
                         ->NamedItem(QString::number(constructionID));
    if (memo->AsBoolean())
        return;

    if (CheckOffcuts && !Recalc().AddingOffcutsToPosition && field("is99profile").AsInteger() != 0)
        CheckOffcutList(orderID);

    const Field &model = field("MODEL");
    const Field &offer = field("OFFER");
    const Field &info = field("INFO");
    const Field &drawing = field("Constr");
    CheckBlob(field("CRCModel").AsInteger(), model, ModelMismatch);
    CheckBlob(field("CRCOffer").AsInteger(), offer, OfferMismatch);
    CheckBlob(field("CRCDrawing").AsInteger(), drawing, DrawingMismatch);

    const QByteArray modelBytes = model.IsNull() ? QByteArray() : model.AsBytes();
    if (field("UnCheckCRC").AsInteger() == 0 && !modelBytes.isEmpty()) {
        TECXMLParser stored;
        ReadModelCRC(modelBytes, stored);
        TXMLItem *crc = stored.Root()->NamedItem(QStringLiteral("CRC"));
        const auto value = [crc](const char *Name) { return crc->NamedItem(QLatin1String(Name))->AsInt64(); };
        CheckBlob(value("OFFER"), offer, OfferMismatch);
        CheckBlob(value("INFO"), info, InfoMismatch);
        CheckBlob(value("DRAWING"), drawing, DrawingMismatch);
        if (value("OID") > 0 && value("OID") != orderID)
            Refuse("{Несопадение ID заказа и данных XML}!");
        if (value("CID") > 0 && value("CID") != constructionID)
            Refuse("{Несопадение ID конструкции и данных XML}!");
    }

    memo->SetAsBoolean(true);
}

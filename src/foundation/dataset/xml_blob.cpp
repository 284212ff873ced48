/*
 * Moves an XML document into and out of a binary blob field, checking the field's type before
 * either transfer.
 */
#include "foundation/dataset/xml_blob.h"

#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// The block is binary: a text blob would change its bytes.
void CheckBlob(const Field &B)
{
    if (B.DataType() != FieldType::Blob && B.DataType() != FieldType::Graphic)
        throw EDatabaseError(QStringLiteral("{Поле %s не является двоичным полем блоба}"), {B.FieldName()});
}

} // namespace

void SaveToBlob(TECXMLParser &Document, Field &B, int StartKey, int MultKey, int Key)
{
    CheckBlob(B);
    // The block is built in full before the field is touched, so a failure while packing leaves
    // the old content.
    B.SetAsBytes(Document.SaveToBytesCompressed(StartKey, MultKey, Key));
}

void LoadFromBlob(TECXMLParser &Document, const Field &B, int StartKey, int MultKey, int Key)
{
    CheckBlob(B);
    Document.LoadFromBytesCompressed(B.AsBytes(), StartKey, MultKey, Key);
}

/*
 * Reopens a data set with a select statement generated from its own field list. OptReOpenDS closes
 * it, lets ResetWSSize fit the text fields to the stored data, has BuildWMQuery turn the fields
 * into columns, and opens the result. The sizes must be settled first, since the query writes them
 * into its casts. The statement tDS does the measuring and also supplies the connection for
 * formatting the query.
 */
#include "calc/datamodule/dmr.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

namespace {

bool IsDataField(const Field &F)
{
    return F.Kind() == FieldKind::Data;
}

bool IsDataString(const Field &F)
{
    return IsDataField(F) && (F.DataType() == FieldType::String || F.DataType() == FieldType::WideString);
}

} // namespace

// A data set that is not read-only keeps its declared field sizes, and these then go into the
// casts.
void TDMr::OptReOpenDS(DataSet &DS, const QString &TName, FbStatement &tDS, bool ReadOnly)
{
    DS.Close();
    ResetWSSize(DS, TName, tDS, ReadOnly);
    DS.SetCommandText(BuildWMQuery(DS, TName, tDS));
    DS.Open();
}

// A read-only data set keeps its texts no longer than the longest stored
// value (plus one), measured in bytes, so its query reads no more than that.
void TDMr::ResetWSSize(DataSet &DS, const QString &TName, FbStatement &tDS, bool ReadOnly)
{
    if (!ReadOnly)
        return;
    QList<Field *> texts;
    QStringList lengths;
    for (int i = 0; i < DS.FieldCount(); ++i) {
        Field *field = DS.Fields().At(i);
        if (!IsDataString(*field))
            continue;
        const QString name = CheckSqlName(field->FieldName());
        texts << field;
        // Columns are added in step with texts, so result column i belongs to texts[i].
        lengths << QStringLiteral("max(OCTET_LENGTH(") + name + QStringLiteral(")) as ") + name;
    }
    // With no text fields the select list would be empty and the statement invalid.
    if (texts.isEmpty())
        return;
    tDS.Prepare(QStringLiteral(" select ") + lengths.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                CheckSqlName(TName));
    tDS.Execute();
    const bool measured = tDS.Fetch();
    for (int i = 0; i < texts.size(); ++i) {
        bool ok = false;
        const int length = measured ? tDS.Value(i).toInt(&ok) : 0;
        // A longest value of 12 bytes gives size 13. An empty table yields NULL for max, which
        // fails the conversion and gives size 1.
        texts.at(i)->SetSize(ok && length >= 0 ? length + 1 : 1);
    }
    tDS.Close();
}

QString TDMr::BuildWMQuery(DataSet &DS, const QString &TName, FbStatement &tDS)
{
    QStringList columns;
    for (int i = 0; i < DS.FieldCount(); ++i) {
        const Field &field = *DS.Fields().At(i);
        // Fields of another kind, which are not read from the table, get no column.
        if (!IsDataField(field))
            continue;
        const QString name = CheckSqlName(field.FieldName());
        // Each cast is aliased to the field's own name, so the result column still matches the
        // field.
        if (field.DataType() == FieldType::WideMemo)
            columns << QStringLiteral("cast(") + name + QStringLiteral(" as BLOB SUB_TYPE TEXT CHARACTER SET WIN1251) as ") +
                           name;
        else if (field.DataType() == FieldType::WideString && field.Size() > 0)
            columns << QStringLiteral("cast(") + name + QStringLiteral(" as VarChar(") + QString::number(field.Size()) +
                           QStringLiteral(") character set WIN1251) as ") + name;
        else
            columns << name;
    }
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("{Набор данных %s не имеет полей}"), {DS.Name()});
    return TBRSRV::FormatSQLUTF(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                                    CheckSqlName(TName),
                                tDS.Transaction().Connection());
}

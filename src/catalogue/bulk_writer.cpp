/*
 * Runs a write function over the records of a data set whose IDs are given. The constructor
 * detaches two event handlers and the destructor puts them back, so the writer's lifetime brackets
 * the run. ForEach wraps the caller's function in edit, post and apply and hands it to Visit,
 * which finds the rows. SetGoodValue and AddGoodValue build on ForEach.
 */
#include "catalogue/bulk_writer.h"

#include "catalogue/bulk_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

BulkWriter::BulkWriter(DataSet &Data)
    : FData(Data), FCalcFields(Data.Events().OnCalcFields), FAfterApply(Data.Events().AfterApplyUpdates)
{
    FData.Events().OnCalcFields = nullptr;
    FData.Events().AfterApplyUpdates = nullptr;
}

BulkWriter::~BulkWriter()
{
    // A write function that throws leaves its row in edit or insert state. The unfinished change
    // is dropped while the handlers are still detached.
    if (FData.State() == DataSetState::Edit || FData.State() == DataSetState::Insert)
        FData.Cancel();
    FData.Events().OnCalcFields = FCalcFields;
    FData.Events().AfterApplyUpdates = FAfterApply;
}

void BulkWriter::ForEach(const QList<int> &IDs, const std::function<void(DataSet &Row)> &Write)
{
    Visit(IDs, [&Write](DataSet &Row) {
        Row.Edit();
        Write(Row);
        Row.Post();
        if (Row.Provider())
            Row.ApplyUpdates(0);
    });
}

void BulkWriter::Visit(const QList<int> &IDs, const std::function<void(DataSet &Row)> &Visit)
{
    int done = 0;
    for (const int id : IDs) {
        if (FData.Locate(QStringLiteral("ID"), id))
            Visit(FData);
        // A row that was not found counts too, so the last number reported is the length of IDs.
        if (Progress)
            Progress(++done);
    }
}

void SetGoodValue(BulkWriter &Writer, const QList<int> &IDs, const QString &Field, const QString &Template,
                  const std::function<void(DataSet &Row)> &PerRow)
{
    Writer.ForEach(IDs, [&](DataSet &Row) {
        if (!Field.isEmpty()) {
            const QString text = FillValueTemplate(Template, [&Row](const QString &Name) -> std::optional<QString> {
                // A name that is no field of the row is passed on as nullopt, which keeps it apart
                // from a field that is merely empty.
                const ::Field *field = Row.FindField(Name);
                return field ? std::optional<QString>(field->AsString()) : std::nullopt;
            });
            Row.FieldByName(Field)->SetAsString(text);
        }
        // PerRow runs inside the same edit, so it sees the new text and its own changes are posted
        // with it.
        if (PerRow)
            PerRow(Row);
    });
}

void AddGoodValue(BulkWriter &Writer, const QList<int> &IDs, const QString &Field, const QString &Answer)
{
    // "-" asks to write the rest instead of adding it.
    if (Answer.startsWith(u'-')) {
        // The answer "-5" replaces the old value with "5", which is treated as a template.
        SetGoodValue(Writer, IDs, Field, Answer.mid(1));
        return;
    }
    Writer.ForEach(IDs, [&](DataSet &Row) {
        ::Field *field = Row.FieldByName(Field);
        field->SetAsString(AppendedValue(field->AsString(), Answer));
    });
}

void SetUPOPQtyStock(DataSet &Row)
{
    const std::optional<double> multiple = TransferMultiple(Row.FieldByName(QStringLiteral("OptL"))->AsInteger(),
                                                            Row.FieldByName(QStringLiteral("Mat_Type"))->AsInteger());
    if (multiple)
        Row.FieldByName(QStringLiteral("UOP_Qty_Stock"))->SetAsFloat(*multiple);
}

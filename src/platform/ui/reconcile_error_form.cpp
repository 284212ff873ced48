/*
 * Shows a refused change field by field and collects the user's decision. The constructor fills
 * the table and keeps in FShownNewValues the text each new value was shown as; accept compares the
 * table with that list and sends only edited texts to the record. An action's enum value is also
 * its button's id in ActionGroup, which lets Action and SetAction convert by a cast. The form
 * keeps references to the data set and the record, so both must outlive it.
 */
#include "platform/ui/reconcile_error_form.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Ties an action to the object name and the untranslated caption of its radio button.
struct ActionKind {
    ReconcileAction Action;
    const char *Name;
    const char *Caption;
};

// The radio buttons stand in this order. SetAction uses the button it looks up without a check, so
// an action passed to it must have an entry here.
constexpr ActionKind ActionKinds[] = {
    {ReconcileAction::Skip, "ActionSkip", "{Пропустить}"},
    {ReconcileAction::Abort, "ActionAbort", "{Прервать}"},
    {ReconcileAction::Merge, "ActionMerge", "{Объединить}"},
    {ReconcileAction::Correct, "ActionCorrect", "{Исправить}"},
    {ReconcileAction::Cancel, "ActionCancel", "{Отменить изменение}"},
    {ReconcileAction::Refresh, "ActionRefresh", "{Обновить}"},
};

// Modify leaves the switch for the last return, which also gives a value outside the enum a text.
QString KindText(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return QStringLiteral("{Добавление}");
    case UpdateKind::Delete: return QStringLiteral("{Удаление}");
    case UpdateKind::Modify: break;
    }
    return QStringLiteral("{Изменение}");
}

// A field the data set lacks is treated as text, both when shown and when an edited value is
// converted back.
FieldType TypeOf(const DataSet &dataSet, const QString &fieldName)
{
    const Field *field = dataSet.FindField(fieldName);
    return field ? field->DataType() : FieldType::WideString;
}

// A binary blob is shown as "(BLOB)", or as nothing when NULL; text blobs are shown by their
// content like ordinary fields.
QString ValueText(FieldType type, const QVariant &value)
{
    return IsBlobType(type) && !IsTextType(type) ? (IsNullValue(value) ? QString() : QStringLiteral("(BLOB)"))
                                                 : FieldValueToText(type, value);
}

} // namespace

ReconcileErrorForm::ReconcileErrorForm(DataSet &dataSet, const EReconcileError &error, UpdateKind kind,
                                       ReconcileRecord &record, QWidget *parent)
    : QDialog(parent)
    , FDataSet(dataSet)
    , FRecord(record)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(Exception::Translate(QStringLiteral("{Ошибка сохранения изменений}")));
    resize(600, 420);
    UpdateType = new QLabel(Exception::Translate(QStringLiteral("{Набор данных}: ")) + dataSet.Name() + QStringLiteral(", ") +
                                Exception::Translate(KindText(kind)),
                            this);
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    // A scrolling text box keeps a long message readable within the height limit set below.
    ErrorMessage = new QPlainTextEdit(error.Message(), this);
    ErrorMessage->setObjectName(QStringLiteral("ErrorMessage"));
    ErrorMessage->setReadOnly(true);
    ErrorMessage->setMaximumHeight(70);

    // Table row and record field share one number, which accept uses to read the values back, so
    // the rows must stay in this order.
    UpdateData = new QTableWidget(record.FieldCount(), 4, this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->setHorizontalHeaderLabels({Exception::Translate(QStringLiteral("{Поле}")),
                                           Exception::Translate(QStringLiteral("{Новое значение}")),
                                           Exception::Translate(QStringLiteral("{Значение в базе}")),
                                           Exception::Translate(QStringLiteral("{Исходное значение}"))});
    UpdateData->verticalHeader()->hide();
    UpdateData->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < record.FieldCount(); ++row) {
        const QString name = record.FieldName(row);
        const FieldType type = TypeOf(dataSet, name);
        // The order must match the header labels; index 1, the new value, is also relied on below
        // and in accept.
        const QString texts[] = {name, ValueText(type, record.NewValue(name)), ValueText(type, record.CurValue(name)),
                                 ValueText(type, record.OldValue(name))};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // Blob fields stay locked even when they hold text, since only IsBlobType is asked
            // here.
            const bool editable = column == 1 && !IsBlobType(type);
            // Table items are editable by default, so the flag has to be taken away from the
            // others.
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            UpdateData->setItem(row, column, item);
        }
        // One entry a row, so the list's index is the row number.
        FShownNewValues << texts[1];
    }

    ActionGroup = new QButtonGroup(this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    auto *actions = new QHBoxLayout;
    for (const ActionKind &kind : ActionKinds) {
        auto *button = new QRadioButton(Exception::Translate(QString::fromUtf8(kind.Caption)), this);
        button->setObjectName(QString::fromLatin1(kind.Name));
        ActionGroup->addButton(button, int(kind.Action));
        actions->addWidget(button);
    }
    actions->addStretch();
    // Must follow the loop, as it looks up a button just added. The group is exclusive, so from
    // here on one action is always checked and Action never casts the -1 that checkedId gives for
    // none.
    SetAction(ReconcileAction::Skip);

    const DialogButtons buttons = AddDialogButtons(this, Exception::Translate(QStringLiteral("{Отмена}")));
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UpdateType);
    layout->addWidget(ErrorMessage);
    layout->addWidget(UpdateData, 1);
    layout->addLayout(actions);
    layout->addLayout(buttons.Row);
}

ReconcileAction ReconcileErrorForm::Action() const
{
    return ReconcileAction(ActionGroup->checkedId());
}

void ReconcileErrorForm::SetAction(ReconcileAction action)
{
    ActionGroup->button(int(action))->setChecked(true);
}

// With "Correct", the edited values go into the record; a value that does
// not convert keeps the dialog open.
void ReconcileErrorForm::accept()
{
    // Edits in the table count only with this action; with the others they are ignored.
    if (Action() == ReconcileAction::Correct) {
        try {
            for (int row = 0; row < FRecord.FieldCount(); ++row) {
                const QString text = UpdateData->item(row, 1)->text();
                // Unedited texts are skipped because the shown text need not be the value:
                // "(BLOB)" would otherwise be converted and stored as the field's content.
                if (text == FShownNewValues.at(row))
                    continue;
                const QString name = FRecord.FieldName(row);
                FRecord.SetNewValue(name, TextToFieldValue(TypeOf(FDataSet, name), text));
            }
        } catch (const Exception &failure) {
            ShowError(failure);
            // Returning without QDialog::accept leaves the modal loop running, so the user can
            // correct the text or choose another action.
            return;
        }
    }
    QDialog::accept();
}

ReconcileAction ShowReconcileErrorForm(DataSet &dataSet, const EReconcileError &error, UpdateKind kind,
                                       ReconcileRecord &record)
{
    ReconcileErrorForm form(dataSet, error, kind, record, QApplication::activeWindow());
    // The action is read while the form still exists. A rejected form gives Abort whichever radio
    // button is checked.
    return form.exec() == QDialog::Accepted ? form.Action() : ReconcileAction::Abort;
}

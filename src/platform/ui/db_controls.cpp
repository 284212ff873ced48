/*
 * Binds Qt's input widgets to a field or a data set, in both directions. A linked control redraws
 * in ShowField when its FieldDataLink reports a change, and sends user input back through
 * FLink.Write; since a redraw must not be taken for input, the controls listen to signals that
 * only the user raises, or set a flag. The list box has no link and instead keeps its selection
 * and the current row of a DataSetModel in step.
 */
#include "platform/ui/db_controls.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"

#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>

// --- DBEdit -------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(&FLink, &FieldDataLink::DataChanged, this, &DBEdit::ShowField);
    // textEdited comes from the user's typing and not from setText, so ShowField can fill the edit
    // without writing back.
    connect(this, &QLineEdit::textEdited, this, [this] { WriteText(false); });
    connect(this, &QLineEdit::editingFinished, this, [this] { WriteText(true); });
    ShowField();
}

void DBEdit::ShowField()
{
    const Field *field = FLink.GetField();
    // A text takes no more than its field holds: the edit stops there,
    // where the field would cut what is typed beyond it.
    const bool sized = field && field->Size() > 0 &&
                       (field->DataType() == FieldType::String || field->DataType() == FieldType::WideString);
    // The limit is set before the text, since setText cuts to the limit in force: after a field of
    // 10 characters, a text of 30 would otherwise lose 20. 32767 is QLineEdit's own default.
    setMaxLength(sized ? field->Size() : 32767);
    setText(field ? field->AsString() : QString());
    setReadOnly(!FLink.CanModify());
}

void DBEdit::WriteText(bool finished)
{
    const Field *field = FLink.GetField();
    // Leaving the edit with its text unchanged writes nothing.
    if (!field || !FLink.CanModify() || text() == field->AsString())
        return;
    // The conversion is only a trial, its result thrown away; a finished text skips it, so a bad
    // one reaches FLink.Write.
    if (!finished && !IsTextType(field->DataType())) {
        try {
            TextToFieldValue(field->DataType(), text());
        } catch (const EConvertError &) {
            return; // not a value yet: the user is still typing
        }
    }
    if (FLink.Write([this](Field &f) { f.SetAsString(text()); }) && finished)
        ShowField();
}

// --- DBMemo -------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(&FLink, &FieldDataLink::DataChanged, this, &DBMemo::ShowField);
    // textChanged also fires for setPlainText, so FShowing tells a redraw from typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FShowing)
            FLink.Write([this](Field &field) { field.SetAsString(toPlainText()); });
    });
    ShowField();
}

void DBMemo::ShowField()
{
    const Field *field = FLink.GetField();
    const QString text = field ? field->AsString() : QString();
    FShowing = true;
    // Setting the same text again would throw the cursor to the start and empty the undo history
    // while the user types.
    if (text != toPlainText())
        setPlainText(text);
    FShowing = false;
    setReadOnly(!FLink.CanModify());
}

// --- DBCheckBox ---------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    connect(&FLink, &FieldDataLink::DataChanged, this, &DBCheckBox::ShowField);
    // clicked is not raised by setChecked, so ShowField does not write. A refused write puts the
    // box back to the field's value.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!FLink.Write([checked](Field &field) {
                if (field.DataType() == FieldType::Boolean)
                    field.SetAsBoolean(checked);
                else
                    field.SetAsInteger(checked ? 1 : 0);
            }))
            ShowField();
    });
    ShowField();
}

void DBCheckBox::ShowField()
{
    const Field *field = FLink.GetField();
    setChecked(field && !field->IsNull() && field->AsBoolean());
    setEnabled(FLink.CanModify());
}

// --- DBLookupComboBox ---------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(&FLink, &FieldDataLink::DataChanged, this, &DBLookupComboBox::ShowField);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant key = itemData(index);
        if (!FLink.Write([&key](Field &field) { field.SetValue(key); }))
            ShowField();
    });
}

void DBLookupComboBox::SetListSource(DataSource *source)
{
    // A source destroyed meanwhile has left the QPointer null, with nothing to disconnect.
    if (FListSource)
        disconnect(FListSource, nullptr, this, nullptr);
    FListSource = source;
    if (source)
        connect(source, &DataSource::DataSetChanged, this, &DBLookupComboBox::LoadList);
    LoadList();
}

void DBLookupComboBox::SetKeyField(const QString &fieldName)
{
    FKeyField = fieldName;
    LoadList();
}

void DBLookupComboBox::SetListField(const QString &fieldName)
{
    FListField = fieldName;
    LoadList();
}

QVariant DBLookupComboBox::KeyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

// The list is read from the list data set's records as they are, without
// moving its cursor.
void DBLookupComboBox::LoadList()
{
    // The three setters each reload, so they may come in any order; there are no entries until the
    // list data set is open and both fields are found.
    clear();
    const DataSet *list = FListSource ? FListSource->GetDataSet() : nullptr;
    const Field *key = list && list->Active() ? list->FindField(FKeyField) : nullptr;
    const Field *shown = list && list->Active() ? list->FindField(FListField) : nullptr;
    if (key && shown)
        for (int record = 0; record < list->RecordCount(); ++record)
            addItem(FieldValueToText(shown->DataType(), list->ValueAt(record, shown->Index())),
                    list->ValueAt(record, key->Index()));
    ShowField();
}

void DBLookupComboBox::ShowField()
{
    const Field *field = FLink.GetField();
    int shown = -1;
    // The first equal key wins and null keys are passed over: with keys 3, 7, 7 a field value of 7
    // shows entry 1. No match, or a null field, shows no entry.
    if (field && !field->IsNull())
        for (int i = 0; i < count() && shown < 0; ++i)
            if (!IsNullValue(itemData(i)) && CompareFieldValues(field->DataType(), itemData(i), field->Value()) == 0)
                shown = i;
    setCurrentIndex(shown);
    setEnabled(FLink.CanModify());
}

// --- DBLookupListBox ---------------------------------------------------------------

DBLookupListBox::DBLookupListBox(QWidget *parent)
    : QListView(parent)
    , FModel(new DataSetModel(this))
{
    FModel->SetReadOnly(true);
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(FModel, &QAbstractItemModel::modelReset, this, &DBLookupListBox::ShowListField);
    connect(FModel, &DataSetModel::CurrentRowChanged, this, [this](int row) {
        setCurrentIndex(row >= 0 ? FModel->index(row, modelColumn()) : QModelIndex());
    });
    // This needs the selection model that setModel created. Moving the data set comes back as
    // CurrentRowChanged, and comparing the rows stops the circle there.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && !FModel->Changing() && current.row() != FModel->CurrentRow())
            FModel->MoveTo(current.row());
    });
}

void DBLookupListBox::SetDataSource(DataSource *source)
{
    FModel->SetSource(source);
    ShowListField();
}

void DBLookupListBox::SetListField(const QString &fieldName)
{
    FListField = fieldName;
    ShowListField();
}

void DBLookupListBox::ShowListField()
{
    // A name without a column falls back to the first one, so the model column is not negative.
    setModelColumn(std::max(0, FModel->ColumnOf(FListField)));
    const int row = FModel->CurrentRow();
    setCurrentIndex(row >= 0 ? FModel->index(row, modelColumn()) : QModelIndex());
}

// --- DBImage ------------------------------------------------------------------------

DBImage::DBImage(QWidget *parent)
    : QWidget(parent)
{
    connect(&FLink, &FieldDataLink::DataChanged, this, &DBImage::ShowField);
}

void DBImage::ShowField()
{
    const Field *field = FLink.GetField();
    FPicture = field ? PictureOf(*field) : QImage();
    update();
}

bool DBImage::LoadPicture(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const bool written = FLink.Write([&bytes](Field &field) { field.SetAsBytes(bytes); });
    // The picture is read back from the field, so after a refused write the one the field holds
    // still shows.
    ShowField();
    return written;
}

bool DBImage::ClearPicture()
{
    const bool written = FLink.Write([](Field &field) { field.Clear(); });
    ShowField();
    return written;
}

void DBImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = FPicture.size();
    // Only a picture larger than the control is scaled: 400 by 200 in a control of 100 by 100
    // becomes 100 by 50, drawn 25 pixels down. A smaller one is centred at its own size.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, FPicture);
}

void DBImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!FLink.CanModify())
        return;
    if (event->button() == Qt::RightButton) {
        ClearPicture();
    } else if (event->button() == Qt::LeftButton) {
        const QString fileName = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.ico"));
        // A cancelled dialog returns an empty name.
        if (!fileName.isEmpty())
            LoadPicture(fileName);
    }
}

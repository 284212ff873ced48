/*
 * Asks the user for a catalogue record or a file and puts the answer into a data set field. The
 * record pickers return an ID or -1 and fit the Pick argument of NewPickerRow, whose button stores
 * the ID. The file choosers return a path, and a replacement function, when one is set, is asked
 * before the standard dialog. Changes are left in the record's edit state; nothing here posts
 * them.
 */
#include "catalogue/ui/catalogue_pickers.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/metafile_picture.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/short_picture.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QHBoxLayout>
#include <QPushButton>

int PickCatalogueObject(const QString &Caption)
{
    // Without the data module the answer is the same as for a cancelled pick, so a picker row
    // leaves its field alone.
    if (!DMC)
        return -1;
    return ShowDictFrm(DMC->goodcat_copy, DMC->goods_copy, false, nullptr, QStringLiteral("goods"), false, Caption);
}

int PickCatalogueCategory()
{
    if (!DMC)
        return -1;
    return ShowDictFrm(DMC->goodcat_copy, nullptr, false, nullptr, QStringLiteral("goodcat"), false,
                       TranslateText(QStringLiteral("{Разделы}")));
}

QString ChooseCataloguePicture(QWidget *Parent)
{
    // Once this chooser exists its answer is final: an empty result means nothing was chosen and
    // does not lead on to the file dialog.
    if (TempConfigF && TempConfigF->ChoosePicture)
        return TempConfigF->ChoosePicture();
    return QFileDialog::getOpenFileName(Parent, QString(), QString(),
                                        QStringLiteral("All (*.pcx *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png)"));
}

namespace {

std::function<QString()> &SheetChooser()
{
    // Created on the first call, so the setter and the reader share one function whichever of them
    // runs first.
    static std::function<QString()> chooser;
    return chooser;
}

} // namespace

QString ChooseCatalogueSheet(QWidget *Parent)
{
    if (SheetChooser())
        return SheetChooser()();
    return QFileDialog::getOpenFileName(Parent, QString(), QString(), TranslateText(QStringLiteral("{Таблицы ODS}")) + QStringLiteral(" (*.ods)"));
}

void SetCatalogueSheetChooser(std::function<QString()> Chooser)
{
    SheetChooser() = std::move(Chooser);
}

void PictureFieldDoubleClick(QWidget *Parent, Qt::MouseButton Button, DataSet &Data, const QString &FieldName)
{
    if (Button == Qt::RightButton) {
        if (MessageDlg(TranslateText(QStringLiteral("{Очистить изображение?}")), TMsgDlgType::mtConfirmation,
                       mbOK | mbCancel) != mrOk)
            return;
        // A record already being edited or inserted stays in that state; only a browsed one has to
        // be switched before its field can change.
        if (Data.State() == DataSetState::Browse)
            Data.Edit();
        Data.FieldByName(FieldName)->Clear();
    } else if (Button == Qt::LeftButton) {
        const QString file = ChooseCataloguePicture(Parent);
        if (!file.isEmpty())
            LoadPictureIntoField(Data, FieldName, file);
    }
}

void LoadPictureIntoField(DataSet &Data, const QString &FieldName, const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EConfigError(QStringLiteral("{Не удалось открыть файл %s}"), {FileName});
    const QByteArray bytes = file.readAll();
    // A metafile is kept as it is; one that cannot be drawn here says why.
    if (IsMetafile(bytes))
        RenderMetafile(bytes);
    else if (QImage picture; !LoadWholePicture(picture, bytes))
        throw EConfigError(QStringLiteral("{Файл %s не является изображением}"), {FileName});
    // The file has been read and checked by now, so a bad one throws without putting the record
    // into edit state.
    if (Data.State() == DataSetState::Browse)
        Data.Edit();
    // The file's own bytes are stored, not the decoded picture, so the format stays as it was.
    Data.FieldByName(FieldName)->SetAsBytes(bytes);
}

QHBoxLayout *NewPickerRow(QWidget *Parent, const QString &Name, DataSource *Source, const QString &Field,
                          DataSource *List, const QString &ListField, const std::function<int()> &Pick)
{
    auto *shown = new DBLookupComboBox(Parent);
    shown->setObjectName(Name);
    shown->SetDataSource(Source);
    shown->SetDataField(Field);
    shown->SetListSource(List);
    shown->SetKeyField(QStringLiteral("ID"));
    shown->SetListField(ListField);
    // The box only displays the name; the value changes through the button.
    shown->setEnabled(false);
    auto *pick = new QPushButton(QStringLiteral("..."), Parent);
    pick->setObjectName(Name + QStringLiteral("Button"));
    pick->setFixedWidth(30);
    // Parent is the connection's context, so the handler goes away with it. Source is held as a
    // bare pointer and must live as long as the button can be clicked.
    QObject::connect(pick, &QPushButton::clicked, Parent, [Source, Field, Pick] {
        const int id = Pick();
        if (id == -1)
            return;
        // Looked up at each click, so the row follows the source if it is given another data set.
        DataSet &data = *Source->GetDataSet();
        if (data.State() != DataSetState::Edit && data.State() != DataSetState::Insert)
            data.Edit();
        data.FieldByName(Field)->SetAsInteger(id);
    });
    // Created without a parent: the caller has to place the row in a layout or widget that will
    // own it.
    auto *row = new QHBoxLayout;
    row->addWidget(shown, 1);
    row->addWidget(pick);
    return row;
}

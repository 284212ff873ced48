/*
 * Runs a dialog that edits one record through a DataSource. The constructor builds the widgets,
 * has RefreshDS bind them and tick the check boxes from the current record, then moves a named
 * panel of TempConfigF into the dialog. OkClick takes the way back: ticked boxes into the ID-list
 * fields, DockDrop for the panel, then Post and ApplyUpdates. The destructor returns the panel to
 * its earlier parent, so the dialog only borrows it.
 */
#include "catalogue/ui/edit_record_f.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/id_list_boxes.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The scroll area is the result and the group box comes back through Group, since RefreshDS fills
// the one and shows or hides the other. The area has no content widget yet; LoadIdListInScrollBox
// makes it on the first load.
QScrollArea *ListPanel(QWidget *Owner, QHBoxLayout *Row, const char *Panel, const char *Caption, const char *List,
                       QWidget *&Group)
{
    auto *group = new QGroupBox(QString::fromUtf8(Caption), Owner);
    group->setObjectName(QString::fromLatin1(Panel));
    auto *area = new QScrollArea(group);
    area->setObjectName(QString::fromLatin1(List));
    area->setMinimumSize(200, 160);
    (new QVBoxLayout(group))->addWidget(area);
    Row->addWidget(group);
    Group = group;
    return area;
}

// Folders name their parent in PID; elsewhere PID lists profile systems.
bool PidIsParent(const DataSet &Data)
{
    // Compares addresses, so only these two data sets of DMC count. Without DMC the answer is
    // false, and a PID field is then taken as a system list.
    return DMC && (&Data == DMC->goodcat || &Data == DMC->KOMLCAT);
}

} // namespace

TEditRecordF::TEditRecordF(DataSource &Source, int HelpTopic, const QString &Panel, QWidget *parent)
    : QDialog(parent), FSource(Source), FHelpTopic(HelpTopic), FPanelName(Panel)
{
    setObjectName(QStringLiteral("EditRecordF"));
    setWindowTitle(QStringLiteral("{Редактирование}"));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QFormLayout;
    ID = new DBEdit(this);
    ID->setObjectName(QStringLiteral("ID"));
    ID->setReadOnly(true);
    NAME = new DBEdit(this);
    NAME->setObjectName(QStringLiteral("NAME"));
    fields->addRow(QStringLiteral("ID"), ID);
    fields->addRow(QStringLiteral("{Наименование}"), NAME);
    layout->addLayout(fields);
    AddPanel = new QWidget(this);
    AddPanel->setObjectName(QStringLiteral("AddPanel"));
    new QVBoxLayout(AddPanel);
    AddPanel->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddPanel);
    auto *lists = new QHBoxLayout;
    SB = ListPanel(this, lists, "PanelProfSys", "{ Профильные системы }", "SB", PanelProfSys);
    FB = ListPanel(this, lists, "PanelFurnSys", "{ Фурнитура  }", "FB", PanelFurnSys);
    SBC = ListPanel(this, lists, "PanelCTypes", "{ Типы конструкций }", "SBC", PanelCTypes);
    layout->addLayout(lists, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto *cancel = new QPushButton(QStringLiteral("{Отмена}"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &TEditRecordF::OkClick);
    layout->addLayout(DialogButtonRow(this, ok, cancel));
    // Comes after the widgets with captions in braces exist, and before RefreshDS adds check boxes
    // captioned from the records.
    TranslateForm(this);
    RefreshDS();
    if (TempConfigF && !Panel.isEmpty()) {
        FPanel = TempConfigF->Panel(Panel);
        if (FPanel) {
            // Read before addWidget, which reparents the panel; afterwards the old parent could no
            // longer be found.
            FPanelHome = FPanel->parentWidget();
            AddPanel->layout()->addWidget(FPanel);
            FPanel->show();
            TempConfigF->DockDrop(Panel, true);
        }
    }
    new TFrmInf(this);
}

TEditRecordF::~TEditRecordF()
{
    // Must happen before the base class destructor, which deletes child widgets and would take the
    // borrowed panel with it.
    ReturnPanel();
}

void TEditRecordF::ReturnPanel()
{
    // FPanel is a QPointer, so it is null when nothing was borrowed, after an earlier return, and
    // also when the panel has been deleted elsewhere.
    if (!FPanel)
        return;
    FPanel->hide();
    FPanel->setParent(FPanelHome);
    FPanel = nullptr;
}

// PROFSYS_IDS wins when a table has both fields. A table with only PID yields "PID", but
// DMC->goodcat with the same field yields an empty name, because its PID is a folder reference and
// must not be overwritten with a list.
QString TEditRecordF::SystemsField() const
{
    const DataSet *data = FSource.GetDataSet();
    if (data->FindField(QStringLiteral("PROFSYS_IDS")))
        return QStringLiteral("PROFSYS_IDS");
    if (data->FindField(QStringLiteral("PID")) && !PidIsParent(*data))
        return QStringLiteral("PID");
    return QString();
}

void TEditRecordF::RefreshDS()
{
    ID->SetDataSource(&FSource);
    ID->SetDataField(QStringLiteral("ID"));
    NAME->SetDataSource(&FSource);
    NAME->SetDataField(QStringLiteral("NAME"));
    const DataSet &data = *FSource.GetDataSet();
    // Keeps a missing field apart from an empty one: nullopt hides the panel, while an empty
    // string still shows it and loads the boxes.
    const auto list = [&data](const char *Name) {
        const Field *field = data.FindField(QString::fromLatin1(Name));
        return field ? std::optional<QString>(field->AsString()) : std::nullopt;
    };
    const QString systems = SystemsField();
    PanelProfSys->setVisible(!systems.isEmpty());
    // Dereferencing the optional holds because SystemsField has just found this field in the same
    // data set.
    if (!systems.isEmpty())
        LoadIdListInScrollBox(this, SB, IdListKind::ProfSys, true, *list(systems.toLatin1().constData()));
    const std::optional<QString> types = list("CONSTRTYPES_IDS");
    PanelCTypes->setVisible(types.has_value());
    if (types)
        LoadIdListInScrollBox(this, SBC, IdListKind::ConstrTypes, true, *types);
    const std::optional<QString> furn = list("FURNSYS_IDS");
    PanelFurnSys->setVisible(furn.has_value());
    if (furn)
        LoadIdListInScrollBox(this, FB, IdListKind::FurnSys, true, *furn);
    adjustSize();
}

void TEditRecordF::OkClick()
{
    DataSet &data = *FSource.GetDataSet();
    // An Exception from any step below leads to the early return, so accept() is reached only
    // after everything has succeeded.
    try {
        if (const QString systems = SystemsField(); !systems.isEmpty())
            data.FieldByName(systems)->SetAsString(IdListFromForm(this, IdListKind::ProfSys));
        // Only this list passes its own markers for all and none; the other two leave both as
        // nullopt.
        if (Field *types = data.FindField(QStringLiteral("CONSTRTYPES_IDS")))
            types->SetAsString(IdListFromForm(this, IdListKind::ConstrTypes, QString(), QStringLiteral("n")));
        if (Field *furn = data.FindField(QStringLiteral("FURNSYS_IDS")))
            furn->SetAsString(IdListFromForm(this, IdListKind::FurnSys));
        // Counterpart of the call with true in the constructor. It has to precede Post so that the
        // panel is dealt with before the record is closed. Cancel does not come through here, and
        // pressing OK again after a failed Post repeats the call.
        if (TempConfigF && FPanel)
            TempConfigF->DockDrop(FPanelName, false);
        data.Post();
        if (data.ChangeCount() > 0)
            data.ApplyUpdates(0);
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    accept();
}

void TEditRecordF::keyReleaseEvent(QKeyEvent *event)
{
    // With a topic of 0 or less, F1 goes on to QDialog. Otherwise the key is consumed, even when
    // the parent is not a TConfigF and no help opens.
    if (event->key() == Qt::Key_F1 && FHelpTopic > 0) {
        if (auto *window = qobject_cast<TConfigF *>(parentWidget()))
            window->ShowHelpByID(FHelpTopic);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

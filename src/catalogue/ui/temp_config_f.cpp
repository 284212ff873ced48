/*
 * Builds a hidden widget that holds editing panels for catalogue rows and moves values between a
 * row and its controls. Plain fields are bound to their data source by AddPanel. Colours, flags,
 * choices, passwords, the notice picture and region coefficients need conversion and go through a
 * handler stored under the panel's name; DockDrop calls it with Load true to fill the controls and
 * with false to write them back. Captions are set in braces and translated together at the end of
 * the constructor, so text made later has to be translated where it is made.
 */
#include "catalogue/ui/temp_config_f.h"

#include "catalogue/stored_colours.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "data/regions_key.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "data/dmc/dmc.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Set as the constructor's last step, so other code doesn't meet a half-built form through it. It
// doesn't own the widget.
TTempConfigF *TempConfigF = nullptr;

namespace {

// A field shown on a panel; a caption in "[...]" makes it a check box.
using PanelField = QPair<const char *, const char *>;

// Reads a missing field as 0 and any nonzero value as 1, so the result can go straight to
// setChecked.
int AsFlag(const DataSet &Data, const char *Name)
{
    const Field *field = Data.FindField(QString::fromLatin1(Name));
    return field && field->AsInteger() != 0;
}

// A field the table lacks is skipped silently, matching AsFlag, which reads it as unset. Load and
// store therefore both tolerate a missing column.
void SetFlag(DataSet &Data, const char *Name, bool Value)
{
    if (Field *field = Data.FindField(QString::fromLatin1(Name)))
        field->SetAsInteger(Value ? 1 : 0);
}

// The panel must already have its layout, as AddPanel gives it. The box isn't bound to the row; a
// handler has to load and store it.
QCheckBox *Check(QWidget *Panel, const char *Name, const char *Caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(Caption), Panel);
    box->setObjectName(QString::fromLatin1(Name));
    Panel->layout()->addWidget(box);
    return box;
}

// A colour button: its text shows in the colour it holds.
void SetButtonColour(QPushButton *Button, const QColor &Colour)
{
    // The Colour property is the value that LoadColour and StoreColour work with; the palette only
    // displays it. Setting one without the other would save a colour different from the one shown,
    // so changes should go through this function.
    Button->setProperty("Colour", Colour);
    QPalette palette = Button->palette();
    palette.setColor(QPalette::ButtonText, Colour);
    Button->setPalette(palette);
}

QPushButton *ColourButton(QWidget *Panel, const char *Name, const char *Caption)
{
    auto *button = new QPushButton(QString::fromUtf8(Caption), Panel);
    button->setObjectName(QString::fromLatin1(Name));
    // A cancelled dialog returns an invalid colour, which leaves the button as it was. A chosen
    // colour stays in the button until the panel's handler stores it into the row.
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        const QColor colour = QColorDialog::getColor(button->property("Colour").value<QColor>(), button);
        if (colour.isValid())
            SetButtonColour(button, colour);
    });
    Panel->layout()->addWidget(button);
    return button;
}

// A missing field shows as black. StoredColour here and StoredColourValue in StoreColour are a
// pair converting between the number in the row and a QColor, so they have to change together.
void LoadColour(QPushButton *Button, const DataSet &Data, const char *Name)
{
    const Field *field = Data.FindField(QString::fromLatin1(Name));
    SetButtonColour(Button, field ? StoredColour(field->AsInteger()) : QColor(Qt::black));
}

void StoreColour(const QPushButton *Button, DataSet &Data, const char *Name)
{
    if (Field *field = Data.FindField(QString::fromLatin1(Name)))
        field->SetAsInteger(StoredColourValue(Button->property("Colour").value<QColor>()));
}

// A missing field counts as -1. That or an index outside the list leaves the current choice
// standing, so a caller wanting a fixed fallback has to reset the box first, as the CWMode handler
// does.
void SelectIndex(QComboBox *Box, const Field *Value)
{
    const int index = Value ? Value->AsInteger() : -1;
    if (index >= 0 && index < Box->count())
        Box->setCurrentIndex(index);
}

void ClearCoefficientControls(QWidget *Content)
{
    // findChildren returns its own list, so deleting while looping over it is allowed. The
    // controls are deleted at once and not with deleteLater: StoreRegion finds edits by name
    // prefix and would otherwise still meet those of the previous region.
    for (QWidget *child : Content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName().startsWith(QLatin1String("RC_")) || child->objectName().startsWith(QLatin1String("IC_")))
            delete child;
    }
}

// Coefficients show with at least one decimal.
QString CoefficientText(const TXMLItem &Root, const QString &Name)
{
    // A coefficient absent from the tree shows as 0.0, the same as a stored zero.
    const int at = Root.IndexOfName(Name);
    if (at < 0)
        return FormatFloat(QStringLiteral("0.0####"), 0);
    // With this format 2 becomes 2.0 and 1.25 stays 1.25, with five decimals at most. Text that
    // cannot be read as a number is shown unchanged, so the user can see and correct it.
    try {
        return FormatFloat(QStringLiteral("0.0####"), XMLTextToFloat(Root.SubItems(at)->Text()));
    } catch (const Exception &) {
        return Root.SubItems(at)->Text();
    }
}

} // namespace

// The data sources have to be available from Sources already: which fields get a control is
// decided here, once, by looking at the data sets. A column that appears later gets none.
TTempConfigF::TTempConfigF(const std::function<DataSource *(const QString &Name)> &Sources,
                           const QStringList &GroupNames, QWidget *parent)
    : QWidget(parent), FSources(Sources), FGroupNames(GroupNames)
{
    setObjectName(QStringLiteral("TempConfigF"));
    hide();
    AddPanel("FDecorsPanel", "ds_fdecors", {{"DSC", "{Описание}"}, {"CODE", "{Код}"}});
    AddPanel("UtypesPanel", "ds_utypes", {{"ZDSC", "{Описание}"}, {"U", "{Код}"}});
    AddPanel("PanelNUsers", "ds_nusers", {{"DSC", "{Описание}"}});
    AddCurrencyLabels(AddPanel("CurrPanel", "ds_currency",
                               {{"C1", "{Курс 1}"}, {"C2", "{Курс 2}"}, {"C3", "{Курс 3}"}, {"O1", "{Продажа 1}"},
                                {"O2", "{Продажа 2}"}, {"O3", "{Продажа 3}"}, {"SortID", "{Порядок}"}}));
    AddPanel("MarginsPanel", "ds_margins", {{"ZVALUE", "{Значение}"}, {"SortID", "{Порядок}"}});
    AddPanel("GoodcatPanel", "ds_goodcat", {{"SortID", "{Порядок}"}});
    AddPanel("KomplCatPanel", "ds_komplcat", {{"SortID", "{Порядок}"}});
    AddPanel("UParamsPanel", "ds_uparams", {{"ZVALUE", "{Значение}"}, {"ZREM1", "{Примечание}"}, {"EXPR", "{Формула}"}});
    AddPanel("GDirections", "ds_gdirections", {{"CODE", "{Код}"}, {"DSC", "{Описание}"}});
    AddPanel("PNamesPanel", "ds_PNames", {{"DSC", "{Описание}"}, {"Folder", "{Папка}"}});
    AddPanel("StatusPPanel", "ds_status_mervane",
             {{"PSW", "{Пароль}"}, {"I1", "[{Запрет на все операции}]"}, {"I2", "[{Запрет на удаление заказа}]"},
              {"I3", "[{Запрет на изменение заказа}]"}});
    // The picker is added after its panel because it looks up the panel's source name and appends
    // to the panel's form layout.
    QWidget *positions = AddPanel("PanelNVPos", "ds_nvpos", {{"POSNO", "{Позиция}"}, {"ComplList", "{Комплектация}"}});
    AddObjectPicker(positions, "GOOD_NAME", "{Объект}", "GOOD_ID");
    AddTemplateChoice(AddPanel("Reportpanel", "ds_reports",
                               {{"ExecuteAfter", "{Выполнить после}"},
                                {"ExecuteAfterOpt", "[{Выполнить при оптимизации}]"}, {"Group_IDS", "{Группы}"},
                                {"OptProfiles", "{Профили}"}}));
    QList<PanelField> clients = {{"PSW", "{Пароль}"}, {"Rep1", "{Отчет 1}"}, {"Rep2", "{Отчет 2}"},
                                 {"Rep5", "{Отчет 5}"}};
    // PanelField holds bare character pointers, so the generated names need storage that outlives
    // the list; the static keeps them. They alternate RS and FR: group 1 sits at indexes 0 and 1,
    // group 5 at 8 and 9.
    static const QList<QByteArray> groupFields = [] {
        QList<QByteArray> names;
        for (int n = 1; n <= 9; ++n)
            names << "RS" + QByteArray::number(n) << "FR" + QByteArray::number(n);
        return names;
    }();
    // Groups without a name get neither a discount nor a markup field. value(n) gives an empty
    // string past the end, so a name list shorter than nine is accepted.
    for (int n = 0; n < 9; ++n) {
        if (FGroupNames.value(n).isEmpty())
            continue;
        clients.append(PanelField(groupFields.at(2 * n).constData(), "{Скидка}"));
        clients.append(PanelField(groupFields.at(2 * n + 1).constData(), "{Наценка}"));
    }
    AddPanel("PanelBaseClients", "ds_baseclients", clients);
    // Has to come before TranslateForm, since these panels set captions in braces as well.
    BuildHandlerPanels();
    TranslateForm(this);
    TempConfigF = this;
}

// Clears the pointer only while it still refers to this object, so destroying an older form
// doesn't disconnect a newer one that has taken its place.
TTempConfigF::~TTempConfigF()
{
    if (TempConfigF == this)
        TempConfigF = nullptr;
}

// An unknown name gives null, so callers have to test the result unless the panel is one built
// here.
QWidget *TTempConfigF::Panel(const QString &Name) const
{
    return FPanels.value(Name);
}

// Builds a form whose controls are bound to the fields of one source and registers it under Name.
// The panel is a child of this widget, which owns it. DockDrop, Panel and the picker functions
// find it by that name.
QWidget *TTempConfigF::AddPanel(const char *Name, const char *Source, const QList<PanelField> &Fields)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(Name));
    auto *layout = new QFormLayout(panel);
    DataSource *source = FSources(QString::fromLatin1(Source));
    // Without a source or data set the panel is still made and registered, just without bound
    // controls, so lookups and handlers go on working.
    const DataSet *data = source ? source->GetDataSet() : nullptr;
    for (const auto &[field, caption] : Fields) {
        const QString name = QString::fromLatin1(field);
        // Fields the table lacks get no control.
        if (!data || !data->FindField(name))
            continue;
        const QString text = QString::fromUtf8(caption);
        // The outer brackets only select the control and are cut off, while the braces stay for
        // translation: "[{Печать после подготовки}]" becomes "{Печать после подготовки}".
        if (text.startsWith(u'[')) {
            auto *box = new DBCheckBox(panel);
            box->setText(text.mid(1, text.size() - 2));
            box->setObjectName(name);
            box->SetDataSource(source);
            box->SetDataField(name);
            layout->addRow(box);
        } else {
            auto *edit = new DBEdit(panel);
            edit->setObjectName(name);
            edit->SetDataSource(source);
            edit->SetDataField(name);
            layout->addRow(text, edit);
        }
    }
    // The source is remembered by name and not by pointer, so DockDrop asks FSources afresh and
    // gets whatever it supplies at that moment.
    FPanels.insert(panel->objectName(), panel);
    FPanelSources.insert(panel->objectName(), QString::fromLatin1(Source));
    return panel;
}

// Call it only for a panel that AddPanel has made, as both the source name and the form layout
// come from there. Like AddPanel, it adds nothing when the table lacks the field.
void TTempConfigF::AddObjectPicker(QWidget *Panel, const char *Name, const char *Caption, const char *FieldName)
{
    DataSource *source = FSources(FPanelSources.value(Panel->objectName()));
    const QString field = QString::fromLatin1(FieldName);
    if (!source || !source->GetDataSet() || !source->GetDataSet()->FindField(field))
        return;
    QHBoxLayout *row = NewPickerRow(Panel, QString::fromLatin1(Name), source, field,
                                    FSources(QStringLiteral("ds_goods_copy1")), QStringLiteral("MAT_NAME"),
                                    [] { return PickCatalogueObject(); });
    // Relies on NewPickerRow naming its button after the row, GOOD_NAMEButton for GOOD_NAME. The
    // result of findChild is used without a test, so the two naming schemes must stay in step.
    Panel->findChild<QPushButton *>(QString::fromLatin1(Name) + QStringLiteral("Button"))
        ->setToolTip(QStringLiteral("{Выбрать объект из списка}"));
    static_cast<QFormLayout *>(Panel->layout())->addRow(QString::fromUtf8(Caption), row);
}

void TTempConfigF::AddTemplateChoice(QWidget *Panel)
{
    DataSource *source = FSources(FPanelSources.value(Panel->objectName()));
    auto *choose = new QPushButton(QStringLiteral("{Указать файл}"), Panel);
    choose->setObjectName(QStringLiteral("ReportFileButton"));
    // ChooseTemplate, when set, replaces the file dialog, so a file can be supplied without any
    // window. An empty name means nothing was chosen and leaves the row untouched, without even
    // putting it into edit state.
    connect(choose, &QPushButton::clicked, this, [this, source] {
        const QString file = ChooseTemplate ? ChooseTemplate()
                                            : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                           TranslateText(QStringLiteral("{Шаблоны отчетов}")) + QStringLiteral(" (*.fr3)"));
        if (file.isEmpty() || !source || !source->GetDataSet())
            return;
        DataSet &data = *source->GetDataSet();
        // A row accepts values only while being edited or inserted; calling Edit just when neither
        // holds keeps a new row in insert state.
        if (data.State() != DataSetState::Edit && data.State() != DataSetState::Insert)
            data.Edit();
        // The row keeps the template's name only; the reports live in one folder.
        data.FieldByName(QStringLiteral("NAME"))->SetAsString(QFileInfo(file).fileName());
    });
    static_cast<QFormLayout *>(Panel->layout())->insertRow(0, choose);
}

// The texts are joined with the currency symbol of the default locale, so the braced part is
// translated here before joining. Row 0 puts both labels above the rate fields, side by side in
// the caption and control columns.
void TTempConfigF::AddCurrencyLabels(QWidget *Panel)
{
    const QString symbol = QLocale().currencySymbol();
    LabelFC = new QLabel(symbol, Panel);
    LabelFC->setObjectName(QStringLiteral("LabelFC"));
    LabelFCO = new QLabel(symbol + TranslateText(QStringLiteral(" {прод.}")), Panel);
    LabelFCO->setObjectName(QStringLiteral("LabelFCO"));
    static_cast<QFormLayout *>(Panel->layout())->insertRow(0, LabelFC, LabelFCO);
}

// Does nothing for a panel without a handler or without a data set. The handlers set field values
// but neither open the row for editing nor post it, so with Load false the caller must have it in
// edit or insert state and save it afterwards.
void TTempConfigF::DockDrop(const QString &Name, bool Load)
{
    const auto handler = FHandlers.value(Name);
    DataSource *source = FSources(FPanelSources.value(Name));
    if (handler && source && source->GetDataSet())
        handler(*source->GetDataSet(), Load);
}

// Makes the panels whose values need conversion and stores one handler for each. The handlers
// capture plain pointers to controls; these stay valid because the controls belong to panels owned
// by this widget, which also holds the handlers.
void TTempConfigF::BuildHandlerPanels()
{
    // The field list is empty because both values are colours, which pass through the handler as
    // FC and BC.
    QWidget *colors = AddPanel("ColorsPanel", "ds_colors", {});
    QPushButton *font = ColourButton(colors, "FontButton", "|{Шрифт}|");
    QPushButton *back = ColourButton(colors, "BackButton", "|{Фон}|");
    FHandlers.insert(colors->objectName(), [font, back](DataSet &Data, bool Load) {
        if (Load) {
            LoadColour(font, Data, "FC");
            LoadColour(back, Data, "BC");
        } else {
            StoreColour(font, Data, "FC");
            StoreColour(back, Data, "BC");
        }
    });

    QWidget *lam = AddPanel("LamTypesPanel", "ds_lamtypes",
                            {{"CODE", "{Код}"}, {"CD", "{Двухстороняя}"}, {"CV", "{Внутренняя}"},
                             {"CN", "{Наружная}"}, {"DevName", "{Обозначение}"}, {"DevName1", "{Обозначение 1}"},
                             {"DevName2", "{Обозначение 2}"}, {"DevName3", "{Обозначение 3}"},
                             {"DevName4", "{Обозначение 4}"}, {"SortID", "{Порядок}"}, {"ZGROUP", "{Группа}"},
                             {"FDecor", "{Цвет накладок}"}});
    // In this table ZVALUE serves as a 0 or 1 flag, unlike the margins and parameter panels, where
    // a field of that name is edited as text.
    QCheckBox *mass = Check(lam, "LamMass", "{На коричневой основе (в массе)}");
    QPushButton *lamColour = ColourButton(lam, "LamColour", "|{Цвет фона}|");
    FHandlers.insert(lam->objectName(), [mass, lamColour](DataSet &Data, bool Load) {
        if (Load) {
            mass->setChecked(AsFlag(Data, "ZVALUE"));
            LoadColour(lamColour, Data, "BColor");
        } else {
            SetFlag(Data, "ZVALUE", mass->isChecked());
            StoreColour(lamColour, Data, "BColor");
        }
    });

    QWidget *types = AddPanel("ConstrTypesPanel", "ds_constrtypes",
                              {{"K", "{Коэффициент}"}, {"FT", "{Тип}"}, {"DevName", "{Обозначение}"},
                               {"HideSizes", "[{Скрывать размеры импостов}]"},
                               {"ChangePaneSizes", "[{Управление размерами проема}]"}});
    // Field and box are kept in pairs so that loading and storing run over the same list; a new
    // flag needs just one more entry. The boxes appear on the panel in the order of the list.
    const QList<QPair<const char *, QCheckBox *>> typeFlags = {
        {"IW", Check(types, "CBIW", "{Оконная конструкция}")},
        {"HF", Check(types, "CBHF", "{Не зависит от выбора фурнитуры}")},
        {"SDC", Check(types, "CBSDC", "{Выводить цвет накладок (вн.)}")},
        {"SDCN", Check(types, "CBSDCN", "{Выводить цвет накладок (нар.)}")}};
    FHandlers.insert(types->objectName(), [typeFlags](DataSet &Data, bool Load) {
        for (const auto &[name, box] : typeFlags) {
            if (Load)
                box->setChecked(AsFlag(Data, name));
            else
                SetFlag(Data, name, box->isChecked());
        }
    });

    QWidget *notice = AddPanel("NoticePanel", "ds_notice", {{"URL", "{Адрес}"}});
    NoticeFileName = new QLineEdit(notice);
    NoticeFileName->setObjectName(QStringLiteral("NoticeFileName"));
    auto *pick = new QPushButton(QStringLiteral("..."), notice);
    pick->setObjectName(QStringLiteral("NoticeFileButton"));
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString file = ChooseCataloguePicture(this);
        if (!file.isEmpty())
            NoticeFileName->setText(file);
    });
    static_cast<QFormLayout *>(notice->layout())->addRow(NoticeFileName, pick);
    FHandlers.insert(notice->objectName(), [this](DataSet &Data, bool Load) {
        // Each notice starts without a file: a name left from the notice
        // before would load that picture into this one.
        if (Load) {
            NoticeFileName->clear();
            return;
        }
        // No file name means the user chose no new picture, so the one already in the row is kept.
        if (NoticeFileName->text().isEmpty())
            return;
        // The file is read when the row is stored and not when it is picked, so it must still be
        // there then. A failure to open it raises before IMG is touched.
        QFile file(NoticeFileName->text());
        if (!file.open(QIODevice::ReadOnly))
            throw EConfigError(QStringLiteral("{Не удалось прочитать файл %s}"), {NoticeFileName->text()});
        Data.FieldByName(QStringLiteral("IMG"))->SetValue(file.readAll());
    });

    QWidget *rules = AddPanel("OmRulesPanel", "ds_omrules", {{"P", "{Параметр}"}, {"RZONE", "{Зона}"}});
    T = new QComboBox(rules);
    T->setObjectName(QStringLiteral("T"));
    // The index is the stored value: 0 any side, 1 left, 2 top, 3 right, 4 bottom. New entries
    // belong at the end, or saved rules would change sides.
    T->addItems({QStringLiteral("{Любой}"), QStringLiteral("{Лево}"), QStringLiteral("{Верх}"),
                 QStringLiteral("{Право}"), QStringLiteral("{Низ}")});
    ZMAKE = new QComboBox(rules);
    ZMAKE->setObjectName(QStringLiteral("ZMAKE"));
    // Stored by index as well: 0 fork, 1 removal, 2 ban on calculation.
    ZMAKE->addItems({QStringLiteral("{Вилка}"), QStringLiteral("{Удаление}"), QStringLiteral("{Запрет расчетов}")});
    static_cast<QFormLayout *>(rules->layout())->addRow(QStringLiteral("{Сторона}"), T);
    static_cast<QFormLayout *>(rules->layout())->addRow(QStringLiteral("{Действие}"), ZMAKE);
    AddObjectPicker(rules, "GoodName1", "{Объект 1}", "G_ID1");
    AddObjectPicker(rules, "GoodName2", "{Объект 2}", "G_ID2");
    FHandlers.insert(rules->objectName(), [this](DataSet &Data, bool Load) {
        if (Load) {
            SelectIndex(T, Data.FindField(QStringLiteral("T")));
            SelectIndex(ZMAKE, Data.FindField(QStringLiteral("ZMAKE")));
            return;
        }
        // Both fields are required on storing, while loading tolerates their absence through
        // FindField and SelectIndex.
        Data.FieldByName(QStringLiteral("T"))->SetAsInteger(T->currentIndex());
        Data.FieldByName(QStringLiteral("ZMAKE"))->SetAsInteger(ZMAKE->currentIndex());
    });

    QWidget *user = AddPanel("UserPanel", "ds_users", {{"D1", "D1"}, {"D2", "D2"}, {"D3", "D3"}});
    // Not bound to PASSWRD, because the row holds the password in converted form and a bound edit
    // would show and save that form directly.
    MaskEdit2N = new QLineEdit(user);
    MaskEdit2N->setObjectName(QStringLiteral("MaskEdit2N"));
    MaskEdit2N->setEchoMode(QLineEdit::Password);
    static_cast<QFormLayout *>(user->layout())->addRow(QStringLiteral("{Пароль}"), MaskEdit2N);
    FHandlers.insert(user->objectName(), [this](DataSet &Data, bool Load) {
        Field *stored = Data.FieldByName(QStringLiteral("PASSWRD"));
        if (!Load) {
            // Stores in a single format, whichever one the text was loaded from, so saving a user
            // also converts an entry of the underscore format.
            stored->SetAsString(ScrambleStoredPassword(MaskEdit2N->text()));
            return;
        }
        // A leading underscore marks the other stored format. It is cut off, and the rest is
        // decoded as ANSI bytes, hence the conversions on both sides of DecodeHostPasOld; text
        // without the mark goes through UnscrambleStoredPassword.
        const QString text = stored->AsString();
        MaskEdit2N->setText(text.startsWith(u'_') ? AnsiToText(DecodeHostPasOld(TextToAnsi(text.mid(1))))
                                                  : UnscrambleStoredPassword(text));
    });

    QWidget *production = AddPanel("NConfigPanel", "ds_nconfig",
                                   {{"RepNo", "{Отчет}"}, {"AreaNo", "{Участок}"},
                                    {"PrintAfter", "[{Печать после подготовки}]"},
                                    {"FreeScan", "[{Произвольный режим работы}]"}, {"UpdateTime", "{Обновление}"},
                                    {"ErrorSound", "{Звук ошибки}"}, {"Prefix", "{Префикс}"}});
    const QList<QPair<const char *, QCheckBox *>> counts = {{"CNOR", Check(production, "CNOR", "{По рамам}")},
                                                            {"CNOS", Check(production, "CNOS", "{По створкам}")},
                                                            {"CNOP", Check(production, "CNOP", "{По пакетам}")},
                                                            {"CNOK", Check(production, "CNOK", "{По доп. позициям}")}};
    CWMode = new QComboBox(production);
    CWMode->setObjectName(QStringLiteral("CWMode"));
    static_cast<QFormLayout *>(production->layout())->addRow(QStringLiteral("{ Работа с тележками/ячейками }"), CWMode);
    FHandlers.insert(production->objectName(), [this, counts](DataSet &Data, bool Load) {
        if (Load) {
            // Refilling on load translates the entries at that moment, as they are added after
            // TranslateForm has run. It also resets the choice to entry 0, which then stands when
            // CWMode is missing or out of range. Before the first load the box is empty and its
            // index is -1, so a store has to follow a load.
            CWMode->clear();
            CWMode->addItems({TranslateText(QStringLiteral("{. не обрабатывать}")),
                              TranslateText(QStringLiteral("{. изделие - ячейка}")),
                              TranslateText(QStringLiteral("{. ячейка - изделие}"))});
            SelectIndex(CWMode, Data.FindField(QStringLiteral("CWMode")));
        } else if (Field *mode = Data.FindField(QStringLiteral("CWMode"))) {
            mode->SetAsInteger(CWMode->currentIndex());
        }
        // The four counting flags are independent of each other and of CWMode, and a column
        // missing from the table is passed over in both directions.
        for (const auto &[name, box] : counts) {
            if (Load)
                box->setChecked(AsFlag(Data, name));
            else
                SetFlag(Data, name, box->isChecked());
        }
    });

    QWidget *regions = AddPanel("PanelRegions", "ds_regions", {{"DSC", "{Описание}"}});
    RegionGroups = new QScrollArea(regions);
    RegionGroups->setObjectName(QStringLiteral("RegionGroups"));
    RegionSystems = new QScrollArea(regions);
    RegionSystems->setObjectName(QStringLiteral("RegionSystems"));
    for (QScrollArea *area : {RegionGroups, RegionSystems}) {
        // The content gets its layout before setWidget, as QScrollArea requires for the content to
        // show. The scroll area then owns the content, and LoadRegion refills it for each region.
        auto *content = new QWidget;
        new QFormLayout(content);
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->setMinimumHeight(120);
        regions->layout()->addWidget(area);
    }
    FHandlers.insert(regions->objectName(), [this](DataSet &Data, bool Load) {
        if (Load)
            LoadRegion(Data);
        else
            StoreRegion(Data);
    });
}

// Rebuilds both lists of coefficient edits from the region's stored tree. Which rows appear
// depends on the named groups and the profile systems, not on the tree; the tree only supplies
// values.
void TTempConfigF::LoadRegion(DataSet &Data)
{
    TECXMLParser document;
    try {
        LoadFromBlob(document, *Data.FieldByName(QStringLiteral("DATA")), RegionsStartKey, RegionsMultKey,
                     RegionsKey);
    } catch (const Exception &) {
        // An unreadable tree shows every coefficient as 0.
    }
    const TXMLItem &root = *document.Root();
    // Builds one row per key and encodes the key in the edit's name: group 3 gives IC_E_3 with its
    // value from II_3, and profile system 12 gives RC_E_12 from PS_12. StoreRegion reverses this
    // naming, so prefixes and element names have to change in both places.
    const auto fill = [&root](QScrollArea *Area, const QString &Prefix, const QList<QPair<QString, QString>> &Items,
                              const QString &Element) {
        QWidget *content = Area->widget();
        ClearCoefficientControls(content);
        auto *layout = static_cast<QFormLayout *>(content->layout());
        for (const auto &[key, caption] : Items) {
            auto *label = new QLabel(caption, content);
            label->setObjectName(Prefix + QStringLiteral("_L_") + key);
            auto *edit = new QLineEdit(CoefficientText(root, Element + key), content);
            edit->setObjectName(Prefix + QStringLiteral("_E_") + key);
            layout->addRow(label, edit);
        }
    };
    QList<QPair<QString, QString>> groups;
    for (int n = 1; n <= 9; ++n) {
        // Group numbers start at 1 and the name list at 0, hence n - 1. Group 2 is left out even
        // when it has a name.
        if (n != 2 && !FGroupNames.value(n - 1).isEmpty())
            groups.append({QString::number(n), TranslateText(FGroupNames.value(n - 1))});
    }
    fill(RegionGroups, QStringLiteral("IC"), groups, QStringLiteral("II_"));
    QList<QPair<QString, QString>> systems;
    // Without the data module the list of systems stays empty, and the groups can still be edited.
    if (DMC) {
        DataSet &profsys = *DMC->profsys_copy;
        // The choice depends on whether the column exists, not on its content, so a system whose
        // DSC is blank gets a blank caption.
        const QString caption = profsys.FindField(QStringLiteral("DSC")) ? QStringLiteral("DSC") : QStringLiteral("ProfName");
        QList<QPair<int, QString>> rows;
        // Walks the shared profsys_copy and leaves it at its end; code that relies on its current
        // row has to position it again.
        for (profsys.First(); !profsys.Eof(); profsys.Next())
            rows.append({profsys.FieldByName(QStringLiteral("ID"))->AsInteger(), profsys.FieldByName(caption)->AsString()});
        // Sorted while the IDs are still numbers, so 2 comes before 10; sorted as text, 10 would
        // come first.
        std::sort(rows.begin(), rows.end());
        for (const auto &[id, name] : rows)
            systems.append({QString::number(id), name});
    }
    fill(RegionSystems, QStringLiteral("RC"), systems, QStringLiteral("PS_"));
}

void TTempConfigF::StoreRegion(DataSet &Data)
{
    // Starts from an empty tree and writes just the coefficients that have an edit now. Elements
    // of the old tree without one, such as a group that has lost its name, are not carried over.
    TECXMLParser document;
    const auto store = [&document](QScrollArea *Area, const QString &Prefix, const QString &Element) {
        for (QLineEdit *edit : Area->widget()->findChildren<QLineEdit *>()) {
            // The prefix check admits only edits named by LoadRegion, whose names can be turned
            // back into element names.
            if (!edit->objectName().startsWith(Prefix))
                continue;
            QString value;
            try {
                // Brings the text to at least two and at most six decimals, so 1.5 is stored as
                // 1.50.
                value = ReformatNumberText(edit->text(), QStringLiteral("0.00####"), false);
            } catch (const EConvertError &) {
                // Raised before SaveToBlob is reached, so one bad coefficient leaves the region's
                // stored data wholly unchanged. The message quotes the text as it was typed.
                throw EConfigError(QStringLiteral("{Коэффициент региона не является числом: %s}"), {edit->text()});
            }
            // Cuts the prefix off to recover the key: IC_E_3 without its first five characters is
            // 3, which gives element II_3.
            document.Root()->NamedItem(Element + edit->objectName().mid(Prefix.size()))->SetText(value);
        }
    };
    store(RegionGroups, QStringLiteral("IC_E_"), QStringLiteral("II_"));
    store(RegionSystems, QStringLiteral("RC_E_"), QStringLiteral("PS_"));
    // Uses the same three key values as LoadRegion. If they differed, the tree could not be read
    // back and the coefficients would show as 0.
    SaveToBlob(document, *Data.FieldByName(QStringLiteral("DATA")), RegionsStartKey, RegionsMultKey, RegionsKey);
}

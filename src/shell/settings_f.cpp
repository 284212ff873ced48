/*
 * Builds the settings dialog from the user's XML document, the personal settings and the
 * calculation parameters, and writes them back on OK. The constructor creates the tabs and fills
 * their widgets; until OK, edits stay in the widgets, the logo image and two in-memory data sets,
 * except for the order number generator, which Button1Click sets at once. Static tables tie
 * control names, captions and storage places together, so loading and saving walk the same rows
 * and find widgets by object name. OkClick checks the numbers and posts the grids before it
 * applies anything, then saves the documents, runs the session's hooks and closes.
 */
#include "shell/settings_f.h"

#include "data/settings/settings_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/ui/tab_keys.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/metafile_picture.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/float_text.h"
#include "shell/help.h"
#include "shell/help_key.h"
#include "shell/main_params.h"
#include "shell/user_kompl_sheet.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QFileDialog>
#include <QFormLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int HelpTopic = 5030200;
// Both IDs belong to the personal table, but with different types: the prefix is read and written
// as text, the flag as bool. The type is part of the address when a setting is stored, see IndexOf
// in OkClick.
constexpr int DealerPrefix = 1203;
constexpr int EditOthersOrders = 1204;
// One required digit and up to ten optional decimals, for discounts and markups. InstallationMask,
// used for the mounting values, asks for two decimals and allows six.
const QString PercentMask = QStringLiteral("0.##########");

// Price group n (1-based) has fields unless it is group 2.
bool HasFields(int Index)
{
    // Index is 0-based, so 1 stands for group 2. The constructor creates no widgets for it, and
    // OkClick has to skip the same index before it touches the edits.
    return Index != 1;
}

// Walks two levels below the root, for example "GS" and then "gs1" for the first group. Loading
// and saving both come through here, so they address the same node.
TXMLItem *Item(TECXMLParser &Document, const QString &Folder, const QString &Name)
{
    return Document.Root()->NamedItem(Folder)->NamedItem(Name);
}

// Check boxes on personal flags and on document flags ("Folder"/"Item", or
// a root item when Folder is empty), and edits on document texts.
struct PersonalFlag {
    // Object name of the widget and the key by which the store methods find it again with
    // findChild. That search covers the whole dialog and its result is used directly, so a name
    // must be unique and must match a widget that was created.
    const char *Control;
    const char *Caption;
    int ID;
};
struct DocValue {
    const char *Control;
    const char *Caption;
    const char *Folder;
    const char *Item;
};

constexpr int NoClientOnLoad = 67;
// A row added here also needs its ID in one of the two lists at the end of the blocks in
// StoreOrdersAndNumbering. Setting a flag changes the value in memory; StoreSetting is a separate
// call for each ID.
const PersonalFlag OrderFlags[] = {{"CheckBox4", "{Выбирать заказчика}", 102700},
                                   {"CheckBox5", "{Зайти в добавление позиций}", 102701},
                                   {"CheckBoxNotInputClient", "{Не выбирать заказчика}", NoClientOnLoad}};
const DocValue OrderDocFlags[] = {
    {"CheckBoxDelSources", "{Удалять загружаемые файлы}", "Offers", "DelSources"},
    {"CheckBoxFTPID", "{Автоматически заполнять ID для обмена}", "", "AutoFTPID"},
    {"CheckBoxNotShowOffer", "{Не показывать предложение}", "", "NotShowOffer"},
    {"LoadLastYear", "{Загружать заказы с прошлогодней датой}", "", "LoadLastYear"},
    {"DisableGuidCheck", "{Отключить проверку уникальности GUID заказа}", "", "DisableGuidCheck"}};
// The row with the control "EditSaveDir" is recognised by that name in CreateOrdersTab and gets a
// folder button beside its edit.
const DocValue OrderDocTexts[] = {{"EditSaveDir", "{Папка сохранения загруженных заказов}", "Offers", "SaveDir"},
                                  {"ReadyHost", "{Сайт}", "Ready", "Host"},
                                  {"ReadyUser", "{Пользователь}", "Ready", "User"},
                                  {"ReportExportTemplate", "{Шаблон экспорта отчетов}", "", "ReportExportTemplate"}};
// Shown and hidden together with the rest of the numbering page. Their IDs are listed once more in
// StoreOrdersAndNumbering.
const PersonalFlag NumberingFlags[] = {{"GOP2", "{Текстовые номера заказов}", 52},
                                       {"GOP3", "{Контроль уникальности номеров}", 53},
                                       {"CP102200", "{Нумерация в пределах текущего года}", 102200},
                                       {"CBXNosMask", "{Нумерация только по шаблону}", 102201}};
// The personal flags of GOP1's items 1 to 4.
constexpr int AutoNumbering[] = {13, 51, 1015, 1016};
constexpr int UserNumbering = 1014;
// These two settings hold the number of a radio button, 0 to 2, and are stored as int while the
// other IDs handled by StoreOrdersAndNumbering are bool. Its store function tells them apart by
// ID, so a further int setting must be added to that test.
constexpr int OrderDate = 54;
constexpr int OrderNumber = 55;

const DocValue PositionFlags[] = {
    {"DisablePanesFillCBX", "{Отключить заливку стеклопакетов}", "", "DisablePanesFill"},
    {"DDeleteCurKomplCBX", "{Не удалять дополнения при созд. новой мод.}", "", "DDeleteCurKompl"},
    {"AlignToConstrWidthCBX", "{Привязка дополнений по ширине конструкции}", "", "AlignToConstrWidth"}};
// The position in this array decides the stored item: the first caption belongs to "LCP_1", the
// tenth to "LCP_10". Inserting a caption in the middle would shift the meaning of what users have
// already stored, and the loops that load and save count to ten.
const char *const LCPSections[] = {"{Профильная система}", "{Фурнитура}",        "{Стеклопакет}",
                                   "{Тип конструкции}",    "{Ламинация}",        "{Уплотнитель}",
                                   "{Цвет накладок}",      "{Основные профили}", "{Скидки, монтаж и опции}",
                                   "{Фиктивные элементы}"};
// The item name, not the control name, decides whether an edit hides its text: "ProxyPasswordN" is
// masked because its item "ProxyPassword" ends in "Password".
const DocValue InternetTexts[] = {{"ProxyServer", "{Сервер} : {Порт}", "InternetConnection", "ProxyServer"},
                                  {"ProxyUser", "{Пользователь}", "InternetConnection", "ProxyUser"},
                                  {"ProxyPasswordN", "{Пароль}", "InternetConnection", "ProxyPassword"},
                                  {"UpdatesUser", "{Пользователь}", "InternetConnection", "UpdatesUser"},
                                  {"UpdatesPassword", "{Пароль}", "InternetConnection", "UpdatesPassword"}};

// The installation values under "UserMont": control, caption, item.
const DocValue MontNumbers[] = {{"MPerV", "{Монтаж}, %", "UserMont", "MPerV"},
                                {"DPerV", "{Демонтаж}, %", "UserMont", "DPerV"},
                                {"MSV", "{Монтаж}, {м.кв}", "UserMont", "MSV"},
                                {"DSV", "{Демонтаж}, {м.кв}", "UserMont", "DSV"},
                                {"MPV", "{Монтаж}, {м.пог.}", "UserMont", "MPV"},
                                {"DPV", "{Демонтаж}, {м.пог.}", "UserMont", "DPV"},
                                {"MQV", "{Монтаж}, {шт.}", "UserMont", "MQV"},
                                {"DQV", "{Демонтаж}, {шт.}", "UserMont", "DQV"},
                                {"MP13", "{Минимальная сумма монтажа}", "UserMont", "MinMontSum"}};
// The order must match the arrays of check boxes in CreateInstallationTab and OkClick, which pair
// them with these rows by index. Row 0 is the main switch, the one OkClick turns off when users
// may not set installation values.
const DocValue MontFlags[] = {{"CheckBoxMont", "{Пользовательские настройки монтажа}", "UserMont", "Enable"},
                              {"CDistinctWork", "{Раздельный монтаж/демонтаж}", "UserMont", "DistinctWork"},
                              {"CMontCalcConfig", "{Настройки монтажа при расчете цены}", "UserMont", "CalcConfig"}};
// Read through Flag's default table rather than the personal one. The dialog does not change it;
// it decides whether the installation tab shows and whether OkClick stores that tab.
constexpr int UserInstallationAllowed = 24;
const QString InstallationMask = QStringLiteral("0.00####");

const DocValue MailTexts[] = {{"MailServer", "{Сервер} : {Порт}", "Mail", "Server"},
                              {"MailUser", "{Пользователь}", "Mail", "User"},
                              {"MailPassword", "{Пароль}", "Mail", "Password"}};

// The fields of the dialog's own data sets, in their order.
struct FieldLayout {
    const char *Name;
    FieldType Type;
    int Size;
    const char *Label;
    bool Visible;
    // Data is the default, so a row has to name its kind just when it is a lookup.
    FieldKind Kind = FieldKind::Data;
};
const FieldLayout KomplMontFields[] = {{"ID", FieldType::Integer, 0, "ID", false},
                                     {"NAME", FieldType::WideString, 80, "{Наименование}", true},
                                     {"MQTY", FieldType::Float, 0, "{Монтаж}, {шт.}", true},
                                     {"MPERCENT", FieldType::Float, 0, "{Монтаж}, %", true},
                                     {"MLENGTH", FieldType::Float, 0, "{Монтаж}, {м.пог.}", true}};
// "RGroup_Name" is looked up and not typed in: the record keeps the hidden "RGroup_ID", and the
// name comes from the discount groups. The three installation fields exist here too but stay out
// of the grid.
const FieldLayout UserKomplFields[] = {{"ID", FieldType::Integer, 0, "ID", false},
                                     {"NAME", FieldType::WideString, 80, "{Наименование}", true},
                                     {"PL", FieldType::Float, 0, "{Цена}, {м.п.}", true},
                                     {"PQ", FieldType::Float, 0, "{Цена}, {шт.}", true},
                                     {"MQTY", FieldType::Float, 0, "{Монтаж}, {шт.}", false},
                                     {"MPERCENT", FieldType::Float, 0, "{Монтаж}, %", false},
                                     {"MLENGTH", FieldType::Float, 0, "{Монтаж}, {м.пог.}", false},
                                     {"RGroup_Name", FieldType::WideString, 80, "{Группа скидок}", true,
                                      FieldKind::Lookup},
                                     {"RGroup_ID", FieldType::Integer, 0, "RGroup_ID", false}};
// The installation values of one accessory under "UserMont" / "Kompl" / <ID>.
const char *const KomplMontValues[] = {"MQTY", "MPERCENT", "MLENGTH"};

// An in-memory data set of the dialog with the given fields; its ID is
// required, and a new record takes the next free one. The lookup field
// shows the name of the record of Lookup whose ID is the record's
// "RGroup_ID".
template <std::size_t N>
DataSet *MemoryDataSet(QObject *Owner, const QString &Name, const FieldLayout (&Fields)[N], DataSet *Lookup = nullptr)
{
    auto *data = new DataSet(Owner);
    data->SetName(Name);
    for (const FieldLayout &layout : Fields) {
        // The field is set up completely while this function still owns it, because AddField takes
        // it over by move and the pointer is empty afterwards.
        auto field = std::make_unique<Field>(QLatin1String(layout.Name), layout.Type, layout.Size, layout.Kind);
        field->SetDisplayLabel(QString::fromUtf8(layout.Label));
        field->SetVisible(layout.Visible);
        field->SetRequired(QLatin1String(layout.Name) == QLatin1String("ID"));
        // The lookup matches "RGroup_ID" of this record with "ID" of the Lookup data set and shows
        // its "NAME".
        if (layout.Kind == FieldKind::Lookup)
            field->SetLookup(Lookup, QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("RGroup_ID"));
        data->AddField(std::move(field));
    }
    data->CreateDataSet();
    // Scans the existing records for the highest ID and adds 1: with IDs 3 and 7 the new record
    // gets 8, in an empty set it gets 1. Gaps are not refilled, so 4 stays unused in that example.
    data->Events().OnNewRecord = [](DataSet &DS) {
        Field *id = DS.FieldByName(QStringLiteral("ID"));
        int last = 0;
        for (int row = 0; row < DS.RecordCount(); ++row)
            last = std::max(last, DS.ValueAt(row, id->Index()).toInt());
        id->SetAsInteger(last + 1);
    };
    return data;
}

TXMLItem *DocItem(TECXMLParser &Document, const DocValue &Value)
{
    TXMLItem *root = Document.Root();
    const QString folder = QString::fromLatin1(Value.Folder);
    // With an empty folder the item hangs directly on the root, as "AutoFTPID" does; "DelSources"
    // lies one level deeper, under "Offers". The same function serves reading and writing, so a
    // table row cannot be loaded from one place and saved to another.
    return (folder.isEmpty() ? root : root->NamedItem(folder))->NamedItem(QString::fromLatin1(Value.Item));
}

// Edits on document texts, a form row each; passwords show as "*".
template <std::size_t N>
void AddTextRows(QFormLayout &Form, QWidget *Page, TECXMLParser &Document, const DocValue (&Texts)[N])
{
    // Each edit gets its object name from the table, which is what StorePositionsAndInternet later
    // searches for to write the text back.
    for (const DocValue &text : Texts) {
        auto *edit = new QLineEdit(DocItem(Document, text)->Text(), Page);
        edit->setObjectName(QString::fromLatin1(text.Control));
        if (QString::fromLatin1(text.Item).endsWith(QLatin1String("Password")))
            edit->setEchoMode(QLineEdit::Password);
        Form.addRow(new QLabel(QString::fromUtf8(text.Caption), Page), edit);
    }
}

QString Numbered(const char *Prefix, int Index)
{
    // Turns a 0-based index into a 1-based name, so "gs" and 0 give "gs1". The prefixes "R" and
    // "R1" share the dialog without a clash since the index stays below 9: the first gives R1 to
    // R9, the second R11 to R19.
    return QLatin1String(Prefix) + QString::number(Index + 1);
}

} // namespace

// UserConfigDoc, Values and Params must be set, as they are dereferenced at once and again on OK.
// Accessories, Directory, GeneratorValue and the two hooks that run after saving may be empty,
// since the code tests them before use.
Tsettingsf::Tsettingsf(Session Session, QWidget *parent)
    : QDialog(parent)
    , FSession(std::move(Session))
{
    setObjectName(QStringLiteral("settingsf"));
    setWindowTitle(QStringLiteral("{Настройки}"));
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    StepOverHiddenTabs(PageControl1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    TECXMLParser &doc = *FSession.UserConfigDoc;
    SettingsValues &values = *FSession.Values;
    const MainParams &params = *FSession.Params;

    auto *main = new QWidget;
    auto *mainLayout = new QFormLayout(main);
    EditID = new QLineEdit(doc.Root()->NamedItem(QStringLiteral("ClientID"))->Text(), main);
    EditID->setObjectName(QStringLiteral("EditID"));
    EditNO = new QLineEdit(values.Text(DealerPrefix, SettingTable::Personal), main);
    EditNO->setObjectName(QStringLiteral("EditNO"));
    CheckBox1 = new QCheckBox(QStringLiteral("{Редактировать чужие заказы}"), main);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(values.Flag(EditOthersOrders, SettingTable::Personal));
    const QString rekv = doc.Root()->NamedItem(QStringLiteral("RekV"))->Text();
    // Falls back on owntel while the document has no text of its own. OkClick moves the text into
    // "RekV" and clears owntel, so the fallback ends with the first OK.
    Memo2 = new QPlainTextEdit(rekv.isEmpty() ? params.owntel : rekv, main);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    auto *rekvBox = new QGroupBox(QStringLiteral(" {Реквизиты} "), main);
    rekvBox->setObjectName(QStringLiteral("RekvGB"));
    (new QVBoxLayout(rekvBox))->addWidget(Memo2);
    mainLayout->addRow(new QLabel(QStringLiteral("{ID клиента}"), main), EditID);
    mainLayout->addRow(new QLabel(QStringLiteral("{Префикс номера заказа}"), main), EditNO);
    mainLayout->addRow(CheckBox1);
    mainLayout->addRow(rekvBox);
    auto *logoBox = new QGroupBox(QStringLiteral(" {Логотип (кликнуть 2 раза)} "), main);
    logoBox->setObjectName(QStringLiteral("LogoGB"));
    ImageLogo = new QLabel(logoBox);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setToolTip(QStringLiteral("{Стандартный размер 400 x 80 пикселей}"));
    ImageLogo->setFixedSize(400, 80);
    ImageLogo->setAlignment(Qt::AlignCenter);
    // A QLabel has no signal for a double click, so the dialog watches the label's events and
    // handles them in eventFilter.
    ImageLogo->installEventFilter(this);
    (new QVBoxLayout(logoBox))->addWidget(ImageLogo);
    mainLayout->addRow(logoBox);
    // An exception here must not keep the dialog from opening. The image is then null, which
    // ShowLogo shows as an empty label and OkClick saves as an empty text.
    try {
        QByteArray bytes = HexToStream(doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->Text());
        PictureFromBitmapStream(bytes, Logo);
    } catch (const Exception &) {
        Logo = QImage(); // a logo that does not decode leaves none
    }
    ShowLogo();
    PageControl1->addTab(main, QStringLiteral("{Основные}"));

    auto *discounts = new QWidget;
    auto *discountsLayout = new QGridLayout(discounts);
    auto *prices = new QWidget;
    auto *pricesLayout = new QGridLayout(prices);
    int shown = 0;
    // Group 2 has no boxes and does not raise the shown counter, so the grid has no hole: groups
    // 1, 3, 4 and 5 fill the first row, groups 6 to 9 the second. The grid place comes from shown,
    // the names and stored items from n.
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        const QString caption = QLatin1Char(' ') + FSession.GroupNames.value(n) + QLatin1Char(' ');
        DiscountBoxes[n] = new QGroupBox(caption, discounts);
        DiscountBoxes[n]->setObjectName(Numbered("DiscountGB", n));
        auto *box = new QFormLayout(DiscountBoxes[n]);
        // The three fields of a box come from two places: discount and markup from the calculation
        // parameters, the default from "GS" in the user's document. OkClick writes each back to
        // where it was read.
        R[n] = NumberEdit(DiscountBoxes[n], Numbered("R", n), params.GR[std::size_t(n)]);
        I[n] = NumberEdit(DiscountBoxes[n], Numbered("I", n), params.GI[std::size_t(n)]);
        S[n] = NumberEdit(DiscountBoxes[n], Numbered("S", n), Item(doc, QStringLiteral("GS"), Numbered("gs", n))->AsFloat());
        box->addRow(QStringLiteral("{Скидка}, %"), R[n]);
        box->addRow(QStringLiteral("{Наценка}, %"), I[n]);
        box->addRow(QStringLiteral("{По умолчанию}, %"), S[n]);
        PriceBoxes[n] = new QGroupBox(caption, prices);
        PriceBoxes[n]->setObjectName(Numbered("PriceGB", n));
        auto *price = new QFormLayout(PriceBoxes[n]);
        // The price tab keeps its own pair of numbers under "GPrice", apart from the discount and
        // markup in the parameters.
        R1[n] = NumberEdit(PriceBoxes[n], Numbered("R1", n),
                           Item(doc, QStringLiteral("GPrice"), Numbered("R", n))->AsFloat());
        I1[n] = NumberEdit(PriceBoxes[n], Numbered("I1", n),
                           Item(doc, QStringLiteral("GPrice"), Numbered("I", n))->AsFloat());
        price->addRow(QStringLiteral("{Скидка}, %"), R1[n]);
        // the calculation takes its first discounts from these
        for (QLineEdit *discount : {R[n], R1[n]})
            discount->setEnabled(!FSession.BlockRedicts);
        price->addRow(QStringLiteral("{Наценка}, %"), I1[n]);
        // A group without a name is hidden but still built, because OkClick reads the edits of
        // every index that HasFields accepts. Hidden boxes keep their grid cells, so the others do
        // not move.
        const bool named = !FSession.GroupNames.value(n).isEmpty();
        DiscountBoxes[n]->setVisible(named);
        PriceBoxes[n]->setVisible(named);
        discountsLayout->addWidget(DiscountBoxes[n], shown / 4, shown % 4);
        pricesLayout->addWidget(PriceBoxes[n], shown / 4, shown % 4);
        ++shown;
    }
    // Eight boxes in four columns use rows 0 and 1. Row 2 stays empty and takes the spare height,
    // which keeps the boxes at the top.
    discountsLayout->setRowStretch(2, 1);
    pricesLayout->setRowStretch(2, 1);
    PageControl1->addTab(discounts, QStringLiteral("{Скидки и наценки}"));
    PageControl1->addTab(prices, QStringLiteral("{Ценообразование}"));
    // Has to run before the visibility calls below, because it is what sets MontPage, and indexOf
    // finds a page only after it has been added.
    PageControl1->addTab(CreateInstallationTab(), QStringLiteral("{Монтаж}"));
    // discounts, margins and mounting rates are prices: a user barred from
    // them keeps what is stored without seeing it
    PageControl1->setTabVisible(PageControl1->indexOf(discounts), !MoneyHidden());
    PageControl1->setTabVisible(PageControl1->indexOf(prices), !MoneyHidden());
    // Two conditions must hold: users are allowed to set installation values, and prices are not
    // hidden from this user.
    PageControl1->setTabVisible(PageControl1->indexOf(MontPage),
                                values.Flag(UserInstallationAllowed) && !MoneyHidden());
    PageControl1->addTab(CreateOrdersTab(), QStringLiteral("{Заказы}"));
    PageControl1->addTab(CreatePositionsTab(), QStringLiteral("{Позиции}"));
    PageControl1->addTab(CreateNumberingTab(), QStringLiteral("{Нумерация}"));
    PageControl1->addTab(CreateMailTab(), QStringLiteral("{Почтовый ящик}"));
    // The tab is never shown, yet its widgets are needed: StorePositionsAndInternet reads them on
    // OK and so writes the loaded mail values back.
    PageControl1->setTabVisible(PageControl1->indexOf(MailPage), false);
    PageControl1->addTab(CreateUserKomplTab(), QStringLiteral("{Дополнения}"));
    PageControl1->addTab(CreateDirectoriesTab(), QStringLiteral("{Справочники}"));
    PageControl1->addTab(CreateInternetTab(), QStringLiteral("{Интернет}"));

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    // OK closes only when every field is good.
    disconnect(buttons.OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.OK, &QPushButton::clicked, this, &Tsettingsf::OkClick);
    layout->addLayout(buttons.Row);
    // Comes after the last tab and the buttons, so that the captions in braces exist when the form
    // is translated. Texts made later, such as the filters of the file dialogs, pass through
    // TranslateText on their own.
    TranslateForm(this);
    AddHelpKey(this, HelpTopic);
    PageControl1->setCurrentIndex(0);
    // Button1 was created as a child of the numbering page, so its parent leads to the tab. The
    // index is captured by value, which holds as long as no tab is added or removed before it
    // later on.
    const int numbering = PageControl1->indexOf(Button1->parentWidget());
    // The generator is asked when its page is opened and not while the dialog is being built. Each
    // later visit to the page reads it again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this, numbering](int Page) {
        if (Page == numbering)
            ShowGenerator();
    });
}

QWidget *Tsettingsf::CreateOrdersTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    const SettingsValues &values = *FSession.Values;
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    for (const PersonalFlag &flag : OrderFlags) {
        auto *check = new QCheckBox(QString::fromUtf8(flag.Caption), page);
        check->setObjectName(QString::fromLatin1(flag.Control));
        check->setChecked(values.Flag(flag.ID, SettingTable::Personal));
        layout->addRow(check);
    }
    // The radio buttons keep their own names, RadioButton1 to RadioButton6.
    const auto choices = [&](const QString &Name, const QString &Caption, int First, int Setting,
                             const QStringList &Items) {
        QButtonGroup *group =
            RadioGroup(page, Name, Caption, Items, values.Integer(Setting, SettingTable::Personal));
        // RadioGroup has named the buttons after their box, as in "OrderDateGBItem0"; this
        // replaces the names. First is 1 for the dates and 4 for the numbers, so three items each
        // give RadioButton1 to 3 and RadioButton4 to 6.
        for (int i = 0; i < Items.size(); ++i)
            group->button(i)->setObjectName(QStringLiteral("RadioButton%1").arg(First + i));
        return group;
    };
    // The position of an item is the stored value: 0 asks, 1 takes the current date, 2 the date of
    // the order. Reordering the texts would change the meaning of settings already stored.
    OrderDateGroup = choices(QStringLiteral("OrderDateGB"), QStringLiteral("{Дата заказа}"), 1, OrderDate,
                             {QStringLiteral("{запросить}"), QStringLiteral("{текущая}"), QStringLiteral("{заказа}")});
    OrderNumberGroup = choices(QStringLiteral("OrderNumberGB"), QStringLiteral("{№ заказа}"), 4, OrderNumber,
                               {QStringLiteral("{запросить}"), QStringLiteral("{новый}"), QStringLiteral("{заказа}")});
    for (const DocValue &flag : OrderDocFlags) {
        auto *check = new QCheckBox(QString::fromUtf8(flag.Caption), page);
        check->setObjectName(QString::fromLatin1(flag.Control));
        check->setChecked(DocItem(doc, flag)->AsBoolean());
        layout->addRow(check);
    }
    LoadOffersTab = new QComboBox(page);
    LoadOffersTab->setObjectName(QStringLiteral("LoadOffersTab"));
    // The document keeps the index of the entry and not its text, so the order is fixed and a new
    // entry belongs at the end.
    for (const char *text : {"{Текущая}", "{Просчеты}", "{Предложения}", "{Очередь в работу}", "{Заказы}"})
        LoadOffersTab->addItem(QString::fromUtf8(text));
    LoadOffersTab->setCurrentIndex(doc.Root()->NamedItem(QStringLiteral("LoadOffersTab"))->AsInteger());
    layout->addRow(new QLabel(QStringLiteral("{Закладка загрузки заказов}"), page), LoadOffersTab);
    ReportAfterLoad = new QSpinBox(page);
    ReportAfterLoad->setObjectName(QStringLiteral("ReportAfterLoad"));
    // The range has to be set before the value. A QSpinBox starts with 0 to 99, and a stored 150
    // would be cut to 99. A negative stored value shows as 0.
    ReportAfterLoad->setRange(0, std::numeric_limits<int>::max());
    ReportAfterLoad->setValue(
        doc.Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("ReportAfterLoad"))->AsInteger());
    layout->addRow(new QLabel(QStringLiteral("{Выполнить отчет после загрузки заказов}"), page), ReportAfterLoad);
    for (const DocValue &text : OrderDocTexts) {
        auto *edit = new QLineEdit(DocItem(doc, text)->Text(), page);
        edit->setObjectName(QString::fromLatin1(text.Control));
        auto *label = new QLabel(QString::fromUtf8(text.Caption), page);
        // Every edit but the save folder goes straight into the form; that one needs a row of its
        // own to hold the edit and the button.
        if (edit->objectName() != QLatin1String("EditSaveDir")) {
            layout->addRow(label, edit);
            continue;
        }
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto *choose = new QToolButton(page);
        choose->setObjectName(QStringLiteral("SaveDirButton"));
        choose->setText(QStringLiteral("..."));
        connect(choose, &QToolButton::clicked, this, &Tsettingsf::ChooseSaveDir);
        row->addWidget(choose);
        layout->addRow(label, row);
    }
    // The stored password is never shown; an empty field keeps it.
    ReadyPassword = new QLineEdit(page);
    ReadyPassword->setObjectName(QStringLiteral("ReadyPassword"));
    ReadyPassword->setEchoMode(QLineEdit::Password);
    layout->addRow(new QLabel(QStringLiteral("{Пароль}"), page), ReadyPassword);
    return page;
}

QWidget *Tsettingsf::CreateNumberingTab()
{
    const SettingsValues &values = *FSession.Values;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    CheckBox3 = new QCheckBox(QStringLiteral("{Использовать пользовательские настройки для нумерации заказов}"), page);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(values.Flag(UserNumbering, SettingTable::Personal));
    layout->addWidget(CheckBox3);
    // The last flag set wins.
    int chosen = 0;
    // Four separate flags stand for one choice: AutoNumbering[i] belongs to item i + 1. With just
    // 51 set, i is 1 and item 2 is chosen; with none set, chosen stays 0, the item for no
    // numbering. Should several be set, a later one in the array overrides an earlier one.
    for (int i = 0; i < 4; ++i)
        if (values.Flag(AutoNumbering[i], SettingTable::Personal))
            chosen = i + 1;
    GOP1Group = RadioGroup(page, QStringLiteral("GOP1"), QStringLiteral(" {Автонумерация} "),
                           {QStringLiteral("{нет}"), QStringLiteral("{обычная}"), QStringLiteral("{с заданого значения}"),
                            QStringLiteral("{по каждому клиенту}"),
                            QStringLiteral("{по каждому клиенту и ID для обмена}")},
                           chosen);
    // The cast rests on RadioGroup, which makes the group box the parent of the button group. The
    // box is kept so that ApplyNumberingVisibility can hide the choice as a whole.
    GOP1 = static_cast<QGroupBox *>(GOP1Group->parent());
    for (const PersonalFlag &flag : NumberingFlags) {
        auto *check = new QCheckBox(QString::fromUtf8(flag.Caption), page);
        check->setObjectName(QString::fromLatin1(flag.Control));
        check->setChecked(values.Flag(flag.ID, SettingTable::Personal));
        layout->addWidget(check);
        FNumberingChecks.append(check);
    }
    // The text is a placeholder until ShowGenerator replaces it with the current number;
    // Button1Click also offers the text as the starting value of its input.
    Button1 = new QPushButton(QStringLiteral("0"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &Tsettingsf::Button1Click);
    layout->addWidget(Button1, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(CheckBox3, &QCheckBox::toggled, this, &Tsettingsf::ApplyNumberingVisibility);
    // The toggled signal comes with a change and not with the initial state, so the first call is
    // made by hand. It must follow the creation of GOP1, the check boxes and Button1, all of which
    // it touches.
    ApplyNumberingVisibility();
    return page;
}

// The page must already have a layout, since the box is added to it here. Button IDs are the item
// positions from 0, so checkedId is the number that the callers store. The returned group belongs
// to the box, and callers reach the box through its parent.
QButtonGroup *Tsettingsf::RadioGroup(QWidget *Page, const QString &Name, const QString &Caption,
                                     const QStringList &Items, int Chosen)
{
    auto *box = new QGroupBox(Caption, Page);
    box->setObjectName(Name);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < Items.size(); ++i) {
        auto *radio = new QRadioButton(Items.at(i), box);
        radio->setObjectName(Name + QStringLiteral("Item") + QString::number(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // A number outside the list finds no button and leaves the group without a choice. checkedId
    // is then -1, which is why the store methods take the larger of 0 and checkedId.
    if (QAbstractButton *button = group->button(Chosen))
        button->setChecked(true);
    // A form layout gets the box as a row across both columns; any other layout takes it as a
    // plain widget.
    if (auto *form = qobject_cast<QFormLayout *>(Page->layout()))
        form->addRow(box);
    else
        Page->layout()->addWidget(box);
    return group;
}

QWidget *Tsettingsf::CreatePositionsTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    TXMLItem *lcp = doc.Root()->NamedItem(QStringLiteral("LCP"));
    LCPMode = RadioGroup(page, QStringLiteral("LCPMode"), QStringLiteral("{Заполнение параметров новой конструкции}"),
                         {QStringLiteral("{из последней позиции в заказе}"),
                          QStringLiteral("{из первой позиции в заказе}"), QStringLiteral("{не заполнять}")},
                         lcp->NamedItem(QStringLiteral("Mode"))->AsInteger());
    auto *sections = new QGroupBox(QStringLiteral("{Заполнение параметров}"), page);
    auto *grid = new QGridLayout(sections);
    for (int i = 0; i < 10; ++i) {
        // Stored inverted: a ticked section is copied, its item false.
        auto *check = new QCheckBox(QString::fromUtf8(LCPSections[i]), sections);
        // The check box and the document item share one name, "LCP_1" to "LCP_10", so
        // StorePositionsAndInternet can reach both from a single number.
        check->setObjectName(QStringLiteral("LCP_%1").arg(i + 1));
        check->setChecked(!lcp->NamedItem(QStringLiteral("LCP_%1").arg(i + 1))->AsBoolean());
        // Two columns filled row by row: i = 3 lands in row 1, column 1.
        grid->addWidget(check, i / 2, i % 2);
    }
    layout->addWidget(sections);
    for (const DocValue &flag : PositionFlags) {
        auto *check = new QCheckBox(QString::fromUtf8(flag.Caption), page);
        check->setObjectName(QString::fromLatin1(flag.Control));
        check->setChecked(DocItem(doc, flag)->AsBoolean());
        // "DDeleteCurKomplCBX" is created but hidden. Its value is loaded and, since the store
        // loop looks up a widget for each row of PositionFlags, written back unchanged.
        check->setVisible(QLatin1String(flag.Control) != QLatin1String("DDeleteCurKomplCBX"));
        layout->addWidget(check);
    }
    layout->addStretch(1);
    return page;
}

QWidget *Tsettingsf::CreateInternetTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    TXMLItem *connection = doc.Root()->NamedItem(QStringLiteral("InternetConnection"));
    // The stored number is the position of the item: 0 direct, 1 proxy server, 2 proxy server with
    // a login.
    ConnectionType = RadioGroup(page, QStringLiteral("ConnectionType"), QStringLiteral(" {Тип соединения}  "),
                                {QStringLiteral("{прямое}"), QStringLiteral("{Прокси-сервер}"),
                                 QStringLiteral("{Прокси-сервер с авторизацией}")},
                                connection->NamedItem(QStringLiteral("ConnectionType"))->AsInteger());
    auto *form = new QFormLayout;
    AddTextRows(*form, page, doc, InternetTexts);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget *Tsettingsf::CreateMailTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    // Kept as a member because the constructor needs the page again to find and hide its tab.
    MailPage = new QWidget;
    MailPage->setObjectName(QStringLiteral("MailPage"));
    auto *form = new QFormLayout(MailPage);
    MailType = new QComboBox(MailPage);
    MailType->setObjectName(QStringLiteral("MailType"));
    MailType->addItem(QStringLiteral("POP3 TLS"));
    // A negative stored type becomes 0, so the one entry is selected instead of none.
    MailType->setCurrentIndex(
        std::max(0, doc.Root()->NamedItem(QStringLiteral("Mail"))->NamedItem(QStringLiteral("Type"))->AsInteger()));
    form->addRow(MailType);
    AddTextRows(*form, MailPage, doc, MailTexts);
    return MailPage;
}

QWidget *Tsettingsf::CreateInstallationTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    MontPage = new QWidget;
    MontPage->setObjectName(QStringLiteral("MontPage"));
    MontPageControl = new QTabWidget(MontPage);
    StepOverHiddenTabs(MontPageControl);
    MontPageControl->setObjectName(QStringLiteral("MontPageControl"));
    (new QVBoxLayout(MontPage))->addWidget(MontPageControl);
    auto *construction = new QWidget;
    construction->setObjectName(QStringLiteral("MontConstrPage"));
    auto *layout = new QVBoxLayout(construction);
    // Pointers to the member variables let the loop create the three boxes and fill the members in
    // one go. Their order must be that of MontFlags.
    QCheckBox **flags[] = {&CheckBoxMont, &CDistinctWork, &CMontCalcConfig};
    for (int i = 0; i < 3; ++i) {
        *flags[i] = new QCheckBox(QString::fromUtf8(MontFlags[i].Caption), construction);
        (*flags[i])->setObjectName(QString::fromLatin1(MontFlags[i].Control));
        (*flags[i])->setChecked(DocItem(doc, MontFlags[i])->AsBoolean());
        layout->addWidget(*flags[i]);
    }
    MPRG = RadioGroup(construction, QStringLiteral("MPRG"), QStringLiteral(" {Расчет монтажа} "),
                      {QStringLiteral("{процент от стоимости}"), QStringLiteral("{за квадратный метр}"),
                       QStringLiteral("{за погонный метр}"), QStringLiteral("{за штуку}")},
                      doc.Root()->NamedItem(QStringLiteral("UserMont"))->NamedItem(QStringLiteral("MontType"))->AsInteger());
    MontPrices = new QWidget(construction);
    MontPrices->setObjectName(QStringLiteral("MontPrices"));
    auto *prices = new QGridLayout(MontPrices);
    auto *minimum = new QFormLayout;
    // The first eight values are pairs of mounting and dismounting and sit in a grid inside
    // MontPrices: i = 5 gives row 2 with the label in column 2 and the edit in column 3. The
    // ninth, the minimum sum, has the construction page as its parent and so stays visible when
    // MontPrices is hidden.
    for (int i = 0; i < 9; ++i) {
        auto *edit = MontValues[i] = new QLineEdit(FormatFloat(QStringLiteral("0.00"), DocItem(doc, MontNumbers[i])->AsFloat()),
                                                   i < 8 ? MontPrices : construction);
        edit->setObjectName(QString::fromLatin1(MontNumbers[i].Control));
        auto *label = new QLabel(QString::fromUtf8(MontNumbers[i].Caption), edit->parentWidget());
        // ApplyInstallationVisibility finds the label of the minimum sum by this name,
        // "LabelMP13", so the prefix and the control name must both stay as they are.
        label->setObjectName(QStringLiteral("Label") + edit->objectName());
        if (i < 8) {
            prices->addWidget(label, i / 2, (i % 2) * 2);
            prices->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        } else {
            minimum->addRow(label, edit);
        }
    }
    layout->addWidget(MontPrices);
    layout->addLayout(minimum);
    layout->addStretch(1);
    MontPageControl->addTab(construction, QStringLiteral("{Конструкция}"));
    MontPageControl->addTab(CreateKomplMontPage(), QStringLiteral("{Комплектующие}"));
    // CDistinctWork is left out because no other control depends on it.
    for (QCheckBox *box : {CheckBoxMont, CMontCalcConfig})
        connect(box, &QCheckBox::toggled, this, &Tsettingsf::ApplyInstallationVisibility);
    // Sets the initial state, which no signal reports. It needs both inner tabs in place, as it
    // looks up KomplMontPage among them.
    ApplyInstallationVisibility();
    return MontPage;
}

void Tsettingsf::ApplyInstallationVisibility()
{
    // Everything but the switch itself depends on it. Hiding leaves the contents alone, so values
    // entered before the switch went off are there again when it goes back on, and OkClick still
    // reads them.
    const bool own = CheckBoxMont->isChecked();
    CDistinctWork->setVisible(own);
    CMontCalcConfig->setVisible(own);
    static_cast<QWidget *>(MPRG->parent())->setVisible(own);
    MontValues[8]->setVisible(own);
    MontPage->findChild<QLabel *>(QStringLiteral("LabelMP13"))->setVisible(own);
    // The price grid needs two conditions: the user's own settings are on, and the option for
    // setting up mounting during price calculation is off.
    MontPrices->setVisible(own && !CMontCalcConfig->isChecked());
    MontPageControl->setTabVisible(MontPageControl->indexOf(KomplMontPage), own);
}

QWidget *Tsettingsf::CreateKomplMontPage()
{
    KomplMontPage = new QWidget;
    KomplMontPage->setObjectName(QStringLiteral("KomplMontPage"));
    // The grid edits this copy and not the catalogue, so Cancel leaves the catalogue's records and
    // the document as they were. StoreKomplMont carries the copy into the document on OK.
    kompl_mont = MemoryDataSet(this, QStringLiteral("kompl_mont"), KomplMontFields);
    for (const char *name : KomplMontValues)
        kompl_mont->FieldByName(QLatin1String(name))->SetDisplayFormat(QStringLiteral("0.00"));
    // Without an open catalogue the page is still built, with an empty data set behind its grid.
    if (DataSet *kompl = FSession.Accessories; kompl && kompl->Active()) {
        // This acts on the session's own data set: its installation columns become visible there
        // too. A catalogue may lack one of them, hence the test of FindField's result.
        for (const char *name : KomplMontValues)
            if (Field *field = kompl->FindField(QLatin1String(name)))
                field->SetVisible(true);
        // Every accessory of the catalogue, whatever the filter shows.
        TXMLItem *stored =
            FSession.UserConfigDoc->Root()->NamedItem(QStringLiteral("UserMont"))->NamedItem(QStringLiteral("Kompl"));
        SaveFilterState(*kompl, true);
        // The filter state saved above has to come back on both ways out. If reading a record
        // throws, it is restored first and the exception goes on to the caller.
        try {
            for (kompl->First(); !kompl->Eof(); kompl->Next()) {
                const int id = kompl->FieldByName(QStringLiteral("ID"))->AsInteger();
                // Leaves out records whose ID is 0 or below and those with a "NSID" other than 0;
                // they get no row in the grid.
                if (id <= 0 || kompl->FieldByName(QStringLiteral("NSID"))->AsInteger() != 0)
                    continue;
                // Stored values are found by a child named after the accessory's ID, such as "17".
                // A negative index means that nothing is stored for this accessory, and its fields
                // then stay empty.
                const int at = stored->IndexOfName(QString::number(id));
                AppendRecord(*kompl_mont, [&] {
                    // The row must carry the catalogue's ID and not a number of its own, because
                    // StoreKomplMont names the stored child after it.
                    kompl_mont->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
                    kompl_mont->FieldByName(QStringLiteral("NAME"))->SetValue(
                        kompl->FieldByName(QStringLiteral("NAME"))->Value());
                    for (const char *name : KomplMontValues) {
                        // 0 shows as an empty field.
                        const double value = at < 0 ? 0 : stored->SubItems(at)->NamedItem(QLatin1String(name))->AsFloat();
                        if (value != 0)
                            kompl_mont->FieldByName(QLatin1String(name))->SetAsFloat(value);
                    }
                });
            }
        } catch (...) {
            RestoreFilterState(*kompl);
            throw;
        }
        RestoreFilterState(*kompl);
        // Filling leaves the cursor on the last row added; the grid should open at the first.
        kompl_mont->First();
    }
    auto *source = new DataSource(this);
    source->SetDataSet(kompl_mont);
    KomplMontGrid = new DBGrid(KomplMontPage);
    KomplMontGrid->setObjectName(QStringLiteral("KomplMontGrid"));
    KomplMontGrid->SetDataSource(source);
    (new QVBoxLayout(KomplMontPage))->addWidget(KomplMontGrid);
    return KomplMontPage;
}

QWidget *Tsettingsf::CreateUserKomplTab()
{
    UserKomplPage = new QWidget;
    UserKomplPage->setObjectName(QStringLiteral("UserKomplPage"));
    auto *layout = new QVBoxLayout(UserKomplPage);
    user_kompl = MemoryDataSet(this, QStringLiteral("user_kompl"), UserKomplFields, FSession.DiscountGroups);
    // Copies the stored accessories into the dialog's data set. OkClick goes the other way,
    // replacing the contents of "User_Kompl" with the records found here.
    AppendToDataSet(*FSession.UserConfigDoc->Root()->NamedItem(QStringLiteral("User_Kompl")), *user_kompl, true);
    user_kompl->First();
    auto *source = new DataSource(this);
    source->SetDataSet(user_kompl);
    UserKomplGrid = new DBGrid(UserKomplPage);
    UserKomplGrid->setObjectName(QStringLiteral("UserKomplGrid"));
    UserKomplGrid->SetDataSource(source);
    layout->addWidget(UserKomplGrid, 1);
    auto *commands = new QHBoxLayout;
    UserKomplExportA = new QAction(QStringLiteral("Экспорт"), this);
    UserKomplExportA->setObjectName(QStringLiteral("UserKomplExportA"));
    connect(UserKomplExportA, &QAction::triggered, this, &Tsettingsf::UserKomplExportAExecute);
    UserKomplImportA = new QAction(QStringLiteral("Импорт"), this);
    UserKomplImportA->setObjectName(QStringLiteral("UserKomplImportA"));
    connect(UserKomplImportA, &QAction::triggered, this, &Tsettingsf::UserKomplImportAExecute);
    for (QAction *action : {UserKomplExportA, UserKomplImportA}) {
        auto *button = new QToolButton(UserKomplPage);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        // The button takes its text from the action and triggers it, so the slots are connected to
        // the actions alone.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        commands->addWidget(button);
    }
    commands->addStretch(1);
    layout->addLayout(commands);
    return UserKomplPage;
}

void Tsettingsf::UserKomplExportAExecute()
{
    try {
        // A row still being edited is not part of the records yet, so it is posted first to be in
        // the exported sheet. If the post fails, the error is shown and nothing is exported.
        if (user_kompl->State() != DataSetState::Browse)
            user_kompl->Post();
        ExportUserKomplSheet(*user_kompl);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void Tsettingsf::UserKomplImportAExecute()
{
    // An empty name means that the user cancelled.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), TranslateText(QStringLiteral("{Таблицы ODS}")) + QStringLiteral(" (*.ods)"));
    if (!file.isEmpty())
        ImportUserKompl(file);
}

void Tsettingsf::ImportUserKompl(const QString &FileName)
{
    // Two kinds of failure are told apart: a false result means the sheet is not one of the
    // expected form and gets a fixed message, while an exception brings its own text. Imported
    // rows go into the dialog's data set and reach the document on OK.
    try {
        if (!ImportUserKomplSheet(*user_kompl, FileName))
            MessageDlg(QStringLiteral("Файл не является файлом экспорта регионов!"), TMsgDlgType::mtError, mbOK);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void Tsettingsf::ChooseSaveDir()
{
    auto *edit = findChild<QLineEdit *>(QStringLiteral("EditSaveDir"));
    // The dialog starts in the folder now in the edit. Cancelling returns an empty string and
    // keeps the old text, and a chosen folder is stored only on OK.
    const QString folder =
        QFileDialog::getExistingDirectory(this, TranslateText(QStringLiteral("{Выберите каталог}")), edit->text());
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

QWidget *Tsettingsf::CreateDirectoriesTab()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    // Directories count from 1 in the captions, the object names and the document, while the CBU
    // array counts from 0, hence the n - 1.
    for (int n = 1; n <= 9; ++n) {
        const QString caption = FSession.DirectoryCaptions.value(n - 1);
        auto *label = new QLabel(caption.isEmpty() ? QStringLiteral("{Справочник} %1").arg(n) : caption, page);
        label->setObjectName(QStringLiteral("LU%1").arg(n));
        QComboBox *box = CBU[n - 1] = new QComboBox(page);
        box->setObjectName(QStringLiteral("CBU%1").arg(n));
        // The blank first entry carries an invalid QVariant as its key and stands for no choice.
        // It must stay at index 0, because the Delete key and the fallback for an unknown key both
        // select 0.
        box->addItem(QString(), QVariant());
        // The session may have no Directory function, and that function may return null or a
        // closed list. In these cases the box holds the blank entry alone.
        if (DataSet *list = FSession.Directory ? FSession.Directory(n) : nullptr; list && list->Active())
            for (list->First(); !list->Eof(); list->Next())
                box->addItem(list->FieldByName(QStringLiteral("NAME"))->AsString(),
                             list->FieldByName(QStringLiteral("ID"))->Value());
        TXMLItem *value = doc.Root()->NamedItem(QStringLiteral("UList"))->NamedItem(QString::number(n))->NamedItem(
            QStringLiteral("DefValue"));
        // The stored default is a record's ID and not a position, so it is searched among the
        // keys. A record that no longer exists gives -1, which becomes 0, the blank entry.
        if (!value->Text().isEmpty())
            box->setCurrentIndex(std::max(0, box->findData(value->AsInteger())));
        // Lets eventFilter see the Delete key before the box handles it.
        box->installEventFilter(this);
        layout->addRow(label, box);
    }
    return page;
}

void Tsettingsf::StorePositionsAndInternet()
{
    TECXMLParser &doc = *FSession.UserConfigDoc;
    for (const DocValue &flag : PositionFlags)
        DocItem(doc, flag)->SetAsBoolean(findChild<QCheckBox *>(QString::fromLatin1(flag.Control))->isChecked());
    TXMLItem *lcp = doc.Root()->NamedItem(QStringLiteral("LCP"));
    // Without a chosen button checkedId is -1, and 0 is stored instead. The connection type below
    // is treated the same way.
    lcp->NamedItem(QStringLiteral("Mode"))->SetAsInteger(std::max(0, LCPMode->checkedId()));
    // Inverts the value once more, matching CreatePositionsTab: a ticked box is stored as false,
    // an unticked one as true. Changing one side alone would flip the settings at each OK.
    for (int i = 1; i <= 10; ++i)
        lcp->NamedItem(QStringLiteral("LCP_%1").arg(i))
            ->SetAsBoolean(!findChild<QCheckBox *>(QStringLiteral("LCP_%1").arg(i))->isChecked());
    doc.Root()
        ->NamedItem(QStringLiteral("InternetConnection"))
        ->NamedItem(QStringLiteral("ConnectionType"))
        ->SetAsInteger(std::max(0, ConnectionType->checkedId()));
    for (const DocValue &text : InternetTexts)
        DocItem(doc, text)->SetText(findChild<QLineEdit *>(QString::fromLatin1(text.Control))->text());
    doc.Root()->NamedItem(QStringLiteral("Mail"))->NamedItem(QStringLiteral("Type"))->SetAsInteger(
        std::max(0, MailType->currentIndex()));
    for (const DocValue &text : MailTexts)
        DocItem(doc, text)->SetText(findChild<QLineEdit *>(QString::fromLatin1(text.Control))->text());
    // A box without a key leaves its stored default.
    for (int n = 1; n <= 9; ++n)
        if (const QVariant key = CBU[n - 1]->currentData(); key.isValid())
            doc.Root()
                ->NamedItem(QStringLiteral("UList"))
                ->NamedItem(QString::number(n))
                ->NamedItem(QStringLiteral("DefValue"))
                ->SetAsInteger(key.toInt());
}

void Tsettingsf::ShowLogo()
{
    // Only the displayed copy is scaled; Logo keeps its full size and is what OkClick saves. The
    // sides keep their ratio, so a picture of 800 x 100 shows as 400 x 50, and a small one is
    // enlarged. A null logo gives an empty pixmap, which clears the label.
    ImageLogo->setPixmap(Logo.isNull() ? QPixmap()
                                       : QPixmap::fromImage(Logo.scaled(ImageLogo->size(), Qt::KeepAspectRatio)));
}

void Tsettingsf::LoadLogoFile(const QString &FileName)
{
    constexpr qint64 LargeLogo = 1048576;
    // The limit of 1048576 bytes is 1 MiB, and a file of exactly that size passes without a
    // message. The message is just a warning: loading goes on after it.
    if (FileSizeOf(FileName) > LargeLogo)
        MessageDlg(QStringLiteral("Внимание! Размер логотипа очень большой! Предложение будет открываться очень медленно!"),
                   TMsgDlgType::mtWarning, mbOK);
    // A picture that cannot be shown (a metafile without the office to draw
    // it) says why and leaves the logo as it was.
    try {
        // The assignment happens after LoadPictureFile has returned, so an exception leaves the
        // old picture in place.
        Logo = LoadPictureFile(FileName);
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    ShowLogo();
}

void Tsettingsf::ClearLogo()
{
    if (MessageDlg(QStringLiteral("{Очистить логотип?}"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    // Clears the picture in memory. The document keeps the stored logo until OkClick writes the
    // empty text.
    Logo = QImage();
    ShowLogo();
}

bool Tsettingsf::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key clears a directory box.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        if (auto *box = qobject_cast<QComboBox *>(watched); box && box->objectName().startsWith(QLatin1String("CBU"))) {
            // Index 0 is the blank entry that CreateDirectoriesTab adds first. Returning true
            // keeps the box from handling the key as well.
            box->setCurrentIndex(0);
            return true;
        }
    if (watched == ImageLogo && event->type() == QEvent::MouseButtonDblClick) {
        // A double click with the right button clears the logo; with any other button it opens the
        // file dialog.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            ClearLogo();
        } else {
            // Preselects a filter, and for that the text must equal one of the entries in the
            // filter list below, character for character.
            QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg)");
            const QString file = QFileDialog::getOpenFileName(
                this, QString(), QString(),
                TranslateText(QStringLiteral("{Все изображения}")) +
                    QStringLiteral(" (*.pcx *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png);;JPEG (*.jpg *.jpeg);;") +
                    TranslateText(QStringLiteral("{Точечные рисунки}")) + QStringLiteral(" (*.bmp);;") +
                    TranslateText(QStringLiteral("{Значки}")) + QStringLiteral(" (*.ico);;PNG (*.png)"),
                &jpeg);
            if (!file.isEmpty())
                LoadLogoFile(file);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tsettingsf::ShowGenerator()
{
    // A session without this function leaves the button's text as it is.
    if (FSession.GeneratorValue)
        Button1->setText(QString::number(FSession.GeneratorValue()));
}

void Tsettingsf::Button1Click()
{
    if (MessageDlg(QStringLiteral("{Установить новое значение нумератора заказов?}"), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    QString text = Button1->text();
    if (!InputQuery(QStringLiteral("{Ввод значения}"), QStringLiteral("{Введите значение}"), text))
        return;
    bool ok = false;
    // Spaces around the number are ignored, so " 150 " gives 150. An empty text, letters or a
    // number beyond 64 bits clear ok, and the generator is left alone.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        ShowError(EConvertError(QStringLiteral("'%s' is not a valid integer value"), {text}));
        return;
    }
    // Takes effect at once and not on OK, so cancelling the dialog does not undo it; the question
    // at the start asks for that reason. The button is then filled from the generator again
    // instead of from the typed text.
    FSession.SetGenerator(value);
    ShowGenerator();
}

void Tsettingsf::ApplyNumberingVisibility()
{
    // Affects visibility only. StoreOrdersAndNumbering saves the numbering values whether they are
    // shown or not.
    const bool own = CheckBox3->isChecked();
    GOP1->setVisible(own);
    for (QCheckBox *check : FNumberingChecks)
        check->setVisible(own);
    Button1->setVisible(own);
}

void Tsettingsf::StoreOrdersAndNumbering()
{
    SettingsValues &values = *FSession.Values;
    TECXMLParser &doc = *FSession.UserConfigDoc;
    // Changes the value in memory. The change reaches StoreSetting through the store function
    // below, so each flag set here needs both calls.
    const auto flag = [&](int ID, bool Value) { values.Value<bool>(SettingTable::Personal, ID) = Value; };
    // StoreSetting takes an index that depends on the type as well as the ID, so the two int
    // settings must be asked for as int and the rest as bool.
    const auto store = [&](int ID) {
        FSession.StoreSetting(ID == OrderDate || ID == OrderNumber
                                  ? SettingsValues::IndexOf<int>(SettingTable::Personal, ID)
                                  : SettingsValues::IndexOf<bool>(SettingTable::Personal, ID));
    };
    for (const DocValue &item : OrderDocFlags)
        DocItem(doc, item)->SetAsBoolean(findChild<QCheckBox *>(QString::fromLatin1(item.Control))->isChecked());
    doc.Root()->NamedItem(QStringLiteral("LoadOffersTab"))->SetAsInteger(LoadOffersTab->currentIndex());
    doc.Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("ReportAfterLoad"))->SetAsInteger(
        ReportAfterLoad->value());
    for (const DocValue &item : OrderDocTexts)
        DocItem(doc, item)->SetText(findChild<QLineEdit *>(QString::fromLatin1(item.Control))->text());
    if (!ReadyPassword->text().isEmpty())
        doc.Root()->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("Password"))->SetText(ReadyPassword->text());

    // The chosen button's number is the setting; -1, for no choice, is stored as 0.
    values.Value<int>(SettingTable::Personal, OrderDate) = std::max(0, OrderDateGroup->checkedId());
    values.Value<int>(SettingTable::Personal, OrderNumber) = std::max(0, OrderNumberGroup->checkedId());
    for (const PersonalFlag &item : OrderFlags)
        flag(item.ID, findChild<QCheckBox *>(QString::fromLatin1(item.Control))->isChecked());
    // EditOthersOrders gets its new value in OkClick, which must therefore assign it before
    // calling this method.
    for (int id : {OrderDate, OrderNumber, EditOthersOrders, NoClientOnLoad})
        store(id);

    flag(UserNumbering, CheckBox3->isChecked());
    for (const PersonalFlag &item : NumberingFlags)
        flag(item.ID, findChild<QCheckBox *>(QString::fromLatin1(item.Control))->isChecked());
    // Spreads the one choice over four flags: item 3 sets AutoNumbering[2], which is 1015, and
    // clears the others, while item 0 clears all four. CreateNumberingTab reads them back the same
    // way.
    for (int i = 0; i < 4; ++i)
        flag(AutoNumbering[i], GOP1Group->checkedId() == i + 1);
    // Lists the IDs of NumberingFlags and AutoNumbering, the switch UserNumbering and the two
    // OrderFlags not stored above. An ID missing from both lists would change in memory without
    // being passed to StoreSetting.
    for (int id : {13, 51, 52, 53, 1014, 1015, 1016, 102200, 102201, 102700, 102701})
        store(id);
}

QLineEdit *Tsettingsf::NumberEdit(QWidget *parent, const QString &Name, double Value)
{
    // FloatText turns the number into text here, and OkClick goes back through ReformatNumberText
    // and TextFloat.
    auto *edit = new QLineEdit(FloatText(Value), parent);
    edit->setObjectName(Name);
    edit->setMinimumWidth(80);
    return edit;
}

// Runs in two phases. The first reads the number fields and posts the grids, and returns with the
// faulty place in view if something is wrong; the second writes to the parameters, the settings
// and the document. Keeping the order means that a rejected entry leaves the session's values
// untouched.
void Tsettingsf::OkClick()
{
    // Every number first: a bad one is shown and nothing is applied.
    QHash<QLineEdit *, double> numbers;
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        for (QLineEdit *edit : {R[n], I[n], S[n], R1[n], I1[n]}) {
            try {
                // The parsed number is kept under its edit, so the second phase does not parse
                // again. A text without a number counts as 0.
                numbers.insert(edit, TextFloat(ReformatNumberText(edit->text(), PercentMask, true)).value_or(0));
            } catch (const Exception &) {
                // The edits are spread over two tabs, so the one to show is found by asking each
                // page whether it contains the edit. The focus can be set usefully only after that
                // page is in front.
                for (int page = 0; page < PageControl1->count(); ++page)
                    if (PageControl1->widget(page)->isAncestorOf(edit))
                        PageControl1->setCurrentIndex(page);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
    }
    for (QLineEdit *edit : MontValues) {
        try {
            const QString text = ReformatNumberText(edit->text(), InstallationMask, true);
            numbers.insert(edit, TextFloat(text).value_or(0));
        } catch (const Exception &) {
            PageControl1->setCurrentWidget(MontPage);
            // The nine installation edits are all on the inner page 0, so both levels of tabs have
            // to be switched before the focus moves.
            MontPageControl->setCurrentIndex(0);
            edit->setFocus();
            return;
        }
    }
    // Ends the check phase. The grids must be posted by now, since StoreKomplMont and the saving
    // of "User_Kompl" below read their records.
    if (!PostGrids())
        return;
    MainParams &params = *FSession.Params;
    TECXMLParser &doc = *FSession.UserConfigDoc;
    // Installation: all of "UserMont" where users may set it, else only
    // its switch, which goes off.
    if (FSession.Values->Flag(UserInstallationAllowed)) {
        const QCheckBox *flags[] = {CheckBoxMont, CDistinctWork, CMontCalcConfig};
        for (int i = 0; i < 3; ++i)
            DocItem(doc, MontFlags[i])->SetAsBoolean(flags[i]->isChecked());
        doc.Root()->NamedItem(QStringLiteral("UserMont"))->NamedItem(QStringLiteral("MontType"))->SetAsInteger(
            std::max(0, MPRG->checkedId()));
        for (int i = 0; i < 9; ++i)
            DocItem(doc, MontNumbers[i])->SetAsFloat(numbers.value(MontValues[i]));
        StoreKomplMont();
    } else {
        // Row 0 is the switch "Enable". The other installation values stay in the document as they
        // were.
        DocItem(doc, MontFlags[0])->SetAsBoolean(false);
    }
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        // Markups and defaults are never negative; a discount may be.
        params.GR[std::size_t(n)] = numbers.value(R[n]);
        // A markup of -5 is stored as 0, and so are negative numbers in the fields below; GR alone
        // takes the number as entered.
        params.GI[std::size_t(n)] = std::max(numbers.value(I[n]), 0.0);
        Item(doc, QStringLiteral("GS"), Numbered("gs", n))->SetAsFloat(std::max(numbers.value(S[n]), 0.0));
        Item(doc, QStringLiteral("GPrice"), Numbered("R", n))->SetAsFloat(std::max(numbers.value(R1[n]), 0.0));
        Item(doc, QStringLiteral("GPrice"), Numbered("I", n))->SetAsFloat(std::max(numbers.value(I1[n]), 0.0));
    }
    // The text now lives in "RekV". If owntel were kept, a user who empties the field would see
    // the old text again at the next opening, because the constructor falls back on it when "RekV"
    // is empty.
    params.owntel.clear();
    doc.Root()->NamedItem(QStringLiteral("RekV"))->SetText(Memo2->toPlainText());
    SettingsValues &values = *FSession.Values;
    // Set in memory here and passed to StoreSetting by StoreOrdersAndNumbering, which is called
    // further down.
    values.Value<bool>(SettingTable::Personal, EditOthersOrders) = CheckBox1->isChecked();
    values.Value<QString>(SettingTable::Personal, DealerPrefix) = EditNO->text();
    doc.Root()->NamedItem(QStringLiteral("ClientID"))->SetText(EditID->text());
    QString logo;
    // The picture is written as a bitmap stream in hex, the form the constructor reads. Without a
    // picture the text stays empty, which removes the stored logo.
    if (!Logo.isNull()) {
        QByteArray bytes;
        BitmapToStream(Logo, bytes);
        logo = StreamToHex(bytes);
    }
    doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->SetText(logo);
    // Stored directly because the helper in StoreOrdersAndNumbering handles int and bool settings,
    // and this one is a text.
    FSession.StoreSetting(SettingsValues::IndexOf<QString>(SettingTable::Personal, DealerPrefix));
    StoreOrdersAndNumbering();
    StorePositionsAndInternet();
    TXMLItem *own = doc.Root()->NamedItem(QStringLiteral("User_Kompl"));
    // The old entries go first, so that accessories deleted in the grid do not survive in the
    // document.
    own->Clear();
    LoadFromDataSet(*own, *user_kompl);
    // Must follow the last change to the document, and the hooks come after it so that they run
    // with the new settings already saved. The accessories are reopened before the caches are
    // rebuilt; an empty hook is skipped.
    FSession.SaveDocuments();
    for (const auto &hook : {FSession.ReopenAccessories, FSession.RebuildCaches})
        if (hook)
            hook();
    accept();
}

bool Tsettingsf::PostGrids()
{
    const std::pair<DataSet *, QWidget *> grids[] = {{kompl_mont, KomplMontPage}, {user_kompl, UserKomplPage}};
    for (const auto &[data, page] : grids) {
        // In Browse state no record is being edited, so there is nothing to post.
        if (data->State() == DataSetState::Browse)
            continue;
        try {
            data->Post();
        } catch (const Exception &error) {
            ShowError(error);
            // The accessories grid lies on an inner tab of the installation page, so two tab
            // controls must be switched; the other grid's page is a tab of the dialog itself.
            if (page == KomplMontPage) {
                PageControl1->setCurrentWidget(MontPage);
                MontPageControl->setCurrentWidget(KomplMontPage);
            } else {
                PageControl1->setCurrentWidget(page);
            }
            // Makes OkClick stop before it applies anything. If the first grid has been posted
            // already, that changed just the dialog's own data set.
            return false;
        }
    }
    return true;
}

// "UserMont" / "Kompl" anew: a child per accessory, named after its ID.
void Tsettingsf::StoreKomplMont()
{
    TXMLItem *stored =
        FSession.UserConfigDoc->Root()->NamedItem(QStringLiteral("UserMont"))->NamedItem(QStringLiteral("Kompl"));
    // Starts from an empty node, since the data set holds the complete new list and leftovers
    // would stay as extra children.
    stored->Clear();
    LoadFromDataSet(*stored, *kompl_mont);
    // The name is the key by which CreateKomplMontPage finds the values again: the record with ID
    // 17 becomes the child "17". The loop must follow LoadFromDataSet, which creates the children.
    for (int i = 0; i < stored->SubItemCount(); ++i)
        stored->SubItems(i)->SetName(stored->SubItems(i)->NamedItem(QStringLiteral("ID"))->Text());
}

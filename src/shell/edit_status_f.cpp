/*
 * Lets the user edit one status row. Plain columns are bound to the row through FSource, while the
 * two passwords and the rules document in ADATA are copied by hand: the constructor loads them
 * into the controls, and OkClick copies them back before it asks for the row to be stored.
 * FDocument lives as long as the dialog, so OkClick changes the same document the constructor
 * filled. If the row is refused, the dialog stays open and FRefused is set, which tells reject to
 * drop the pending change.
 */
#include "shell/edit_status_f.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/ui/data_source.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/db_controls.h"
#include "shell/named_label.h"
#include "shell/rights_editor_support.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Name is the document item or the database field a check box stands for, so changing it changes
// where the value is stored; Caption is only shown.
struct Item {
    const char *Name;
    const char *Caption;
};

// Controls "P" + item name, page by page.
const Item OrderFlags[] = {{"OffersBlockAll", "Запрет любых изменений"},
                           {"OffersBlockAllConstructions", "Запрет любых изменений в позициях"},
                           {"OffersBlockDelete", "Запрет удаления заказов"},
                           {"OffersBlockOpt", "Запрет оптимизации раскроя"}};
const Item BatchFlags[] = {{"PartsBlockAll", "Запрет любых изменений"},
                           {"PartsBlockOffers", "Запрет изменения состава партии"},
                           {"PartsBlockOpt", "Запрет оптимизации раскроя"}};

QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives the object name of a rule's check box, for example "OffersBlockAll" becomes
// "POffersBlockAll". Creation, loading and storing all build the name here, and findChild results
// are used without a null check, so the three must keep agreeing.
QString Control(const Item &item)
{
    return QLatin1Char('P') + Utf8(item.Name);
}

} // namespace

// The order of work matters: the controls are built first, then translated, and only then filled
// from the row, because the loading loops look the check boxes up by name. The fields PSW, ToPSW
// and ADATA must exist in Status, since their pointers are dereferenced at once.
TEditStatusF::TEditStatusF(DataSet &Status, DataSet *Colors, QWidget *parent)
    : QDialog(parent)
    , FStatus(Status)
    , FSource(new DataSource(this))
    , FColors(new DataSource(this))
    , FDocument(std::make_unique<TECXMLParser>())
{
    setObjectName(QStringLiteral("EditStatusF"));
    setWindowTitle(QStringLiteral("{Редактор статуса}"));
    FSource->SetDataSet(&FStatus);
    // Colors may be null; the lookup below then has a list source without a data set.
    FColors->SetDataSet(Colors);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QFormLayout;
    for (const char *field : {"ID", "NAME"}) {
        auto *edit = new DBEdit(this);
        edit->setObjectName(Utf8(field));
        edit->SetDataSource(FSource);
        edit->SetDataField(Utf8(field));
        top->addRow(Utf8(field), edit);
    }
    MaskEdit1N = PasswordEdit(this, QStringLiteral("MaskEdit1N"));
    MaskEdit2N = PasswordEdit(this, QStringLiteral("MaskEdit2N"));
    top->addRow(NamedLabel(this, QStringLiteral("LabelPSW"), QStringLiteral("{Пароль для смены статуса}")), MaskEdit1N);
    top->addRow(NamedLabel(this, QStringLiteral("LabelToPSW"), QStringLiteral("{Пароль для установки статуса}")),
                MaskEdit2N);
    auto *flags = new QHBoxLayout;
    // These names serve both as object name and as field name. Unlike the check boxes on the pages
    // below, these are bound to columns of the row and take no part in the copying to and from the
    // document.
    for (const Item &flag : {Item{"O", "Доступен для заказов"}, Item{"P", "Доступен для партий"},
                             Item{"HID", "Не показывать в дил. вер."}}) {
        auto *check = new DBCheckBox(this);
        check->setObjectName(Utf8(flag.Name));
        check->setText(Utf8(flag.Caption));
        check->SetDataSource(FSource);
        check->SetDataField(Utf8(flag.Name));
        flags->addWidget(check);
    }
    top->addRow(flags);
    // The combo box shows NAME from the colour list but keeps the matching ID in the row's
    // Colors_ID field.
    auto *color = new DBLookupComboBox(this);
    color->setObjectName(QStringLiteral("Colors_ID"));
    color->SetListSource(FColors);
    color->SetKeyField(QStringLiteral("ID"));
    color->SetListField(QStringLiteral("NAME"));
    color->SetDataSource(FSource);
    color->SetDataField(QStringLiteral("Colors_ID"));
    top->addRow(NamedLabel(this, QStringLiteral("LabelColor"), QStringLiteral("{Цвет по умолчанию}")), color);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent because addTab hands the page to the tab widget. findChild searches
    // recursively, so the check boxes on it are still found from the dialog.
    auto *orders = new QWidget;
    auto *ordersLayout = new QFormLayout(orders);
    for (const Item &flag : OrderFlags)
        ordersLayout->addRow(NamedCheck(orders, Control(flag), Utf8(flag.Caption)));
    POffersBlockFields = new QPlainTextEdit(orders);
    POffersBlockFields->setObjectName(QStringLiteral("POffersBlockFields"));
    POffersAllowFields = new QPlainTextEdit(orders);
    POffersAllowFields->setObjectName(QStringLiteral("POffersAllowFields"));
    ordersLayout->addRow(NamedLabel(orders, QStringLiteral("LabelBlockFields"), QStringLiteral("{Блокировать изменение полей}")),
                         POffersBlockFields);
    ordersLayout->addRow(NamedLabel(orders, QStringLiteral("LabelAllowFields"), QStringLiteral("{Разрешить изменение полей}")),
                         POffersAllowFields);
    PageControl1->addTab(orders, QStringLiteral("{Заказы}"));
    auto *batches = new QWidget;
    auto *batchesLayout = new QVBoxLayout(batches);
    for (const Item &flag : BatchFlags)
        batchesLayout->addWidget(NamedCheck(batches, Control(flag), Utf8(flag.Caption)));
    batchesLayout->addStretch(1);
    PageControl1->addTab(batches, QStringLiteral("{Партии}"));
    layout->addWidget(PageControl1, 1);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    // OK stores before it closes.
    disconnect(buttons.OK, &QPushButton::clicked, this, &QDialog::accept);
    // With accept disconnected, OkClick alone decides whether OK closes the dialog.
    connect(buttons.OK, &QPushButton::clicked, this, &TEditStatusF::OkClick);
    layout->addLayout(buttons.Row);
    resize(520, 480);

    TranslateForm(this);
    PageControl1->setCurrentIndex(0);
    // The same pairing of edit and field is used in OkClick, so swapping one here without the
    // other would store a password in the wrong field.
    ShowStoredPassword(MaskEdit1N, *FStatus.FieldByName(QStringLiteral("PSW")));
    ShowStoredPassword(MaskEdit2N, *FStatus.FieldByName(QStringLiteral("ToPSW")));
    // A row whose ADATA is null, such as a new one, skips the load, and the controls are then
    // filled from the newly made document.
    const Field &adata = *FStatus.FieldByName(QStringLiteral("ADATA"));
    if (!adata.IsNull())
        LoadFromBlob(*FDocument, adata, 0, 0, 0);
    // Taken after the load, so the values come from the filled document. The items are used
    // without a null check: the code relies on NamedItem returning an item for names the document
    // does not hold yet.
    TXMLItem *root = FDocument->Root();
    for (const auto &flag : OrderFlags)
        findChild<QCheckBox *>(Control(flag))->setChecked(root->NamedItem(Utf8(flag.Name))->AsBoolean());
    for (const auto &flag : BatchFlags)
        findChild<QCheckBox *>(Control(flag))->setChecked(root->NamedItem(Utf8(flag.Name))->AsBoolean());
    POffersBlockFields->setPlainText(root->NamedItem(QStringLiteral("OffersBlockFields"))->Text());
    POffersAllowFields->setPlainText(root->NamedItem(QStringLiteral("OffersAllowFields"))->Text());
}

// Defined here, where TECXMLParser is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TEditStatusF::~TEditStatusF() = default;

// Escape and the window's close button end here too. A row that was never refused is not touched,
// so its edit state is left for the caller.
void TEditStatusF::reject()
{
    if (FRefused)
        DropEditedRow(FStatus);
    QDialog::reject();
}

// Copies what the constructor loaded back in the other direction. It can run several times on one
// row, as a refusal leaves the dialog open for another try.
void TEditStatusF::OkClick()
{
    StoreChangedPassword(MaskEdit1N, *FStatus.FieldByName(QStringLiteral("PSW")));
    StoreChangedPassword(MaskEdit2N, *FStatus.FieldByName(QStringLiteral("ToPSW")));
    TXMLItem *root = FDocument->Root();
    for (const auto &flag : OrderFlags)
        root->NamedItem(Utf8(flag.Name))->SetAsBoolean(findChild<QCheckBox *>(Control(flag))->isChecked());
    for (const auto &flag : BatchFlags)
        root->NamedItem(Utf8(flag.Name))->SetAsBoolean(findChild<QCheckBox *>(Control(flag))->isChecked());
    root->NamedItem(QStringLiteral("OffersBlockFields"))->SetText(POffersBlockFields->toPlainText());
    root->NamedItem(QStringLiteral("OffersAllowFields"))->SetText(POffersAllowFields->toPlainText());
    // Must follow the last change to the document and come before StoreEditedRow, or the row would
    // be stored with the old rules.
    SaveToBlob(*FDocument, *FStatus.FieldByName(QStringLiteral("ADATA")), 0, 0, 0);
    // A refused row keeps the editor open.
    if (StoreEditedRow(FStatus))
        accept();
    else
        FRefused = true;
}

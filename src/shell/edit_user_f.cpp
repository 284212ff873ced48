/*
 * Lets the user edit one user row: bound controls write columns through FSource, while the
 * password and the rights document in ADATA are copied by hand. The constructor loads the document
 * into the controls and OkClick writes it back, after checking the numbers. The order tabs share a
 * single panel of controls, PanelTab, which moves from page to page; FTab says whose values it
 * holds, so PageControl2Changing must save them before FTab changes and PageControl2Change loads
 * the next ones. A refused row sets FRefused, and reject then drops the change.
 */
#include "shell/edit_user_f.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "shell/float_text.h"
#include "shell/named_label.h"
#include "shell/rights_editor_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <span>

namespace {

// Name is an item name in the rights document and also the base of a control's object name;
// Caption is only shown.
struct Item {
    const char *Name;
    const char *Caption;
};

// The order tabs: page name = the tab's item under "Tabs".
const Item OrderTabs[] = {{"T0", "Заказы"}, {"T1", "Просчеты"}, {"T2", "Очередь в работу"}, {"T3", "Предложения"}};

// The per-tab check boxes: control "T" + item name.
const Item TabFlags[] = {{"BlockAll", "Запрет любых изменений"},
                         {"BlockMoveOffersTo", "Запрет переносить заказы на вкладку"},
                         {"BlockNew", "Запрет создания новых заказов"},
                         {"ViewSelf", "Просмотр только своих заказов"},
                         {"ViewSelfGroup", "Просмотр только заказов своей группы"},
                         {"BlockDel", "Запрет удаления заказов"},
                         {"AllowParts", "Работа с партиями заказов"},
                         {"BlockDelAnother", "Запрет удаления чужих заказов"},
                         {"BlockEditAnother", "Запрет редактирования чужих заказов"}};

// Root flags of the document (ListBlockAll is "List"/"BlockAll"): the
// first three on the top panel, the others on their own page.
const Item RootFlags[] = {{"BlockPrices", "Скрыть цены и скидки"},
                          {"BlockCreator", "Скрыть создателя заказа"},
                          {"BlockManager", "Скрыть менеджера"},
                          {"ListBlockAll", "Запрет редактирования справочников"},
                          {"BlockCurr", "Запрет изменения курсов валют"},
                          {"BlockRedicts", "Запрет изменения скидок"},
                          {"BlockParts", "Запрет изменения партий"},
                          {"AllowRegions", "Просмотр регионов"}};
// Splits RootFlags by position: entries 0 to 2 go to the top panel and 3 to 7 to the page of
// additional rights. Inserting a flag near the front moves another one to the other place.
constexpr int TopFlagCount = 3;

// Finds the document item behind a root flag, for loading and storing alike. "BlockCurr" is looked
// up directly under the root, while "ListBlockAll" leads to "BlockAll" inside "List", so that
// flag's control name differs from its item name.
TXMLItem *FlagItem(TECXMLParser &Document, const QString &Name)
{
    TXMLItem *root = Document.Root();
    return Name == QLatin1String("ListBlockAll") ? root->NamedItem(QStringLiteral("List"))->NamedItem(QStringLiteral("BlockAll"))
                                                : root->NamedItem(Name);
}

// "Inc"/"I"n, "FR"/"R"n, "MR"/"R"n.
struct NumberedGroup {
    // Start of the edits' object names, to which a number from 1 to 9 is added: "FR" gives "FR1"
    // to "FR9". The constructor also compares this pointer to tell the groups apart.
    const char *Control;
    // Start of the object names of the matching labels, numbered the same way.
    const char *Label;
    const char *Folder;
    const char *Prefix;
    const char *Page;
};
// The order is significant: the constructor treats entry 0 as the page with the region and fills
// the member arrays for entries 0, 1 and 2 in turn.
const NumberedGroup Groups[] = {{"I", "IL", "Inc", "I", "Наценки"},
                                {"FR", "FRL", "FR", "R", "Фиксированные скидки"},
                                {"MR", "MRL", "MR", "R", "Максимальные скидки"}};

// Uses one string as object name and field name, so the edit can be found under the name of the
// column it changes.
DBEdit *BoundEdit(QWidget *parent, DataSource *source, const QString &field)
{
    auto *edit = new DBEdit(parent);
    edit->setObjectName(field);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Builds the controls, translates them, then loads the row and its document. Regions may be null.
// PASSWRD and ADATA must exist in Users, because their field pointers are dereferenced without a
// check.
TEditUserF::TEditUserF(DataSet &Users, DataSet *Regions, const QStringList &GroupCaptions, QWidget *parent)
    : QDialog(parent)
    , FUsers(Users)
    , FSource(new DataSource(this))
    , FDocument(std::make_unique<TECXMLParser>())
{
    setObjectName(QStringLiteral("EditUserF"));
    setWindowTitle(QStringLiteral("Редактор пользователя"));
    FSource->SetDataSet(&FUsers);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    MaskEdit1N = PasswordEdit(this, QStringLiteral("MaskEdit1N"));
    Group_ID = BoundEdit(this, FSource, QStringLiteral("Group_ID"));
    // Shows the group but does not let the user type into it here.
    Group_ID->setEnabled(false);
    top->addWidget(NamedLabel(this, QStringLiteral("LabelID"), QStringLiteral("ID")), 0, 0);
    top->addWidget(BoundEdit(this, FSource, QStringLiteral("ID")), 0, 1);
    top->addWidget(NamedLabel(this, QStringLiteral("LabelNAME"), QStringLiteral("Имя")), 0, 2);
    top->addWidget(BoundEdit(this, FSource, QStringLiteral("NAME")), 0, 3);
    top->addWidget(NamedLabel(this, QStringLiteral("LabelPassword"), QStringLiteral("Пароль")), 1, 0);
    top->addWidget(MaskEdit1N, 1, 1);
    top->addWidget(NamedLabel(this, QStringLiteral("LabelGroup"), QStringLiteral("Группа")), 1, 2);
    top->addWidget(Group_ID, 1, 3);
    top->addWidget(NamedLabel(this, QStringLiteral("LabelGroups"), QStringLiteral("Группы")), 2, 2);
    top->addWidget(BoundEdit(this, FSource, QStringLiteral("Group_IDS")), 2, 3);
    auto *topFlags = new QHBoxLayout;
    for (int i = 0; i < TopFlagCount; ++i)
        topFlags->addWidget(NamedCheck(this, Utf8(RootFlags[i].Name), Utf8(RootFlags[i].Caption)));
    top->addLayout(topFlags, 3, 0, 1, 4);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // Pages are added in the order of OrderTabs, so a page index is also an index into that table;
    // TabItem depends on this.
    for (const Item &tab : OrderTabs) {
        auto *page = new QWidget;
        page->setObjectName(Utf8(tab.Name));
        // The page starts empty; this layout is what PageControl2Change puts PanelTab into.
        page->setLayout(new QVBoxLayout);
        PageControl2->addTab(page, Utf8(tab.Caption));
    }
    // Made without a parent, since PageControl2Change below gives it to the first page before the
    // constructor ends.
    PanelTab = new QWidget;
    PanelTab->setObjectName(QStringLiteral("PanelTab"));
    auto *panel = new QGridLayout(PanelTab);
    panel->addWidget(NamedLabel(PanelTab, QStringLiteral("LabelOffersFilter"), QStringLiteral("Условие отбора заказов")), 0, 0, 1, 2);
    TOffersFilter = new QPlainTextEdit(PanelTab);
    TOffersFilter->setObjectName(QStringLiteral("TOffersFilter"));
    TOffersFilter->setMaximumHeight(60);
    panel->addWidget(TOffersFilter, 1, 0, 1, 2);
    int n = 0;
    for (const Item &flag : TabFlags) {
        // Fills two columns from row 2 down, below the filter's label and edit: flag 5 lands in
        // row 4, column 1, and the ninth flag (n = 8) in row 6, column 0. The "T" prefix keeps
        // these names apart from the root flags.
        panel->addWidget(NamedCheck(PanelTab, QLatin1Char('T') + Utf8(flag.Name), Utf8(flag.Caption)), 2 + n / 2, n % 2);
        ++n;
    }
    PageControl1->addTab(PageControl2, QStringLiteral("Вкладки заказов"));

    auto *texts = new QWidget;
    auto *textsLayout = new QFormLayout(texts);
    for (const char *field : {"D1", "D2", "D3"}) {
        auto *memo = new DBMemo(texts);
        memo->setObjectName(Utf8(field));
        memo->SetDataSource(FSource);
        memo->SetDataField(Utf8(field));
        textsLayout->addRow(Utf8(field), memo);
    }
    PageControl1->addTab(texts, QStringLiteral("Текстовые поля"));

    auto *extra = new QWidget;
    auto *extraLayout = new QVBoxLayout(extra);
    for (const Item &flag : std::span(RootFlags).subspan(TopFlagCount))
        extraLayout->addWidget(NamedCheck(extra, Utf8(flag.Name), Utf8(flag.Caption)));
    extraLayout->addStretch(1);
    PageControl1->addTab(extra, QStringLiteral("Дополнительные права"));

    for (const NumberedGroup &group : Groups) {
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        // This compares pointers, not text. It works because group refers to an element of Groups
        // itself, so the first pass sees the very same pointer.
        if (group.Control == Groups[0].Control) {
            RegionLookup = new QComboBox(page);
            RegionLookup->setObjectName(QStringLiteral("RegionLookup"));
            // The empty entry at index 0 stands for no region; it carries an invalid QVariant,
            // which toInt turns into 0 when OK stores the choice.
            RegionLookup->addItem(QString(), QVariant());
            // Without an open region list the combo box offers the empty entry alone. Reading the
            // list moves the cursor of Regions to its end.
            if (Regions && Regions->Active())
                for (Regions->First(); !Regions->Eof(); Regions->Next())
                    RegionLookup->addItem(Regions->FieldByName(QStringLiteral("NAME"))->AsString(),
                                          Regions->FieldByName(QStringLiteral("ID"))->Value());
            form->addRow(NamedLabel(page, QStringLiteral("LabelRegion"), QStringLiteral("Регион")), RegionLookup);
            Curr = new QLineEdit(page);
            Curr->setObjectName(QStringLiteral("Curr"));
            // Never shown, yet it still takes part: its value is loaded below, checked with the
            // other numbers and written back by OkClick.
            Curr->hide();
        }
        // Picks the member array that this page fills, so the later loops can reach the edits by
        // index instead of by object name.
        QLineEdit **edits = group.Control == Groups[0].Control ? I : group.Control == Groups[1].Control ? FR : MR;
        QLabel **labels = group.Control == Groups[0].Control ? IL : group.Control == Groups[1].Control ? FRL : MRL;
        for (int i = 0; i < 9; ++i) {
            edits[i] = new QLineEdit(page);
            edits[i]->setObjectName(Utf8(group.Control) + QString::number(i + 1));
            labels[i] = NamedLabel(page, Utf8(group.Label) + QString::number(i + 1), QString());
            form->addRow(labels[i], edits[i]);
        }
        PageControl1->addTab(page, Utf8(group.Page));
    }
    layout->addWidget(PageControl1, 1);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    // OK stores before it closes.
    disconnect(buttons.OK, &QPushButton::clicked, this, &QDialog::accept);
    // OkClick takes the place of accept, so a bad number or a refused row can keep the dialog
    // open.
    connect(buttons.OK, &QPushButton::clicked, this, &TEditUserF::OkClick);
    layout->addLayout(buttons.Row);
    resize(760, 560);

    // Runs before the password, document values and group captions are put in; the captions are
    // passed through TranslateText separately below.
    TranslateForm(this);
    ShowStoredPassword(MaskEdit1N, *FUsers.FieldByName(QStringLiteral("PASSWRD")));
    const Field &adata = *FUsers.FieldByName(QStringLiteral("ADATA"));
    if (!adata.IsNull())
        LoadFromBlob(*FDocument, adata, 0, 0, 0);
    for (const Item &flag : RootFlags)
        Check(Utf8(flag.Name))->setChecked(FlagItem(*FDocument, Utf8(flag.Name))->AsBoolean());
    TXMLItem *root = FDocument->Root();
    // findData returns -1 when the stored region is not in the list, and the maximum turns that
    // into 0, the empty entry.
    RegionLookup->setCurrentIndex(
        std::max(0, RegionLookup->findData(root->NamedItem(QStringLiteral("RegionID"))->AsInteger())));
    Curr->setText(FloatText(root->NamedItem(QStringLiteral("Curr"))->AsFloat()));
    PageControl1->setCurrentIndex(0);
    // Fills the panel for the first tab, as FTab starts at 0. The signal is connected only
    // afterwards: adding the first page already emits currentChanged, which would otherwise run
    // the handler before the document is loaded.
    PageControl2Change();
    // The signal arrives when the page has already changed, so FTab is the only record of the old
    // one. Going from T0 to T2, the panel is saved to T0 while FTab is 0, then FTab becomes 2 and
    // T2 is loaded. Another order would write one tab's rights into another.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int Page) {
        PageControl2Changing();
        FTab = Page;
        PageControl2Change();
    });
    for (int i = 0; i < 9; ++i) {
        const QString number = QString::number(i + 1);
        I[i]->setText(FloatText(root->NamedItem(QStringLiteral("Inc"))->NamedItem(QLatin1Char('I') + number)->AsFloat()));
        FR[i]->setText(FloatText(root->NamedItem(QStringLiteral("FR"))->NamedItem(QLatin1Char('R') + number)->AsFloat()));
        MR[i]->setText(FloatText(root->NamedItem(QStringLiteral("MR"))->NamedItem(QLatin1Char('R') + number)->AsFloat()));
        // value gives an empty string past the end of the list, so with three captions the groups
        // 4 to 9 are hidden. Hidden edits are still filled, and OkClick writes them back.
        const QString caption = GroupCaptions.value(i);
        for (QWidget *widget : std::initializer_list<QWidget *>{I[i], FR[i], MR[i], IL[i], FRL[i], MRL[i]})
            widget->setVisible(!caption.isEmpty());
        for (QLabel *label : {IL[i], FRL[i], MRL[i]})
            label->setText(TranslateText(caption));
    }
}

// Needs the complete TECXMLParser type for the unique_ptr, which the header does not have.
TEditUserF::~TEditUserF() = default;

// Searches the whole dialog, nested pages included. It returns null for an unknown name and the
// callers do not test for that, so names must match those used at creation.
QCheckBox *TEditUserF::Check(const QString &Name) const
{
    return findChild<QCheckBox *>(Name);
}

// Page must be an index into OrderTabs, 0 to 3; page 2, for instance, leads to "Tabs"/"T2" in the
// document.
TXMLItem *TEditUserF::TabItem(int Page) const
{
    return FDocument->Root()->NamedItem(QStringLiteral("Tabs"))->NamedItem(Utf8(OrderTabs[Page].Name));
}

// Moves the shared panel to the page FTab names and loads that tab's rights into it. What the
// panel held before is overwritten, so it must have been saved by PageControl2Changing.
void TEditUserF::PageControl2Change()
{
    QWidget *page = PageControl2->widget(FTab);
    // Adding the panel to this layout also takes it away from the page it was on, as a widget has
    // one parent.
    page->layout()->addWidget(PanelTab);
    // Qt hides a widget when its parent changes, so the panel has to be shown again.
    PanelTab->show();
    TXMLItem *tab = TabItem(FTab);
    for (const Item &flag : TabFlags)
        Check(QLatin1Char('T') + Utf8(flag.Name))->setChecked(tab->NamedItem(Utf8(flag.Name))->AsBoolean());
    TOffersFilter->setPlainText(tab->NamedItem(QStringLiteral("OffersFilter"))->Text());
}

// Saves the panel into the document under the tab in FTab, not under the page now in front. It
// changes the document in memory; the row gets it when OkClick saves the blob.
void TEditUserF::PageControl2Changing()
{
    TXMLItem *tab = TabItem(FTab);
    for (const Item &flag : TabFlags)
        tab->NamedItem(Utf8(flag.Name))->SetAsBoolean(Check(QLatin1Char('T') + Utf8(flag.Name))->isChecked());
    tab->NamedItem(QStringLiteral("OffersFilter"))->SetText(TOffersFilter->toPlainText());
}

// Reached by Escape and the window's close button as well. The row is dropped only after a refused
// OK; otherwise its edit state is not changed here.
void TEditUserF::reject()
{
    if (FRefused)
        DropEditedRow(FUsers);
    QDialog::reject();
}

// Works in two passes: the first converts the numbers and may return early, the second writes
// password, document and row. Keeping them apart means a bad number leaves both the document and
// the row's fields as they were.
void TEditUserF::OkClick()
{
    // Every number is checked before anything is written.
    QList<QLineEdit *> numbers{Curr};
    // Together with Curr this makes 28 edits, including those of hidden groups.
    for (int i = 0; i < 9; ++i)
        numbers << I[i] << FR[i] << MR[i];
    QHash<QLineEdit *, double> values;
    for (QLineEdit *edit : numbers) {
        const std::optional<double> value = TextFloat(edit->text());
        if (!value) {
            // Brings the page that holds the bad edit to the front, so the focus set next is
            // visible to the user. Curr is hidden but lies on a page too.
            for (int page = 0; page < PageControl1->count(); ++page)
                if (PageControl1->widget(page)->isAncestorOf(edit))
                    PageControl1->setCurrentIndex(page);
            edit->setFocus();
            ShowError(EConvertError(QStringLiteral("{Ошибка конвертации числа}: %s"), {edit->text()}));
            return;
        }
        // Keeps the converted number, so the second pass need not parse the text again.
        values.insert(edit, *value);
    }
    StoreChangedPassword(MaskEdit1N, *FUsers.FieldByName(QStringLiteral("PASSWRD")));
    // The visible tab's latest changes exist only in the panel until this call, so it has to come
    // before the loop and the save.
    PageControl2Changing();
    // Tabs never shown are written too, so the document is complete.
    for (int page = 0; page < PageControl2->count(); ++page) {
        TXMLItem *tab = TabItem(page);
        for (const Item &flag : TabFlags) {
            TXMLItem *item = tab->NamedItem(Utf8(flag.Name));
            // Writing the flag back with the value just read changes no right; it gives the item
            // an explicit value.
            item->SetAsBoolean(item->AsBoolean());
        }
        // The result is not used and the filter text is not changed; the call is there for the
        // item itself.
        tab->NamedItem(QStringLiteral("OffersFilter"));
    }
    // Uses the same FlagItem lookup as loading, so "ListBlockAll" goes back into "List".
    for (const Item &flag : RootFlags)
        FlagItem(*FDocument, Utf8(flag.Name))->SetAsBoolean(Check(Utf8(flag.Name))->isChecked());
    TXMLItem *root = FDocument->Root();
    root->NamedItem(QStringLiteral("RegionID"))->SetAsInteger(RegionLookup->currentData().toInt());
    root->NamedItem(QStringLiteral("Curr"))->SetAsFloat(values.value(Curr));
    for (int i = 0; i < 9; ++i) {
        const QString number = QString::number(i + 1);
        // A margin is never negative.
        root->NamedItem(QStringLiteral("Inc"))->NamedItem(QLatin1Char('I') + number)->SetAsFloat(std::max(values.value(I[i]), 0.0));
        // Unlike the margins, the two discount groups are stored as typed: -5 becomes 0 under
        // "Inc" but stays -5 here.
        root->NamedItem(QStringLiteral("FR"))->NamedItem(QLatin1Char('R') + number)->SetAsFloat(values.value(FR[i]));
        root->NamedItem(QStringLiteral("MR"))->NamedItem(QLatin1Char('R') + number)->SetAsFloat(values.value(MR[i]));
    }
    // Has to follow the last change to the document and precede StoreEditedRow, which would
    // otherwise store the old rights.
    SaveToBlob(*FDocument, *FUsers.FieldByName(QStringLiteral("ADATA")), 0, 0, 0);
    // A refused row keeps the editor open.
    if (StoreEditedRow(FUsers))
        accept();
    else
        FRefused = true;
}

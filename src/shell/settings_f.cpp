#include "shell/settings_f.h"

#include "data/settings/settings_values.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/float_text.h"
#include "shell/login_f.h"
#include "shell/main_params.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 5030200;
constexpr int DealerPrefix = 1203;
constexpr int EditOthersOrders = 1204;
const QString PercentMask = QStringLiteral("0.##########");

// Price group n (1-based) has fields unless it is group 2.
bool HasFields(int Index)
{
    return Index != 1;
}

TXMLItem *Item(TECXMLParser &Document, const QString &Folder, const QString &Name)
{
    return Document.Root()->NamedItem(Folder)->NamedItem(Name);
}

QString Numbered(const char *Prefix, int Index)
{
    return QLatin1String(Prefix) + QString::number(Index + 1);
}

} // namespace

Tsettingsf::Tsettingsf(Session Session, QWidget *parent)
    : QDialog(parent)
    , FSession(std::move(Session))
{
    setObjectName(QStringLiteral("settingsf"));
    setWindowTitle(QStringLiteral("{Настройки}"));
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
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
    Memo2 = new QPlainTextEdit(rekv.isEmpty() ? params.owntel : rekv, main);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    auto *rekvBox = new QGroupBox(QStringLiteral(" {Реквизиты} "), main);
    rekvBox->setObjectName(QStringLiteral("RekvGB"));
    (new QVBoxLayout(rekvBox))->addWidget(Memo2);
    mainLayout->addRow(new QLabel(QStringLiteral("{ID клиента}"), main), EditID);
    mainLayout->addRow(new QLabel(QStringLiteral("{Префикс номера заказа}"), main), EditNO);
    mainLayout->addRow(CheckBox1);
    mainLayout->addRow(rekvBox);
    PageControl1->addTab(main, QStringLiteral("{Основные}"));

    auto *discounts = new QWidget;
    auto *discountsLayout = new QGridLayout(discounts);
    auto *prices = new QWidget;
    auto *pricesLayout = new QGridLayout(prices);
    int shown = 0;
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        const QString caption = QLatin1Char(' ') + FSession.GroupNames.value(n) + QLatin1Char(' ');
        DiscountBoxes[n] = new QGroupBox(caption, discounts);
        DiscountBoxes[n]->setObjectName(Numbered("DiscountGB", n));
        auto *box = new QFormLayout(DiscountBoxes[n]);
        R[n] = NumberEdit(DiscountBoxes[n], Numbered("R", n), params.GR[std::size_t(n)]);
        I[n] = NumberEdit(DiscountBoxes[n], Numbered("I", n), params.GI[std::size_t(n)]);
        S[n] = NumberEdit(DiscountBoxes[n], Numbered("S", n), Item(doc, QStringLiteral("GS"), Numbered("gs", n))->AsFloat());
        box->addRow(QStringLiteral("{Скидка}, %"), R[n]);
        box->addRow(QStringLiteral("{Наценка}, %"), I[n]);
        box->addRow(QStringLiteral("{По умолчанию}, %"), S[n]);
        PriceBoxes[n] = new QGroupBox(caption, prices);
        PriceBoxes[n]->setObjectName(Numbered("PriceGB", n));
        auto *price = new QFormLayout(PriceBoxes[n]);
        R1[n] = NumberEdit(PriceBoxes[n], Numbered("R1", n),
                           Item(doc, QStringLiteral("GPrice"), Numbered("R", n))->AsFloat());
        I1[n] = NumberEdit(PriceBoxes[n], Numbered("I1", n),
                           Item(doc, QStringLiteral("GPrice"), Numbered("I", n))->AsFloat());
        price->addRow(QStringLiteral("{Скидка}, %"), R1[n]);
        price->addRow(QStringLiteral("{Наценка}, %"), I1[n]);
        const bool named = !FSession.GroupNames.value(n).isEmpty();
        DiscountBoxes[n]->setVisible(named);
        PriceBoxes[n]->setVisible(named);
        discountsLayout->addWidget(DiscountBoxes[n], shown / 4, shown % 4);
        pricesLayout->addWidget(PriceBoxes[n], shown / 4, shown % 4);
        ++shown;
    }
    discountsLayout->setRowStretch(2, 1);
    pricesLayout->setRowStretch(2, 1);
    PageControl1->addTab(discounts, QStringLiteral("{Скидки и наценки}"));
    PageControl1->addTab(prices, QStringLiteral("{Ценообразование}"));

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    // OK closes only when every field is good.
    disconnect(buttons.OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.OK, &QPushButton::clicked, this, &Tsettingsf::OkClick);
    layout->addLayout(buttons.Row);
    TranslateForm(this);
    PageControl1->setCurrentIndex(0);
}

QLineEdit *Tsettingsf::NumberEdit(QWidget *parent, const QString &Name, double Value)
{
    auto *edit = new QLineEdit(FloatText(Value), parent);
    edit->setObjectName(Name);
    edit->setMinimumWidth(80);
    return edit;
}

void Tsettingsf::OkClick()
{
    // Every number first: a bad one is shown and nothing is applied.
    QHash<QLineEdit *, double> numbers;
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        for (QLineEdit *edit : {R[n], I[n], S[n], R1[n], I1[n]}) {
            try {
                numbers.insert(edit, TextFloat(ReformatNumberText(edit->text(), PercentMask, true)).value_or(0));
            } catch (const Exception &) {
                for (int page = 0; page < PageControl1->count(); ++page)
                    if (PageControl1->widget(page)->isAncestorOf(edit))
                        PageControl1->setCurrentIndex(page);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
    }
    MainParams &params = *FSession.Params;
    TECXMLParser &doc = *FSession.UserConfigDoc;
    for (int n = 0; n < 9; ++n) {
        if (!HasFields(n))
            continue;
        // Markups and defaults are never negative; a discount may be.
        params.GR[std::size_t(n)] = numbers.value(R[n]);
        params.GI[std::size_t(n)] = std::max(numbers.value(I[n]), 0.0);
        Item(doc, QStringLiteral("GS"), Numbered("gs", n))->SetAsFloat(std::max(numbers.value(S[n]), 0.0));
        Item(doc, QStringLiteral("GPrice"), Numbered("R", n))->SetAsFloat(std::max(numbers.value(R1[n]), 0.0));
        Item(doc, QStringLiteral("GPrice"), Numbered("I", n))->SetAsFloat(std::max(numbers.value(I1[n]), 0.0));
    }
    params.owntel.clear();
    doc.Root()->NamedItem(QStringLiteral("RekV"))->SetText(Memo2->toPlainText());
    SettingsValues &values = *FSession.Values;
    values.Value<bool>(SettingTable::Personal, EditOthersOrders) = CheckBox1->isChecked();
    values.Value<QString>(SettingTable::Personal, DealerPrefix) = EditNO->text();
    doc.Root()->NamedItem(QStringLiteral("ClientID"))->SetText(EditID->text());
    FSession.StoreSetting(SettingsValues::IndexOf<QString>(SettingTable::Personal, DealerPrefix));
    FSession.StoreSetting(SettingsValues::IndexOf<bool>(SettingTable::Personal, EditOthersOrders));
    FSession.SaveDocuments();
    accept();
}

void Tsettingsf::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && LoginF) {
        LoginF->ShowHelpByID(HelpTopic);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

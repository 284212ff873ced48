/*
 * Lets the user find an address on a web map and returns it as text. The first show sends the
 * browser to the map; text put into EditWBAddr is parsed as a map address, and a recognised place
 * goes into EditAddr. A change of EditAddr runs EditAddrChange(), which moves the extra fields
 * into their own boxes and decides whether OK is enabled. On acceptance done() joins address and
 * boxes again into Addr. GMGetAddr() runs this with the configured settings, and
 * ChooseOrderAddress() stores the outcome in an order.
 */
#include "offers/ui/gmap_f.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString DefaultMapService = QStringLiteral("https://www.google.com");

// The static inside the function is made on first use, so SetMapBrowser() works even during static
// initialisation. The returned reference serves both reading and replacing.
std::function<void(const QUrl &)> &MapBrowser()
{
    static std::function<void(const QUrl &)> browser;
    return browser;
}

template <class W> W *Named(const QString &Name, QWidget *Parent)
{
    auto *widget = new W(Parent);
    widget->setObjectName(Name);
    return widget;
}

// Blank names are dropped and the others trimmed: "entrance, ,floor," gives "entrance" and
// "floor".
QStringList ExtraFieldNames(const QString &Text)
{
    QStringList names;
    for (const QString &name : Text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

} // namespace

void SetMapBrowser(std::function<void(const QUrl &Url)> Browser)
{
    // An empty function brings back the desktop's browser, because Navigate() tests for one before
    // calling it.
    MapBrowser() = std::move(Browser);
}

TGMapF::TGMapF(const QString &BaseUrl, const QString &FieldNames, QWidget *Parent)
    : QDialog(Parent)
    , FAddress(BaseUrl, ExtraFieldNames(FieldNames))
{
    setObjectName(QStringLiteral("GMapF"));
    setWindowTitle(QStringLiteral("{Выбор адреса - Google Maps}"));
    resize(760, 320);
    auto *root = new QVBoxLayout(this);

    PanelAddr = Named<QWidget>(QStringLiteral("PanelAddr"), this);
    auto *addrLayout = new QFormLayout(PanelAddr);
    auto *addrRow = new QHBoxLayout;
    EditAddr = Named<QLineEdit>(QStringLiteral("EditAddr"), PanelAddr);
    FindAddrA = new QAction(QStringLiteral("{Найти}"), this);
    FindAddrA->setObjectName(QStringLiteral("FindAddrA"));
    BitBtn3 = Named<QPushButton>(QStringLiteral("BitBtn3"), PanelAddr);
    BitBtn3->setText(FindAddrA->text());
    // An auto-default button would also react to Enter in the address line; here Enter is meant to
    // search through returnPressed.
    BitBtn3->setAutoDefault(false);
    addrRow->addWidget(EditAddr, 1);
    addrRow->addWidget(BitBtn3);
    addrLayout->addRow(QStringLiteral("{Адрес}"), addrRow);
    // Every possible pair is created hidden, so the arrays hold no null pointers; the configured
    // ones are shown at the end of the constructor.
    for (int i = 0; i < MapAddress::MaxFields; ++i) {
        LabelF[size_t(i)] = Named<QLabel>(QStringLiteral("LabelF") + QString::number(i), PanelAddr);
        EditF[size_t(i)] = Named<QLineEdit>(QStringLiteral("EditF") + QString::number(i), PanelAddr);
        addrLayout->addRow(LabelF[size_t(i)], EditF[size_t(i)]);
        LabelF[size_t(i)]->hide();
        EditF[size_t(i)]->hide();
    }
    root->addWidget(PanelAddr);

    // The map itself shows in the desktop's browser; its address comes back here.
    WB = Named<QWidget>(QStringLiteral("WB"), this);
    auto *wbLayout = new QVBoxLayout(WB);
    auto *hint = Named<QLabel>(QStringLiteral("LabelWB"), WB);
    hint->setText(QStringLiteral("{Выберите место на карте и вставьте сюда адрес из браузера}"));
    hint->setWordWrap(true);
    EditWBAddr = Named<QLineEdit>(QStringLiteral("EditWBAddr"), WB);
    wbLayout->addWidget(hint);
    wbLayout->addWidget(EditWBAddr);
    wbLayout->addStretch(1);
    root->addWidget(WB, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnOk = Named<QPushButton>(QStringLiteral("BitBtnOk"), this);
    BitBtnOk->setText(QStringLiteral("OK"));
    BitBtnCancel = Named<QPushButton>(QStringLiteral("BitBtnCancel"), this);
    BitBtnCancel->setText(QStringLiteral("{Отмена}"));
    for (QPushButton *button : {BitBtnOk, BitBtnCancel}) {
        // Without this Enter could press OK and close the dialog while the user is still
        // searching.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    root->addLayout(buttons);

    connect(BitBtn3, &QPushButton::clicked, FindAddrA, &QAction::trigger);
    connect(FindAddrA, &QAction::triggered, this, &TGMapF::FindAddrAExecute);
    connect(EditAddr, &QLineEdit::returnPressed, FindAddrA, &QAction::trigger);
    connect(EditAddr, &QLineEdit::textChanged, this, &TGMapF::EditAddrChange);
    connect(EditWBAddr, &QLineEdit::textChanged, this, &TGMapF::WBNavigateComplete2);
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    // The captions of the extra fields come from the configuration and are set after
    // TranslateForm(), which therefore does not handle them. ExFields indexes LabelF and EditF, so
    // it must not exceed MapAddress::MaxFields.
    ExFields = int(FAddress.Fields().size());
    for (int i = 0; i < ExFields; ++i) {
        LabelF[size_t(i)]->setText(FAddress.Fields()[i]);
        LabelF[size_t(i)]->show();
        EditF[size_t(i)]->show();
        connect(EditF[size_t(i)], &QLineEdit::textChanged, this, &TGMapF::EditAddrChange);
    }
}

// Runs for edits of the address and of the shown extra boxes. It goes through the fields from last
// to first, and one blank box is enough to disable OK; the loop still continues, so the remaining
// fields are taken out of the address too.
void TGMapF::EditAddrChange()
{
    BitBtnOk->setEnabled(true);
    // With an empty address there is nothing to take out; OK stays enabled and the boxes are not
    // examined.
    if (EditAddr->text().isEmpty())
        return;
    for (int i = ExFields - 1; i >= 0; --i) {
        // The text is read anew for each field, because a field found in the previous pass has
        // already been removed from EditAddr.
        QString address = EditAddr->text();
        QString value;
        if (MapAddress::TakeField(address, FAddress.Fields()[i], value)) {
            // Without the blockers both setText() calls would emit textChanged and enter this
            // method again in the middle of the loop.
            const QSignalBlocker blockBox(EditF[size_t(i)]);
            const QSignalBlocker blockAddress(EditAddr);
            EditF[size_t(i)]->setText(value);
            EditAddr->setText(address);
        }
        if (EditF[size_t(i)]->text().trimmed().isEmpty())
            BitBtnOk->setEnabled(false);
    }
}

void TGMapF::FindAddrAExecute()
{
    if (!EditAddr->text().isEmpty())
        Navigate(FAddress.FindUrl(EditAddr->text()));
}

void TGMapF::WBNavigateComplete2(const QString &Url)
{
    QString address;
    // Text that is not a place leaves the address alone. A new address triggers EditAddrChange()
    // through textChanged.
    if (MapAddress::PlaceFromUrl(Url, address))
        EditAddr->setText(address);
}

void TGMapF::Navigate(const QUrl &Url)
{
    if (MapBrowser())
        MapBrowser()(Url);
    else
        QDesktopServices::openUrl(Url);
}

void TGMapF::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Show events come again whenever the dialog is hidden and shown, but the browser should open
    // once. The address has to be set before the first show to start with a search and not with
    // the start page.
    if (!GFirst)
        return;
    GFirst = false;
    if (EditAddr->text().isEmpty())
        Navigate(FAddress.StartUrl());
    else
        FindAddrAExecute();
}

void TGMapF::done(int Result)
{
    // On Cancel Addr keeps its earlier value, which is empty for a new dialog.
    if (Result == Accepted) {
        QStringList values;
        for (int i = 0; i < ExFields; ++i)
            values << EditF[size_t(i)]->text();
        Addr = FAddress.Compose(EditAddr->text(), values);
    }
    QDialog::done(Result);
}

QString GMGetAddr(const QString &Address, QWidget *Parent)
{
    QString base = DefaultMapService;
    QString fields;
    if (DM) {
        TXMLItem *root = DM->GlobalConfigDoc().Root();
        // An empty setting keeps the default service.
        if (const QString configured = root->NamedItem(QStringLiteral("MapServiceURL"))->Text(); !configured.isEmpty())
            base = configured;
        fields = root->NamedItem(QStringLiteral("AddrExFields"))->Text();
    }
    TGMapF dialog(base, fields, Parent);
    dialog.EditAddr->setText(Address);
    // setText() emits nothing when the text does not change, so an empty Address would not reach
    // the check without this direct call.
    dialog.EditAddrChange();
    return dialog.exec() == QDialog::Accepted ? dialog.Addr : QString();
}

bool ChooseOrderAddress(DataSet &Offers, QWidget *Parent)
{
    const QString address = GMGetAddr(Offers.FieldByName(QStringLiteral("CUSTOMERADDR"))->AsString(), Parent);
    // An empty result covers Cancel as well as an empty confirmed address; in both cases the order
    // is not touched.
    if (address.isEmpty())
        return false;
    // A record already being edited or inserted keeps its state and its other changes. The new
    // address is only set in the field here; posting the record is left to the caller.
    if (Offers.State() != DataSetState::Edit && Offers.State() != DataSetState::Insert)
        Offers.Edit();
    Offers.FieldByName(QStringLiteral("CUSTOMERADDR"))->SetAsString(address);
    return true;
}

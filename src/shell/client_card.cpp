/*
 * Builds the tabbed card of one client and binds its controls by field name to a single data
 * source, so they follow the data set given to the constructor. The constructor lays out the pages
 * and creates the nine discount and nine margin edits with blank labels. LabelDiscounts later
 * gives those labels their text and shows or hides each group, and HidePriceGroups hides the boxes
 * around them. The two may be called in either order, since showing a control inside a hidden box
 * does not make the box appear.
 */
#include "shell/client_card.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "foundation/lang/translation.h"
#include "shell/named_label.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Creates one data-bound control named "DB" plus its field, for example "DBNAME" for NAME. The
// constructor finds a control again by this name, so the prefix must not change on its own.
template <typename Control>
Control *ClientCardControl(QWidget *Parent, DataSource *Source, const QString &Field)
{
    auto *control = new Control(Parent);
    control->setObjectName(QStringLiteral("DB") + Field);
    control->SetDataSource(Source);
    control->SetDataField(Field);
    return control;
}

// A page of labelled edits, one per field, in the order given.
QWidget *ClientCardPage(QTabWidget *Card, DataSource *Source, const QString &Title,
                        const QList<std::pair<QString, QString>> &Fields)
{
    // The page's layout is a QFormLayout, and the constructor relies on that when it casts the
    // layout to add more rows.
    auto *page = new QWidget(Card);
    auto *rows = new QFormLayout(page);
    for (const std::pair<QString, QString> &field : Fields)
        rows->addRow(NamedLabel(page, QStringLiteral("Label") + field.second, field.first),
                     ClientCardControl<DBEdit>(page, Source, field.second));
    Card->addTab(page, Title);
    return page;
}

// One labelled edit a discount group, five groups to a column; the edit of
// group n shows the field FieldPrefix<n> and is named EditPrefix<n>.
void FillGroupGrid(QGroupBox *Box, DataSource *Source, const QString &LabelPrefix, const QString &FieldPrefix,
                   const QString &EditPrefix, std::array<QLabel *, ClientCard::Groups> &Labels,
                   std::array<DBEdit *, ClientCard::Groups> &Edits)
{
    auto *grid = new QGridLayout(Box);
    for (int i = 0; i < ClientCard::Groups; ++i) {
        const QString n = QString::number(i + 1);
        // The text stays empty until LabelDiscounts supplies the group's name.
        Labels[i] = NamedLabel(Box, LabelPrefix + n, QString());
        Edits[i] = ClientCardControl<DBEdit>(Box, Source, FieldPrefix + n);
        // This replaces the "DB" name that ClientCardControl has just given the edit.
        Edits[i]->setObjectName(EditPrefix + n);
        // Groups run down five rows and then move two grid columns right. Group 7 has i = 6, so
        // its label goes to row 1, column 2 and its edit to row 1, column 3.
        grid->addWidget(Labels[i], i % 5, 2 * (i / 5));
        grid->addWidget(Edits[i], i % 5, 2 * (i / 5) + 1);
    }
}

} // namespace

// The two group boxes start without a parent, because the pages that will own them do not exist
// yet; each gets its parent further down, once its page is made.
ClientCard::ClientCard(DataSet *Clients, QWidget *Parent)
    : QTabWidget(Parent)
    , GroupBoxDiscounts(new QGroupBox(QStringLiteral(" {Скидки по умолчанию} ")))
    , GroupBoxMargins(new QGroupBox(QStringLiteral(" {Наценки} ")))
    , FClients(Clients)
    , FSource(new DataSource(this))
{
    setObjectName(QStringLiteral("PanelClients"));
    FSource->SetDataSet(Clients);

    QWidget *general = ClientCardPage(this, FSource, QStringLiteral("{Общие}"),
                                      {{QStringLiteral("{Клиент}"), QStringLiteral("NAME")},
                                       {QStringLiteral("{Направление}"), QStringLiteral("DirectName")},
                                       {QStringLiteral("ID"), QStringLiteral("ID")},
                                       {QStringLiteral("{Адрес}"), QStringLiteral("FullAddr")},
                                       {QStringLiteral("{Телефон}"), QStringLiteral("TEL")},
                                       {QStringLiteral("E-mail"), QStringLiteral("Email")},
                                       {QStringLiteral("{Регион}"), QStringLiteral("Region_Name")}});
    // The lookup result is used unchecked, so the NAME row has to stay on this page and keep its
    // derived object name.
    general->findChild<DBEdit *>(QStringLiteral("DBNAME"))->setReadOnly(true);
    auto *rows = static_cast<QFormLayout *>(general->layout());
    GroupBoxDiscounts->setParent(general);
    GroupBoxDiscounts->setObjectName(QStringLiteral("GroupBoxDiscounts"));
    FillGroupGrid(GroupBoxDiscounts, FSource, QStringLiteral("RL"), QStringLiteral("RS"), QStringLiteral("E"), RL, E);
    // A row added as a single widget spans both the label and the edit column.
    rows->addRow(GroupBoxDiscounts);
    auto *montage = ClientCardControl<DBCheckBox>(general, FSource, QStringLiteral("CMONT"));
    montage->setText(QStringLiteral("{Убрать монтаж}"));
    auto *userAdditions = ClientCardControl<DBCheckBox>(general, FSource, QStringLiteral("CUKompl"));
    userAdditions->setText(QStringLiteral("{Удалить пользовательские дополнения}"));
    rows->addRow(montage);
    rows->addRow(userAdditions);

    ClientCardPage(this, FSource, QStringLiteral("{Настройки}"),
                   {{QStringLiteral("{Тип}"), QStringLiteral("CTYPENAME")},
                    {QStringLiteral("{Источник}"), QStringLiteral("CfromName")},
                    {QStringLiteral("{Создатель}"), QStringLiteral("CreatorName")},
                    {QStringLiteral("{Пользователь}"), QStringLiteral("UserName")},
                    {QStringLiteral("{ID для обмена}"), QStringLiteral("FTPID")},
                    {QStringLiteral("{Менеджер}"), QStringLiteral("ManagerName")},
                    {QStringLiteral("{Префикс заказа}"), QStringLiteral("OfferCode")},
                    {QStringLiteral("{Группа}"), QStringLiteral("Group_ID")},
                    {QStringLiteral("{Примечание}"), QStringLiteral("ZREM")},
                    {QStringLiteral("{Телефон}, SMS"), QStringLiteral("TelSMS")}});

    auto *description = new QWidget(this);
    auto *memos = new QVBoxLayout(description);
    for (const char *field : {"DSC1TEXT", "DSC2TEXT"})
        memos->addWidget(ClientCardControl<DBMemo>(description, FSource, QLatin1String(field)));
    addTab(description, QStringLiteral("{Описание}"));

    auto *margins = new QWidget(this);
    auto *marginRows = new QVBoxLayout(margins);
    GroupBoxMargins->setParent(margins);
    GroupBoxMargins->setObjectName(QStringLiteral("GroupBoxMargins"));
    // Field prefix and edit prefix are the same here, so field I3 is shown by an edit that is also
    // named I3.
    FillGroupGrid(GroupBoxMargins, FSource, QStringLiteral("IL"), QStringLiteral("I"), QStringLiteral("I"), IL, I);
    // the card lays the second group's margin out hidden
    IL[1]->hide();
    I[1]->hide();
    marginRows->addWidget(GroupBoxMargins);
    marginRows->addStretch();
    addTab(margins, QStringLiteral("{Наценки}"));
    setCurrentIndex(0);
}

// Can be called again with other names, as visibility is set anew for each group. An empty name
// only hides the group's four controls: the captions and the data set field keep what they had.
void ClientCard::LabelDiscounts(const std::array<QString, Groups> &Names)
{
    for (int i = 0; i < Groups; ++i) {
        const QString &name = Names[std::size_t(i)];
        const bool used = !name.isEmpty();
        RL[i]->setVisible(used);
        E[i]->setVisible(used);
        // Index 1 is the second group, whose margin the constructor hid; without this test, naming
        // that group would bring its margin back.
        IL[i]->setVisible(used && i != 1);
        I[i]->setVisible(used && i != 1);
        if (!used)
            continue;
        // A name with a brace goes through TranslateText, the call for texts with marked parts;
        // one without is looked up whole as a key.
        const QString caption = name.contains(QLatin1Char('{')) ? TranslateText(name) : TranslateKey(name);
        RL[i]->setText(caption);
        IL[i]->setText(caption);
        // Index 0 belongs to field RS1. A missing data set or field is skipped, and the card's own
        // captions are set regardless.
        if (Field *field = FClients ? FClients->FindField(QStringLiteral("RS") + QString::number(i + 1)) : nullptr) {
            field->SetDisplayLabel(caption);
            field->SetVisible(true);
        }
    }
}

// The margins' tab is found through the box's parent page rather than by a fixed number, so adding
// or moving pages does not hide the wrong one.
void ClientCard::HidePriceGroups()
{
    GroupBoxDiscounts->hide();
    GroupBoxMargins->hide();
    // the margins are all their page holds
    setTabVisible(indexOf(GroupBoxMargins->parentWidget()), false);
}

/*
 * Fills the status and colour menus from the data module's tables and connects the commands that
 * open dictionaries, user accounts and the server panel. RefreshOVData empties the menus and
 * builds them again, so it can run after each change of the tables. Menu items carry their row's
 * ID in the "Tag" property, which the click handlers read back. Dialogs and labels that belong
 * elsewhere are reached through OffersHooks, and a command whose hook is not set does nothing.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

namespace {

// One item a row of a status or colour table: caption Name, Tag ID.
QAction *RowItem(QMenu *Menu, const DataSet &Rows)
{
    QAction *item = Menu->addAction(Rows.FieldByName(QStringLiteral("Name"))->AsString());
    item->setProperty("Tag", Rows.FieldByName(QStringLiteral("ID"))->AsInteger());
    return item;
}

// Calls the handler with the data set standing on each row in turn. The data sets are shared with
// the rest of the program, so the current row is bookmarked first and restored afterwards,
// provided the bookmark is still valid. A null or closed set gives no calls.
template <class Handler> void ForEachRow(DataSet *Rows, Handler handler)
{
    if (!Rows || !Rows->Active())
        return;
    const Bookmark kept = Rows->GetBookmark();
    for (Rows->First(); !Rows->Eof(); Rows->Next())
        handler(*Rows);
    if (Rows->BookmarkValid(kept))
        Rows->GotoBookmark(kept);
}

QIcon ColourIcon(const QColor &Colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Colour);
    return QIcon(QPixmap::fromImage(image));
}

// A stored colour value, 0x00BBGGRR.
QColor StoredColour(int Value)
{
    // The lowest byte is red, the reverse of the usual RGB order: 0x000080FF gives red 255, green
    // 128, blue 0, an orange.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

DataSet *ModuleDataSet(const QString &Name)
{
    // The search covers nested children too and ignores case. The caller must make sure that DM
    // exists and must expect null for an unknown name.
    for (DataSet *child : DM->findChildren<DataSet *>()) {
        if (child->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

} // namespace

void TViewOffersF::RefreshOVData()
{
    if (!DM)
        return;
    SParts->clear();
    ForEachRow(DM->status_parts, [this](DataSet &rows) { RowItem(SParts, rows); });
    SParts->addSeparator();
    for (int j = 0; j <= 20; ++j) {
        // The caption for fill item j is settings text 400 + j, so j = 5 reads text 405 and gets
        // Tag 5. Index 3 is left out on purpose, and an empty text drops its item.
        const QString name = j == 3 ? QString() : DM->Values().Text(400 + j);
        if (name.isEmpty())
            continue;
        SParts->addAction(TranslateText(QStringLiteral("{Заполнить} ")) + name)->setProperty("Tag", j);
    }
    QMenu *status = S[9];
    status->clear();
    ForEachRow(DM->status_offers, [status](DataSet &rows) { RowItem(status, rows); });
    status->addSeparator();
    ForEachRow(DM->offertype, [status](DataSet &rows) { RowItem(status, rows); });
    status->addSeparator();
    ForEachRow(DM->statusnp, [status](DataSet &rows) { RowItem(status, rows); });
    // BuildColourMenus appends its batch items to SParts without clearing it, so it has to run
    // after the clear above and after this separator.
    SParts->addSeparator();
    if (DM->Colors->Active())
        BuildColourMenus();
    ShowOfferedCategories();
}

void TViewOffersF::BuildColourMenus()
{
    // Clearing the menu also deletes the actions it owns, and their connections go with them, so a
    // rebuild does not leave old handlers behind.
    s11->clear();
    ColorsIcns.clear();
    int row = 0;
    ForEachRow(DM->Colors, [this, &row](DataSet &rows) {
        const QIcon icon = ColourIcon(StoredColour(rows.FieldByName(QStringLiteral("BC"))->AsInteger()));
        ColorsIcns << icon;
        QAction *order = RowItem(s11, rows);
        order->setIcon(icon);
        // ImageIndex is the position in ColorsIcns, not the colour's ID: the third row gets 2,
        // whatever its ID is. The counter must therefore advance once for each icon added.
        order->setProperty("ImageIndex", row);
        connect(order, &QAction::triggered, this, [this, order] { ChColorsClick(order); });
        QAction *batch = RowItem(SParts, rows);
        batch->setIcon(icon);
        batch->setProperty("ImageIndex", row);
        connect(batch, &QAction::triggered, this, [this, batch] { ChColorsClickParts(batch); });
        ++row;
    });
}

void TViewOffersF::UpdateObnLabels()
{
    const auto &label = OffersHooks().ObnLabel;
    if (!label)
        return;
    Olabel1->setText(label(2).Text);
    Vlabel1->setText(label(3).Text);
    // The result is kept so that text and font come from the same call.
    const ObnLabelText build = label(11);
    VLabel11->setText(build.Text);
    VLabel11->setFont(build.Font);
}

void TViewOffersF::UsersAExecute()
{
    if (!DM)
        return;
    TXMLItem *password = DM->OfferConfigDoc().Root()->NamedItem(QStringLiteral("UsersEditPSW"));
    if (!CheckAccessPassword(12, QString(), password->Text()))
        return;
    const auto &show = OffersHooks().ShowUsersAccounts;
    if (!show)
        return;
    bool &disableACU = DM->Values().Value<bool>(SettingTable::Orders, 10061);
    // The dialog works on copies. What they hold when it returns is written back to the settings
    // and the configuration document, and only then saved.
    bool disable = disableACU;
    QString text = password->Text();
    show(disable, text);
    disableACU = disable;
    password->SetText(text);
    DM->SaveUserConfig(false, false, true);
}

void TViewOffersF::WmControlAExecute()
{
    if (const auto &show = OffersHooks().ShowServerPanel)
        show();
}

// Call this once: the handlers are lambdas, so a second call would connect them again and each
// click would open its dictionary twice.
void TViewOffersF::ConnectDictionaryCommands()
{
    if (!DM)
        return;
    connect(ClientsA, &QAction::triggered, this, [] {
        QWidget *panel = OffersHooks().ClientsPanel ? OffersHooks().ClientsPanel() : nullptr;
        ShowDictFrm(nullptr, DM->Clients, true, panel, QStringLiteral("clients"), true,
                    TranslateText(QStringLiteral("{Заказчики}")));
    });
    for (auto [action, set, table] : {std::tuple{DriversA, DM->drivers, "drivers"},
                                      std::tuple{AutomobilsA, DM->automobils, "automobils"},
                                      std::tuple{MontA, DM->makers, "makers"}}) {
        // The init captures are needed because C++17 does not let a lambda capture structured
        // bindings by plain name. The caption is read at the click, so it follows a later change
        // of the action's text.
        connect(action, &QAction::triggered, this, [action = action, set = set, table = table] {
            ShowDictFrm(nullptr, set, true, nullptr, QLatin1String(table), true, action->text());
        });
    }
    for (int i = 0; i < 9; ++i) {
        QAction *list = NU[size_t(i)];
        connect(list, &QAction::triggered, this, [list, i] {
            // Menu entries count from 0 but the data sets from 1, so entry 0 opens UList1. The set
            // is looked up at the click, and a missing one makes the click do nothing.
            if (DataSet *items = ModuleDataSet(QStringLiteral("UList") + QString::number(i + 1)))
                ShowDictFrm(nullptr, items, true, nullptr, items->Name(), true, list->text());
        });
    }
}

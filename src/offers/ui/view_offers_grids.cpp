/*
 * Keeps the column layouts of the order and part grids, fills their header menus, and runs the
 * category menus and the spreadsheet export. A layout travels between a grid and a store through
 * StoreLayout and RestoreLayout, whether the store is the bytes in GridLayoutStreams, the registry
 * or an INI file the user picks. On a tab change CxGridRestoreParams tries the tab's stores in
 * turn and ends with the design layout. The header menu puts fresh column items before the lasting
 * layout items, which lead to the save, load and reset methods.
 */
#include "offers/ui/view_offers_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/registry_layout_store.h"
#include "foundation/utils/registry.h"
#include "offers/grid_texts.h"
#include "offers/view_offers_hooks.h"
#include "offers/ui/grid_export.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>

#include <QTabWidget>

#include <algorithm>

namespace {

// An unset hook counts as not automated, so CxGridRestoreParams then goes on to restore a layout.
bool StartedByAutomation()
{
    const auto &automation = OffersHooks().StartedByAutomation;
    return automation && automation();
}

// The default columns of the order grid, in their order, with the captions of
// those the data module leaves under their field names.
struct OfferColumn {
    const char *Name;
    // Null leaves the caption the grid already has; other captions pass through TranslateText
    // before they are set.
    const char *Caption;
};
const OfferColumn DefaultOfferColumns[] = {
    {"ID", "{Код}"},
    {"NONAKL", nullptr},
    {"NOTEXT", nullptr},
    {"ACTDATE", nullptr},
    {"ClientName", "{Клиент}"},
    {"CustomerAddr", "{Адрес}"},
    {"CustomerTel", "{Телефон}"},
    {"ZREADYD", "{Готовность}"},
    {"MANAGERNAME", "{Менеджер}"},
    {"ZREM", "{Примечание}"},
    {"ZSUM", "{Сумма}"},
    {"ZSQR", "{Площадь}"},
    {"ZQTY", "{Кол-во}"},
    {"PROFNAME", "{Профиль}"},
    {"FURNNAME", "{Фурнитура}"},
    {"COLORNAME", "{Цвет}"},
    {"CTNAME", "{Тип конструкции}"},
    {"PANETYPENAME", "{Стеклопакет}"},
    {"NONSTANDART", "{Нестандарт}"},
    {"CREATORNAME", "{Автор}"},
};

// The hooks come before the Qt dialogs when they are set. An empty result means no file was
// chosen, and the four callers then leave the grid and the disk as they are.
QString AskFileName(bool Save)
{
    const QString filter = QStringLiteral("*.ini");
    const QString title = TranslateText(QStringLiteral("{Файлы настроек}"));
    const ViewOffersHooks &hooks = OffersHooks();
    if (Save && hooks.GetFileNameForSave)
        return hooks.GetFileNameForSave(filter, title);
    if (!Save && hooks.GetFileNameForOpen)
        return hooks.GetFileNameForOpen(filter, title);
    // Qt expects the name and the pattern in one string, here the title followed by (*.ini), while
    // the hooks take the two apart.
    const QString filters = title + QStringLiteral(" (") + filter + QLatin1Char(')');
    return Save ? QFileDialog::getSaveFileName(nullptr, QString(), QString(), filters)
                : QFileDialog::getOpenFileName(nullptr, QString(), QString(), filters);
}

void RestoreFrom(DBGrid *Grid, const QByteArray &Stream)
{
    LayoutBytes layout(Stream);
    Grid->RestoreLayout(layout, LayoutBytes::Key());
}

// The key of a layout inside an INI file of the user's.
QString IniKey(const DBGrid *Grid)
{
    // Saving and loading both use the object name as the key, so renaming a grid widget would
    // leave the layouts in users' existing files unfound.
    return Grid->objectName();
}

} // namespace

// --- layouts ----------------------------------------------------------------------------

void TViewOffersF::RestoreOffersLayout(const QByteArray &Stream)
{
    RestoreFrom(cxGridOffers, Stream);
}

void TViewOffersF::ShowDefaultOfferColumns()
{
    // Hiding every column first means that what the user had shown before does not linger among
    // the defaults.
    for (int position = 0; position < cxGridOffers->ColumnCount(); ++position)
        cxGridOffers->SetColumnVisible(cxGridOffers->ColumnField(position)->FieldName(), false);
    const DataSet *set = cxGridOffers->GetDataSet();
    int position = 0;
    for (const OfferColumn &column : DefaultOfferColumns) {
        const Field *field = set ? set->FindField(QLatin1String(column.Name)) : nullptr;
        // A withheld column stays in the default layout, for the users it is not withheld from.
        if (!field ||
            !(cxGridOffers->ColumnCustomizable(field->FieldName()) || cxGridOffers->ColumnWithheld(field->FieldName())))
            continue;
        if (column.Caption)
            cxGridOffers->SetColumnCaption(field->FieldName(), TranslateText(QString::fromUtf8(column.Caption)));
        // The position moves on just for columns really placed, so a skipped entry leaves no gap:
        // if NOTEXT has no field, ACTDATE takes position 2 in its stead.
        cxGridOffers->MoveColumn(field->FieldName(), position++);
        cxGridOffers->SetColumnVisible(field->FieldName(), true);
    }
    cxGridOffers->SizeVisibleColumnsToContents();
}

// The order matters: the design layout goes in first and the default columns over it, since a
// layout restored last would overwrite them. ProcessShownColumns also calls this when no column is
// left visible.
void TViewOffersF::ResetSettings1()
{
    RestoreOffersLayout(GridLayoutStreams[OfferLayoutStreams::OffersDesign]);
    ShowDefaultOfferColumns();
}

// The part grid has no table of default columns, so the design layout alone makes up its reset.
void TViewOffersF::ResetSettings2()
{
    RestoreFrom(cxGridParts, GridLayoutStreams[OfferLayoutStreams::PartsDesign]);
}

void TViewOffersF::SaveSettings1()
{
    const QString file = AskFileName(true);
    if (file.isEmpty())
        return;
    IniLayoutStore ini(file);
    cxGridOffers->StoreLayout(ini, IniKey(cxGridOffers));
}

void TViewOffersF::SaveSettings2()
{
    const QString file = AskFileName(true);
    if (file.isEmpty())
        return;
    IniLayoutStore ini(file);
    cxGridParts->StoreLayout(ini, IniKey(cxGridParts));
}

// The layout takes effect in the grid at once. It becomes the tab's own when PageControl1Changing
// next stores the grid into GridLayoutStreams.
void TViewOffersF::LoadSettings1()
{
    const QString file = AskFileName(false);
    if (file.isEmpty())
        return;
    IniLayoutStore ini(file);
    cxGridOffers->RestoreLayout(ini, IniKey(cxGridOffers));
}

void TViewOffersF::LoadSettings2()
{
    const QString file = AskFileName(false);
    if (file.isEmpty())
        return;
    IniLayoutStore ini(file);
    cxGridParts->RestoreLayout(ini, IniKey(cxGridParts));
}

// Returns true just when the design layout was used, which tells PageControl1Change to fit the
// columns once rows are there. Finding a stored layout, running under automation and having no
// data set all give false.
bool TViewOffersF::CxGridRestoreParams()
{
    if (StartedByAutomation() || !cxGridOffers->GetDataSet())
        return false;
    // A layout that shows the grid's own columns of every field, as a list
    // reopened under the grid once left them, was never the user's: the
    // next one in line, at last the default columns, comes instead.
    const QStringList fields = cxGridOffers->ColumnFieldNames();
    // The check comes before the restore, so a rejected layout never touches the grid and the next
    // store gets its turn.
    const auto restored = [this, &fields](LayoutStore &Store, const QString &Key) {
        return !LayoutInFieldOrder(Store, Key, fields) && cxGridOffers->RestoreLayout(Store, Key);
    };
    const int page = ActivePage();
    // The session's own layout, left here by PageControl1Changing, goes before the registry, so
    // changes made since the start are not undone by an older saved state.
    if (const QByteArray &stream = GridLayoutStreams[OfferLayoutStreams::TabStream(page)]; !stream.isEmpty()) {
        LayoutBytes shown(stream);
        if (restored(shown, LayoutBytes::Key()))
            return false;
    }
    LayoutBytes stored = LayoutBytes::FromHex(
        LoadStringFromRegistry(RegistryCurrentUser, OffersRegistryKey(), OfferTabLayoutName(page)));
    if (restored(stored, LayoutBytes::Key()))
        return false;
    RegistryLayoutStore older;
    if (restored(older, OfferTabGridKey(page)))
        return false;
    RestoreOffersLayout(GridLayoutStreams[OfferLayoutStreams::OffersDesign]);
    return true;
}

// --- localisation and header menus -----------------------------------------------------

void TViewOffersF::CxLocalize()
{
    LocalizeGridTexts();
}

// Grid 1 is the order grid and any other number the part grid.
void TViewOffersF::ShowHeaderMenu(int Grid, const QPoint &At)
{
    DBGrid *grid = Grid == 1 ? cxGridOffers : cxGridParts;
    QMenu *menu = HeaderMenu(Grid);
    // The column items come first and follow the grid's columns each time.
    for (QAction *item : menu->actions()) {
        if (item->property("Column").toBool()) {
            menu->removeAction(item);
            // Deletion waits for the event loop, so an item whose signal is still being handled is
            // not destroyed under it.
            item->deleteLater();
        }
    }
    // New column items go in before the first item that stayed. In a menu without items this is
    // null, and insertAction then appends them.
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (int position = 0; position < grid->ColumnCount(); ++position) {
        const QString name = grid->ColumnField(position)->FieldName();
        if (!grid->ColumnCustomizable(name))
            continue;
        auto *item = new QAction(grid->ColumnCaption(name), menu);
        item->setProperty("Column", true);
        item->setCheckable(true);
        item->setChecked(grid->ColumnVisible(name));
        // Connected after setChecked, so setting the initial state does not call back into the
        // grid. The name is captured by value because it has to outlive this loop.
        connect(item, &QAction::toggled, grid, [grid, name](bool visible) { grid->SetColumnVisible(name, visible); });
        menu->insertAction(first, item);
    }
    if (Grid == 1)
        StdHeaderMenuPopup1(menu);
    else
        StdHeaderMenuPopup2(menu);
    // isNull holds for the point (0, 0), so a call with a default point prepares the menu without
    // opening it.
    if (!At.isNull())
        menu->popup(At);
}

namespace {

// The three layout items of a header menu, once: an item with Tag 12 marks
// a menu that has them.
template <class Save, class Load, class Reset>
void AddLayoutItems(QMenu *Menu, QObject *Context, Save save, Load load, Reset reset)
{
    // The menu object is reused between openings, so without this check every opening would add
    // the three items again.
    for (const QAction *item : Menu->actions()) {
        if (item->property("Tag").toInt() == 12)
            return;
    }
    Menu->addSeparator();
    QAction *saveItem = Menu->addAction(TranslateText(QStringLiteral("{Сохранить настройки}")));
    saveItem->setProperty("Tag", 12);
    QObject::connect(saveItem, &QAction::triggered, Context, save);
    QObject::connect(Menu->addAction(TranslateText(QStringLiteral("{Загрузить настройки}"))), &QAction::triggered,
                     Context, load);
    QObject::connect(Menu->addAction(TranslateText(QStringLiteral("{Сбросить настройки}"))), &QAction::triggered,
                     Context, reset);
    Menu->addSeparator();
}

} // namespace

void TViewOffersF::StdHeaderMenuPopup1(QMenu *Menu)
{
    AddLayoutItems(
        Menu, this, [this] { SaveSettings1(); }, [this] { LoadSettings1(); }, [this] { ResetSettings1(); });
}

void TViewOffersF::StdHeaderMenuPopup2(QMenu *Menu)
{
    AddLayoutItems(
        Menu, this, [this] { SaveSettings2(); }, [this] { LoadSettings2(); }, [this] { ResetSettings2(); });
}

// --- category menus and export ---------------------------------------------------------

void TViewOffersF::SOffersAExecute(QAction *Category)
{
    // The sign of the Tag is dropped: both 3 and -3 lead to the menu S3. The names are compared
    // without regard to case, and if no menu matches, nothing opens.
    const QString name = QStringLiteral("S") + QString::number(std::abs(Category->property("Tag").toInt()));
    for (QMenu *menu : findChildren<QMenu *>()) {
        if (menu->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            menu->popup(QCursor::pos());
            return;
        }
    }
}

void TViewOffersF::ShowOfferedCategories()
{
    for (QAction *category : {SOffersA, SDocumentA, SManufactA, SCalcA, STotalA, SInternalA, SExpA, SConstrA, StatusA,
                              ColorsA}) {
        // Tags count from 1 and S from 0, so Tag 3 or -3 picks S[2]. A category listed here needs
        // a nonzero Tag within the size of S; ColorsA is the exception, with its menu in s11.
        const QMenu *menu = category == ColorsA ? s11 : S[size_t(std::abs(category->property("Tag").toInt()) - 1)];
        const QList<QAction *> items = menu->actions();
        // Separators do not count, so a category whose real items are all hidden disappears
        // instead of opening an empty menu.
        category->setVisible(std::any_of(items.begin(), items.end(),
                                         [](const QAction *item) { return !item->isSeparator() && item->isVisible(); }));
    }
}

void TViewOffersF::ExportGridToExcelAExecute()
{
    // The dialog adds the extension itself, so the file it asks before
    // replacing is the one written.
    QFileDialog dialog(this, QString(), QString(), TranslateText(QStringLiteral("{Файлы Excel}")) + QStringLiteral(" (*.xls)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    ExportGridToSpreadsheet(*cxGridOffers, file);
    // The file name goes in after translation, so a translated text has to keep its %s or the name
    // is not shown.
    MessageDlg(TranslateText(QStringLiteral("{Файл \"%s\" сохранен}.")).replace(QStringLiteral("%s"), file),
               TMsgDlgType::mtInformation, mbOK);
}

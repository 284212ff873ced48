/*
 * Shows prepared pages with a tool bar for paging, zooming, searching, printing, exporting,
 * opening, saving and editing memos. The pages belong to the caller and are held by pointer, so
 * loading a file or editing a memo changes the caller's object. The view holds the current page
 * and the mark; page moves go through SetPageIndex, which clamps the index and refreshes the
 * controls. When the pages themselves change, the view must be told before zoom and controls are
 * recomputed, since both read its page index. Errors of type Exception from printing, exporting,
 * loading and saving end as a message here.
 */
#include "platform/ui/report/report_preview.h"

#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/export_registry.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_page_view.h"
#include "platform/ui/report/report_printing.h"
#include "platform/ui/dialog_buttons.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Left in braces because AskReportFileName does the translating.
const QString PreparedFileDescription = QStringLiteral("{Готовый отчет}");
const QString PreparedFileMask = QStringLiteral("*.fp3");
constexpr int ZoomPercents[] = {25, 50, 75, 100, 150, 200, 300};
// The zoom box's fitting modes, apart from its percentages.
constexpr int ZoomPageWidth = -1;
constexpr int ZoomWholePage = -2;

QString Tr(const char *text)
{
    return Exception::Translate(QString::fromUtf8(text));
}

bool HoldsText(const PreparedObject &object, const QString &text)
{
    return object.Kind == ReportObjectKind::Memo && object.Text.contains(text, Qt::CaseInsensitive);
}

// The pages again with one object's text replaced; the report's tables
// follow the pages, so the rest stays shared.
PreparedReport WithText(const PreparedReport &pages, int pageIndex, qsizetype object, const QString &text)
{
    // The object index must be valid for that page; EditMemo checks it before calling.
    PreparedReport result;
    for (int i = 0; i < pages.PageCount(); ++i) {
        PreparedPage page = pages.Page(i);
        if (i == pageIndex)
            page.Objects[object].Text = text;
        result.AddPage(std::move(page));
    }
    return result;
}

// The new text of a memo, as several lines.
bool AskMemoText(QWidget *parent, QString &text)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MemoEditForm"));
    dialog.setWindowTitle(Tr("{Текст}"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QPlainTextEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("MemoText"));
    layout->addWidget(edit);
    layout->addLayout(AddDialogButtons(&dialog, Tr("{Отмена}")).Row);
    dialog.resize(420, 220);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's text is written only on acceptance, so a cancelled dialog leaves it as it was.
    text = edit->toPlainText();
    return true;
}

} // namespace

// Builds the tool bar in the order the buttons appear, then the scrolled view, then the
// connections. ToolBar must exist before the first AddAction, which appends to it, and the closing
// FillExportMenu and SetHooks calls need the menu and the actions already made.
ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar);

    PrintA = AddAction("PrintA", "{Печать}", QKeySequence(Qt::CTRL | Qt::Key_P));
    ExportA = AddAction("ExportA", "{Экспорт}", {});
    ExportMenu = new QMenu(this);
    ExportMenu->setObjectName(QStringLiteral("ExportMenu"));
    ExportA->setMenu(ExportMenu);
    // Formats may register after the preview was made.
    connect(ExportMenu, &QMenu::aboutToShow, this, &ReportPreview::FillExportMenu);
    // ExportA has no handler of its own, so a click on its button has to open the menu straight
    // away.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(ExportA)))
        button->setPopupMode(QToolButton::InstantPopup);
    MailA = AddAction("MailA", "{Почта}", {});
    OpenA = AddAction("OpenA", "{Открыть}", QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveA = AddAction("SaveA", "{Сохранить}", QKeySequence(Qt::CTRL | Qt::Key_S));
    EditA = AddAction("EditA", "{Правка}", {});
    ToolBar->addSeparator();
    FindA = AddAction("FindA", "{Найти}", QKeySequence(Qt::CTRL | Qt::Key_F));
    // Kept off the tool bar; it is reached by its key alone.
    FindNextA = AddAction("FindNextA", "{Найти далее}", QKeySequence(Qt::Key_F3), false);
    ToolBar->addSeparator();
    ZoomBox = new QComboBox(this);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->addItem(Tr("{По ширине}"), ZoomPageWidth);
    ZoomBox->addItem(Tr("{Страница целиком}"), ZoomWholePage);
    for (const int percent : ZoomPercents)
        ZoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    ToolBar->addWidget(ZoomBox);
    ToolBar->addSeparator();
    FirstA = AddIconAction("FirstA", "{Первая страница}", QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home));
    PriorA = AddIconAction("PriorA", "{Предыдущая страница}", QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp));
    PageBox = new QSpinBox(this);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    // Without this, typing 12 would jump to page 1 before reaching page 12.
    PageBox->setKeyboardTracking(false);
    PageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    PageBox->setAlignment(Qt::AlignRight);
    ToolBar->addWidget(PageBox);
    PageCountLabel = new QLabel(this);
    PageCountLabel->setObjectName(QStringLiteral("PageCountLabel"));
    ToolBar->addWidget(PageCountLabel);
    NextA = AddIconAction("NextA", "{Следующая страница}", QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown));
    LastA = AddIconAction("LastA", "{Последняя страница}", QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End));
    ToolBar->addSeparator();
    CloseA = AddAction("CloseA", "{Закрыть}", QKeySequence(Qt::Key_Escape));
    // An embedded preview has nothing to close; ReportPreviewForm shows the action again.
    CloseA->setVisible(false);

    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setBackgroundRole(QPalette::Dark);
    Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    View = new ReportPageView(Scroll);
    Scroll->setWidget(View);
    layout->addWidget(Scroll, 1);

    connect(FirstA, &QAction::triggered, this, [this] { SetPageIndex(0); });
    connect(PriorA, &QAction::triggered, this, [this] { SetPageIndex(PageIndex() - 1); });
    connect(NextA, &QAction::triggered, this, [this] { SetPageIndex(PageIndex() + 1); });
    connect(LastA, &QAction::triggered, this, [this] { SetPageIndex(FPages ? FPages->PageCount() - 1 : 0); });
    // The box counts from 1 and the index from 0, so entering 3 shows index 2.
    connect(PageBox, &QSpinBox::valueChanged, this, [this](int page) { SetPageIndex(page - 1); });
    // The activated signal comes from the user's choice only, so the setCurrentIndex in UpdateZoom
    // does not loop back here.
    connect(ZoomBox, &QComboBox::activated, this, [this](int index) {
        const int zoom = ZoomBox->itemData(index).toInt();
        if (zoom == ZoomPageWidth)
            SetZoom(ZoomMode::PageWidth);
        else if (zoom == ZoomWholePage)
            SetZoom(ZoomMode::WholePage);
        else
            SetZoomPercent(zoom);
    });
    connect(FindA, &QAction::triggered, this, &ReportPreview::AskFind);
    connect(FindNextA, &QAction::triggered, this, [this] {
        if (FFindText.isEmpty())
            AskFind();
        else
            FindNext();
    });
    connect(PrintA, &QAction::triggered, this, &ReportPreview::Print);
    connect(OpenA, &QAction::triggered, this, &ReportPreview::Open);
    connect(SaveA, &QAction::triggered, this, &ReportPreview::Save);
    connect(MailA, &QAction::triggered, this, [this] {
        if (FPages && FHooks.SendMail)
            FHooks.SendMail(*FPages, FTitle);
    });
    // With nothing marked this passes -1, which EditMemo turns away.
    connect(EditA, &QAction::triggered, this, [this] { EditMemo(View->Mark()); });
    connect(View, &ReportPageView::ObjectDoubleClicked, this, &ReportPreview::EditMemo);
    FillExportMenu();
    SetHooks({});
}

QAction *ReportPreview::AddAction(const char *name, const char *text, const QKeySequence &key, bool onToolBar)
{
    auto *action = new QAction(Tr(text), this);
    if (onToolBar)
        ToolBar->addAction(action);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    // An embedded preview answers its keys only while it has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the preview itself makes the shortcut work, even for an action without
    // a tool bar button.
    addAction(action);
    return action;
}

QAction *ReportPreview::AddIconAction(const char *name, const char *text, QStyle::StandardPixmap icon,
                                      const QKeySequence &key)
{
    QAction *action = AddAction(name, text, key);
    action->setIcon(style()->standardIcon(icon));
    // Overrides the tool bar's text-only style for this one button; the action's text still serves
    // as its tooltip.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return action;
}

void ReportPreview::FillExportMenu()
{
    // Rebuilt from the registry at each opening; clearing also deletes the old actions the menu
    // owns, along with their connections.
    ExportMenu->clear();
    for (const ReportExportFilterEntry &entry : ReportExportFilters()) {
        QAction *action = ExportMenu->addAction(Exception::Translate(entry.Caption));
        action->setObjectName(QString(QStringLiteral("Export") + entry.Name));
        // The name is copied into the handler, so it does not depend on the registry entry staying
        // in place.
        connect(action, &QAction::triggered, this, [this, name = entry.Name] { Export(name); });
    }
}

// Stores the pointer without taking ownership, so the pages must outlive their use here; null
// shows an empty preview. The last search text is kept, but the hit is dropped because its indexes
// belong to the former pages. The view starts again at page 0.
void ReportPreview::SetPages(PreparedReport *pages, const QString &title)
{
    FPages = pages;
    FTitle = title;
    FHitPage = -1;
    FHitObject = -1;
    View->SetPages(pages);
    PagesChanged();
}

void ReportPreview::SetHooks(ReportPreviewHooks hooks)
{
    FHooks = std::move(hooks);
    // The mail button appears only when there is a hook to do the sending.
    MailA->setVisible(bool(FHooks.SendMail));
    EditA->setVisible(FHooks.AllowEdit);
}

int ReportPreview::PageIndex() const
{
    return View->Page();
}

void ReportPreview::SetPageIndex(int index)
{
    if (!FPages || FPages->PageCount() == 0)
        return;
    // Clamping lets callers pass an index just outside the range: going back from page 0 asks for
    // -1 and stays at 0.
    View->SetPage(qBound(0, index, FPages->PageCount() - 1));
    Scroll->verticalScrollBar()->setValue(0);
    UpdateControls();
}

void ReportPreview::SetZoom(ZoomMode mode)
{
    FZoom = mode;
    UpdateZoom();
}

void ReportPreview::SetZoomPercent(int percent)
{
    // Values outside 10 to 800 are pulled to the nearest limit, so 5 becomes 10.
    FPercent = qBound(10, percent, 800);
    FZoom = ZoomMode::Percent;
    UpdateZoom();
}

double ReportPreview::Scale() const
{
    return View->Scale();
}

// Works out the scale from the zoom mode, hands it to the view and brings the zoom box in line.
// The page index must already be valid for FPages, because the fitting modes read that page's
// size.
void ReportPreview::UpdateZoom()
{
    // 100 percent means one pixel a unit at 96 dpi; 150 percent on a 120 dpi screen gives 1.5 *
    // 120 / 96 = 1.875.
    double scale = FPercent / 100.0 * logicalDpiX() / 96.0;
    if (FZoom != ZoomMode::Percent && FPages && FPages->PageCount() > 0) {
        const QSizeF page = FPages->Page(PageIndex()).Size;
        // Room for the page as if the vertical scroll bar were there, so width fitting never flips it.
        const QSize room = Scroll->maximumViewportSize() -
                           QSize(Scroll->verticalScrollBar()->sizeHint().width(), 0) -
                           QSize(2 * ReportPageView::Gap, 2 * ReportPageView::Gap);
        // A viewport 1000 wide with a 16 pixel scroll bar leaves 1000 - 16 - 20 = 964, so a page
        // 800 wide gets scale 1.205.
        const double width = room.width() / page.width();
        scale = FZoom == ZoomMode::PageWidth ? width : qMin(width, room.height() / page.height());
    }
    // A very small window can leave no room or a negative one; the floor keeps the scale positive,
    // which ObjectAt needs because it divides by it.
    View->SetScale(qMax(0.05, scale));
    const int zoom = FZoom == ZoomMode::PageWidth   ? ZoomPageWidth
                     : FZoom == ZoomMode::WholePage ? ZoomWholePage
                                                    : FPercent;
    // A percentage missing from the list, such as 120, gives index -1 and leaves the box without a
    // selection.
    ZoomBox->setCurrentIndex(ZoomBox->findData(zoom));
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A percentage does not depend on the window's size, so only the fitting modes are recomputed.
    if (FZoom != ZoomMode::Percent)
        UpdateZoom();
}

void ReportPreview::PagesChanged()
{
    // Goes first because it clamps the page index that the next two calls read.
    View->PagesChanged();
    UpdateZoom();
    UpdateControls();
}

void ReportPreview::UpdateControls()
{
    const int count = FPages ? FPages->PageCount() : 0;
    const int page = PageIndex();
    // Setting the range or value would otherwise emit valueChanged and re-enter SetPageIndex,
    // which scrolls back to the top.
    const QSignalBlocker blocker(PageBox);
    PageBox->setRange(count > 0 ? 1 : 0, count);
    // On index 2 of 5 pages the box shows 3 and the label 5; without pages both show 0.
    PageBox->setValue(count > 0 ? page + 1 : 0);
    PageCountLabel->setText(QStringLiteral(" / %1 ").arg(count));
    FirstA->setEnabled(page > 0);
    PriorA->setEnabled(page > 0);
    NextA->setEnabled(page + 1 < count);
    LastA->setEnabled(page + 1 < count);
    for (QAction *action : {PrintA, ExportA, MailA, SaveA, FindA, FindNextA, EditA})
        action->setEnabled(count > 0);
}

void ReportPreview::AskFind()
{
    QString text = FFindText;
    // The last search text is offered again; cancelling or an empty answer leaves the earlier
    // search as it was.
    if (InputQuery(Tr("{Поиск}"), Tr("{Найти текст}"), text) && !text.isEmpty())
        Find(text);
}

bool ReportPreview::Find(const QString &text)
{
    FFindText = text;
    FHitPage = -1;
    // A new search begins at the first object of the page being shown, not at the start of the
    // report.
    return FindFrom(PageIndex(), 0);
}

bool ReportPreview::FindNext()
{
    // Without an earlier hit, or after a search that failed, the search starts over from the shown
    // page. Otherwise it goes on behind the last hit, even if the user has since turned to another
    // page.
    if (FHitPage < 0)
        return Find(FFindText);
    return FindFrom(FHitPage, HitObject() + 1);
}

// Looks for FFindText from the given object on, wrapping past the last page. A hit is remembered,
// shown, marked and scrolled into view; a miss clears the hit and the mark and tells the user.
bool ReportPreview::FindFrom(int page, qsizetype object)
{
    const int count = FPages ? FPages->PageCount() : 0;
    if (count == 0 || FFindText.isEmpty())
        return false;
    // Every page once, and the starting page again up to where the search began.
    for (int step = 0; step <= count; ++step) {
        // With 3 pages and a start on page 1, object 4, the order is page 1 from object 4, page 2,
        // page 0, then page 1 from object 0. The last round lets the only match in a report be
        // found again.
        const int index = (page + step) % count;
        const QList<PreparedObject> &objects = FPages->Page(index).Objects;
        const qsizetype from = step == 0 ? object : 0;
        for (qsizetype i = from; i < objects.size(); ++i)
            if (HoldsText(objects[i], FFindText)) {
                FHitPage = index;
                FHitObject = i;
                // Must come before marking and scrolling: changing the page clears the mark, and
                // SetPageIndex moves the scroll bar to the top.
                SetPageIndex(index);
                View->SetMark(i);
                const QRectF rect = objects[i].Rect;
                // Turns page units into view pixels: a centre at (200, 300) with scale 1.5 lands
                // at (310, 460).
                Scroll->ensureVisible(int((rect.center().x()) * Scale()) + ReportPageView::Gap,
                                      int((rect.center().y()) * Scale()) + ReportPageView::Gap);
                return true;
            }
    }
    FHitPage = -1;
    FHitObject = -1;
    View->SetMark(-1);
    MessageDlg(Tr("{Текст не найден}"), TMsgDlgType::mtInformation, mbOK);
    return false;
}

void ReportPreview::Print()
{
    if (!FPages)
        return;
    ReportPrintJob job;
    job.PrinterName = FHooks.PrinterName;
    job.ShowDialog = FHooks.ShowPrintDialog;
    job.OnPrinted = FHooks.OnPrinted;
    // Caught here because Qt does not support exceptions leaving a slot.
    try {
        PrintPreparedReport(*FPages, job, this);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// The save dialog asked about the name chosen; a format that writes other
// files under it (a picture a page) asks about those that are there already.
bool ReportPreview::MayReplaceFilesWritten(const ReportExportFilter &filter, const QString &fileName) const
{
    QStringList present;
    for (const QString &file : filter.FilesWritten(fileName, FPages->PageCount()))
        if (file != fileName && QFileInfo::exists(file))
            present << QDir::toNativeSeparators(file);
    // With nothing else to overwrite the answer is yes without a question; otherwise one message
    // lists all the files found, and only Yes lets the export go on.
    return present.isEmpty()
           || MessageDlg(QStringLiteral("{Файл существует. Перезаписать?}"), present.join(u'\n'), TMsgDlgType::mtWarning,
                         mbYes | mbCancel)
                  == mrYes;
}

// Sets the filter up in steps: a default name from the title, then the caller's PrepareExport
// hook, then the file question and the progress display. The hook runs after the default name is
// set, so it can replace it.
void ReportPreview::Export(const QString &filterName)
{
    std::unique_ptr<ReportExportFilter> filter = CreateReportExportFilter(filterName);
    // An unknown filter name yields no filter, and the export ends quietly.
    if (!FPages || !filter)
        return;
    const auto entry = std::find_if(ReportExportFilters().begin(), ReportExportFilters().end(),
                                    [&](const ReportExportFilterEntry &e) { return e.Name == filterName; });
    const QString description = entry != ReportExportFilters().end() ? entry->Caption : filterName;
    filter->SetFileName(FTitle.isEmpty() ? QString() : FTitle + filter->Extension());
    if (FHooks.PrepareExport)
        FHooks.PrepareExport(*filter);
    filter->SetDialog([this, description](ReportExportFilter &target) {
        const QString fileName = AskReportFileName(this, ReportFileMode::Save, description,
                                                   QLatin1Char('*') + target.Extension(), target.FileInDefaultPath());
        // Cancelling the file question and refusing to overwrite both count as no, and the
        // target's name stays unchanged.
        if (fileName.isEmpty() || !MayReplaceFilesWritten(target, fileName))
            return false;
        target.SetFileName(fileName);
        return true;
    });
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setLabelText(Tr("{Экспорт}"));
    // The progress callback has no way to stop the filter, so no cancel button is offered.
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(500);
    // A new QProgressDialog starts its own timer and would appear even if no progress came; reset
    // stops that until the first setValue.
    progress.reset();
    filter->SetProgress([&progress](int page, int pageCount) {
        progress.setMaximum(pageCount);
        // For a modal dialog setValue also processes events, which keeps the window painted during
        // a long export.
        progress.setValue(page);
    });
    try {
        filter->Export(*FPages, FTitle);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void ReportPreview::Open()
{
    if (!FPages)
        return;
    const QString fileName = AskReportFileName(this, ReportFileMode::Open, PreparedFileDescription, PreparedFileMask);
    if (fileName.isEmpty())
        return;
    try {
        // Loads into the caller's object, so the caller sees the opened pages too.
        FPages->LoadFromFile(fileName);
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    // The old hit's indexes mean nothing in the loaded pages.
    FHitPage = -1;
    FHitObject = -1;
    // Page 0 is chosen before PagesChanged so that zoom and controls are worked out for the first
    // page.
    View->SetPage(0);
    PagesChanged();
}

void ReportPreview::Save()
{
    if (!FPages)
        return;
    // The title "Sales" suggests "Sales.fp3"; without a title no name is suggested.
    const QString fileName = AskReportFileName(this, ReportFileMode::Save, PreparedFileDescription, PreparedFileMask,
                                               FTitle.isEmpty() ? QString() : FTitle + QStringLiteral(".fp3"));
    if (fileName.isEmpty())
        return;
    try {
        FPages->SaveToFile(fileName);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void ReportPreview::EditMemo(qsizetype object)
{
    // Marking comes before the checks, so a double click frames an object even when editing is not
    // allowed, and -1 removes the frame.
    View->SetMark(object);
    if (!FHooks.AllowEdit || !FPages || object < 0)
        return;
    const int page = PageIndex();
    const QList<PreparedObject> &objects = FPages->Page(page).Objects;
    if (object >= objects.size() || objects[object].Kind != ReportObjectKind::Memo)
        return;
    QString text = objects[object].Text;
    // Unchanged text leaves the pages alone and spares a repaint.
    if (!AskMemoText(this, text) || text == objects[object].Text)
        return;
    *FPages = WithText(*FPages, page, object, text);
    // The objects reference points into the pages just replaced and must not be read from here on.
    // Page count and sizes are the same as before, so the view alone needs refreshing.
    View->PagesChanged();
    // PagesChanged cleared the mark, so it is set again on the edited memo.
    View->SetMark(object);
}

ReportPreviewForm::ReportPreviewForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportPreviewForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Preview = new ReportPreview(this);
    layout->addWidget(Preview);
    Preview->CloseA->setVisible(true);
    connect(Preview->CloseA, &QAction::triggered, this, &QDialog::reject);
    resize(1024, 768);
}

// Blocks until the dialog closes, so holding the caller's pages by pointer is enough. An empty
// title gets a general window caption, but the preview still receives it empty and suggests no
// file name from it.
void ShowPreparedReport(PreparedReport &pages, const QString &title, const ReportPreviewHooks &hooks, QWidget *parent)
{
    ReportPreviewForm form(parent);
    form.setWindowTitle(title.isEmpty() ? Tr("{Просмотр отчета}") : title);
    form.Preview->SetHooks(hooks);
    form.Preview->SetPages(&pages, title);
    form.exec();
}

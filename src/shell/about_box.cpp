/*
 * Builds the about box and the change history behind it, and keeps the drag-copy cursor for the
 * life of a scope object. Release notes pass from the resources into the memos of a hidden TVHF,
 * are read back through the global VHF, become HTML in HistoryPage and AddTextToHistory, and end
 * up in a modal TVHAboutF. The about box also starts the program again to register it for
 * automation, and opens the update window through a maintenance hook, logging in first when no
 * session runs.
 */
#include "shell/about_box.h"

#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/link_label.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/maker_links.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "shell/login_f.h"
#include "shell/maintenance_hooks.h"
#include "shell/maker_pictures.h"
#include "shell/program_info.h"
#include "shell/work_session.h"

#include <QProgressBar>

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>

TVHF *VHF = nullptr;

TVHF::TVHF(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VHF"));
    auto *layout = new QVBoxLayout(this);
    TR = new QTabWidget(this);
    TR->setObjectName(QStringLiteral("TR"));
    layout->addWidget(TR);
    for (int build = 1; build <= VersionHistoryCount; ++build) {
        QFile notes(QStringLiteral(":/history/m%1.txt").arg(build));
        // A build without notes gets no tab, so a tab's index does not give its build: with no
        // notes for build 2, build 3 sits at index 1. Lookups go by the memo's name instead.
        if (!notes.open(QIODevice::ReadOnly))
            continue;
        auto *sheet = new QWidget(TR);
        sheet->setObjectName(QStringLiteral("t%1").arg(build));
        auto *memo = new QPlainTextEdit(sheet);
        memo->setObjectName(QStringLiteral("m%1").arg(build));
        memo->setPlainText(QString::fromUtf8(notes.readAll()));
        TR->addTab(sheet, QString::number(build));
    }
    // The first instance becomes the shared one. A later instance leaves the pointer alone, and
    // the test in the destructor keeps its end from clearing it.
    if (!VHF)
        VHF = this;
}

TVHF::~TVHF()
{
    if (VHF == this)
        VHF = nullptr;
}

QStringList TVHF::MemoLines(int Build) const
{
    // The memo is a grandchild or deeper, inside a sheet of the tab widget; findChild searches
    // recursively by default and so reaches it.
    const auto *memo = findChild<QPlainTextEdit *>(QStringLiteral("m%1").arg(Build));
    // Blank lines are dropped, so notes of nothing but line breaks count as no notes.
    return memo ? memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

void AddTextToHistory(QString &Page, int Build, const QStringList &Lines)
{
    // The number is padded with zeros to three digits: 7 is shown as 007, while 1234 stays whole.
    Page += QStringLiteral("<h2>Сборка %1:</h2><ul>").arg(Build, 3, 10, QLatin1Char('0'));
    // The tags form the outer loop, so lines are regrouped by tag and keep their order within a
    // group: "[F] a", "[N] b" comes out as b in green, then a in blue.
    for (const HistoryTag &tag : HistoryTagColors) {
        bool added = false;
        for (const QString &line : Lines) {
            if (line.left(3) != QLatin1String(tag.Tag))
                continue;
            // The three characters of the tag are cut off and the colour takes their place. The
            // line is appended after arg has run, so a "%1" inside it stays as written.
            Page += QStringLiteral("<li style=\"color: %1;\">").arg(QLatin1String(tag.Colour)) + line.mid(3) +
                    QStringLiteral("</li>");
            added = true;
        }
        if (added)
            Page += QLatin1Char('\r');
    }
    Page += QStringLiteral("</ul>");
}

QString HistoryPage(int Newest, const std::function<QStringList(int Build)> &MemoLines)
{
    QString page = QStringLiteral(
        "<html><head><style>h1 {font-size: 20px;} h2 {font-size: 14px;} "
        "body {font-size: 12px; line-height: 20px;}</style></head><body>"
        "<h1 align=\"center\">История изменений ") + ProductTitle() + QStringLiteral("</h1>");
    // Counts down so that the newest build comes first; with Newest at 0 the page has only its
    // title.
    for (int build = Newest; build >= 1; --build) {
        const QStringList lines = MemoLines(build);
        // Only an empty list leaves the section out. A build whose lines all lack a known tag
        // still gets its heading, over an empty list.
        if (!lines.isEmpty())
            AddTextToHistory(page, build, lines);
    }
    return page + QStringLiteral("</body></html>");
}

TVHAboutF::TVHAboutF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VHAboutF"));
    setWindowTitle(QStringLiteral("История изменений Brelmox"));
    auto *layout = new QVBoxLayout(this);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(BitBtn1);
    layout->addLayout(bottom);
    // The size the window returns to when the user leaves the maximised state.
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void WebBrowserLoadHtml(QTextBrowser *Browser, const QString &Html)
{
    Browser->setHtml(Html);
}

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("{О программе}"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabItem1 = new QWidget(PageControl1);
    TabItem1->setObjectName(QStringLiteral("TabItem1"));
    auto *page = new QVBoxLayout(TabItem1);
    ProductLabel = new QLabel(ProductTitle(), TabItem1);
    ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
    QFont titleFont = ProductLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    ProductLabel->setFont(titleFont);
    ContactLabel = new QLabel(QStringLiteral("{Программа расчета и производства окон и дверей}"), TabItem1);
    ContactLabel->setObjectName(QStringLiteral("ContactLabel"));
    ContactLabel->setWordWrap(true);
    auto *titleRow = new QHBoxLayout;
    auto *logo = new QLabel(TabItem1);
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setPixmap(MakerLogo(40));
    titleRow->addWidget(logo);
    titleRow->addWidget(ProductLabel, 1);
    page->addLayout(titleRow);
    page->addWidget(ContactLabel);
    auto *contacts = new QFormLayout;
    for (const MakerContact &contact : MakerContacts()) {
        auto *link = new LinkLabel(contact.Name, contact.Address, TabItem1);
        link->setText(contact.Shown);
        ContactLinks << link;
        auto *caption = new QLabel(contact.Caption, TabItem1);
        caption->setObjectName(contact.Name + QStringLiteral("Caption"));
        contacts->addRow(caption, link);
    }
    page->addLayout(contacts);
    page->addStretch(1);
    auto *commands = new QHBoxLayout;
    HistoryButton = new QPushButton(QStringLiteral("{История изменений}"), TabItem1);
    HistoryButton->setObjectName(QStringLiteral("HistoryButton"));
    connect(HistoryButton, &QPushButton::clicked, this, &TAboutBox::HistoryAExecute);
    UpdatesButton = new QPushButton(QStringLiteral("{Получение обновлений}"), TabItem1);
    UpdatesButton->setObjectName(QStringLiteral("UpdatesButton"));
    // Read once, here, so the hook has to be set before the box is created for the button to show.
    UpdatesButton->setVisible(bool(ShellMaintenanceHooks().ShowUpdates));
    connect(UpdatesButton, &QPushButton::clicked, this, &TAboutBox::GetUpdatesAExecute);
    OLE = new QPushButton(QStringLiteral("OLE"), TabItem1);
    OLE->setObjectName(QStringLiteral("OLE"));
    connect(OLE, &QPushButton::clicked, this, &TAboutBox::OLEClick);
    StartProgram = [](const QStringList &Arguments) {
        // QProcess::execute gives -2 when the program cannot start and -1 when it crashes, so only
        // an exit code of 0 counts as success.
        return QProcess::execute(QCoreApplication::applicationFilePath(), Arguments) == 0;
    };
    commands->addWidget(HistoryButton);
    commands->addWidget(UpdatesButton);
    commands->addWidget(OLE);
    commands->addStretch(1);
    page->addLayout(commands);
    PageControl1->addTab(TabItem1, QStringLiteral("{О программе}"));
    layout->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(OKButton);
    layout->addLayout(bottom);
    resize(440, 300);
    // Runs after the widgets and their captions in braces exist. The version is added to the tab
    // afterwards, so it does not become part of the text to translate.
    TranslateForm(this);
    if (!Program().VersionText.isEmpty())
        PageControl1->setTabText(0, PageControl1->tabText(0) + QLatin1Char(' ') + Program().VersionText);
    PageControl1->setCurrentWidget(TabItem1);
}

QString TAboutBox::HistoryText() const
{
    // Without a VHF every build gives no lines, and the page is left with its title alone.
    return HistoryPage(VersionHistoryCount,
                       [](int build) { return VHF ? VHF->MemoLines(build) : QStringList(); });
}

void TAboutBox::HistoryAExecute()
{
    TVHAboutF history(this);
    WebBrowserLoadHtml(history.WebBrowser1, HistoryText());
    history.exec();
}

void TAboutBox::OLEClick()
{
    if (StartProgram({QStringLiteral("/regserver")}))
        MessageDlg(TranslateText(QStringLiteral("{Программа зарегистрирована как сервер автоматизации}")),
                   TMsgDlgType::mtInformation, mbOK);
    else
        MessageDlg(TranslateText(QStringLiteral("{Не удалось зарегистрировать объект автоматизации}")),
                   TMsgDlgType::mtError, mbOK);
}

void TAboutBox::GetUpdatesAExecute()
{
    const MaintenanceHooks &hooks = ShellMaintenanceHooks();
    if (!hooks.ShowUpdates || !LoginF)
        return;
    // Without a working session the window logs in only to read the catalogue.
    if (!Session().Created(SessionSlot::ViewOffersF)) {
        // The flag belongs to the whole process, so it is up only around the login and is lowered
        // before the result is looked at; a refused login then does not leave it set.
        Flags().ConnectOnly = true;
        const bool connected = LoginF->ConnectAExecute();
        Flags().ConnectOnly = false;
        // Done before the check, so the login window's progress bar goes back to zero after a
        // refused login too.
        LoginF->PB->setValue(0);
        if (!connected)
            return;
    }
    LockFormControls(LoginF);
    try {
        hooks.ShowUpdates(this);
    } catch (const Exception &error) {
        // Unlocked before the message, so the login window's controls are not left locked while
        // the error is shown; the return keeps the unlock below from running a second time.
        UnlockFormControls(LoginF);
        ShowError(error);
        return;
    }
    UnlockFormControls(LoginF);
}

namespace {

std::unique_ptr<QCursor> &DragCopy()
{
    // Only the empty holder is static. The cursor itself is made and freed by the scope object,
    // because a pixmap cursor needs a living QGuiApplication: the scope has to begin after the
    // application and end before it.
    static std::unique_ptr<QCursor> cursor;
    return cursor;
}

} // namespace

DragCopyCursorScope::DragCopyCursorScope()
{
    // The hot spot is the pixel at (1, 1), next to the picture's top left corner.
    DragCopy() = std::make_unique<QCursor>(QPixmap(QStringLiteral(":/cursors/drag_copy.png")), 1, 1);
}

DragCopyCursorScope::~DragCopyCursorScope()
{
    DragCopy().reset();
}

const QCursor *DragCopyCursor()
{
    // The pointer is borrowed and dangles once the scope ends, so callers should ask again instead
    // of storing it, and handle nullptr.
    return DragCopy().get();
}

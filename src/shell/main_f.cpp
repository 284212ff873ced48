/*
 * Runs the model-selection dialog, which owns the session's shared containers and ties the
 * calculation windows to the calculation state. The constructor builds the widgets and actions,
 * translates them, then takes configuration, build number, logo and parameters from FSource, whose
 * callbacks may each be empty. Clicks on labels that carry an address pass through one event
 * filter to OpenAddress, which picks a help topic or a web page. SetCalcWindows has to come before
 * the methods that load or recalculate a model, because they hand Panel() and Designer() to free
 * functions and both throw while unset.
 */
#include "shell/main_f.h"

#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/stored_construction.h"
#include "data/dm/dm_f.h"
#include "data/results/sc_thread.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/picture_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/platform_dialogs.h"
#include "pricing/ui/ch_params_to_ctrl.h"
#include "foundation/connection_values.h"
#include "foundation/process_flags.h"
#include "foundation/utils/command_line.h"
#include "shell/config_grid.h"
#include "shell/help.h"
#include "shell/help_key.h"
#include "shell/login_f.h"
#include "shell/main_containers.h"
#include "shell/named_label.h"
#include "shell/program_info.h"
#include "shell/session_marker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

Tmain *mainF = nullptr;

namespace {

// Name becomes the action's object name, which is the key for Action() and, for commands carried
// out elsewhere, the key in MainCommandHooks().
struct ActionDef {
    const char *Name;
    const char *Caption;
    QKeySequence Shortcut;
};

// A new row needs either its own branch in CreateActions or an entry in MainCommandHooks() under
// the same name; with neither, triggering the action does nothing. An empty key sequence means no
// shortcut.
const ActionDef ActionDefs[] = {
    {"AboutA", "{О программе}", {}},
    {"LoadFromFileA", "{Загрузить конструкцию}", {}},
    {"OffersViewA", "{Заказы}", {}},
    {"CalcsViewA", "{Просчеты}", {}},
    {"ManViewA", "{Производство}", {}},
    {"DesignReportA", "{Дизайнер отчетов}", QKeySequence(Qt::CTRL | Qt::Key_W)},
    {"EditReportA", "{Редактор отчета}", {}},
    {"ChCurrA", "{Валюта}", {}},
    {"SettingsA", "{Пользовательские настройки}", {}},
    {"ConfiGA", "{Конфигуратор базы данных}", {}},
    {"ConfiGOnlyA", "{Конфигуратор базы данных (без возможности редактировать цены)}", {}},
    {"OstConstructionsA", "{Готовые изделия}", {}},
    {"OstpanesA", "{Готовые стеклопакеты}", {}},
    {"DirectionsA", "{Направления}", {}},
    {"NoticeA", "{Уведомления}", QKeySequence(Qt::CTRL | Qt::Key_I)},
    {"LoadParams", "{Загрузить параметры окна}", {}},
    {"SaveParams", "{Сохранить параметры окна}", {}},
    {"DownloadsHelpA", "{Загрузить справку}", QKeySequence(Qt::CTRL | Qt::Key_F2)},
};

constexpr int HelpTopic = 3010000;

// The logo the reports print while the configuration holds none.
QImage BuiltInLogo()
{
    QImage image(240, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    // A size in pixels rather than points keeps the text in proportion to the 64-pixel-high image
    // whatever the screen resolution.
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x4e, 0x8c));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Brelmox"));
    return image;
}

// The promotional panels: a title and a line under it, each leading to the
// program's site.
struct PromoDef {
    const char *Title;
    const char *Text;
};
// CreatePromoPanels and the random pick in ShowEvents both use the literal 3, so a change in the
// number of rows has to be made there too, and PromoPanels must have room for it.
const PromoDef Promos[3] = {
    {"{Руководство пользователя}", "{Ответы на вопросы о работе с программой}"},
    {"{Обновления программы}", "{Новые возможности каждой сборки}"},
    {"{Служба поддержки пользователей Brelmox}", "{Помощь в настройке программы и базы данных}"},
};

// The texts are translated while they are drawn, because once they are pixels TranslateForm cannot
// reach them. The picture therefore keeps the language that was set when the window was made.
QImage PromoPicture(const PromoDef &Promo)
{
    QImage image(320, 96, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0x4f, 0x8f, 0xc8));
    // A new QImage holds uninitialised pixels, so the gradient has to cover the whole rectangle
    // before any text is drawn.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    // The title takes rows 10 to 49 and the text under it rows 52 to 87, so the two boxes stay
    // apart within the height of 96 even when both wrap.
    painter.drawText(QRect(12, 10, image.width() - 24, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     TranslateText(QString::fromUtf8(Promo.Title)));
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(12, 52, image.width() - 24, 36), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     TranslateText(QString::fromUtf8(Promo.Text)));
    return image;
}

// A label whose click opens the address in its hint.
constexpr const char *AddressLinkProperty = "AddressLink";

// The property is what tells eventFilter that a label is a link; a label watched by the filter but
// lacking the property is ignored. The hand cursor is only the visible sign.
void MakeAddressLink(QLabel *Label, QObject *Filter)
{
    Label->setProperty(AddressLinkProperty, true);
    Label->setCursor(Qt::PointingHandCursor);
    Label->installEventFilter(Filter);
}

bool HideInTray()
{
    return ProgramCommandLine().FindSwitch(QStringLiteral("HIDEINTRAY"));
}

// Shows or hides a window. A dialog hidden in its modal loop stays in it,
// so the session that it runs goes on while it is out of sight.
void SetWindowShown(QWidget *Window, bool Shown)
{
    // The qualified call goes past QDialog::setVisible, which on hiding would leave the loop
    // started by exec() and so end the dialog.
    Window->QWidget::setVisible(Shown);
}

QPushButton *NamedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The map is created on first use and lasts for the whole process, so commands can be registered
// before a Tmain exists.
MainCommands &MainCommandHooks()
{
    static MainCommands commands;
    return commands;
}

// FSource is moved in before the body runs, since the body already reads flags and reports
// progress through it. Captions in braces stay raw until TranslateForm, so the widgets that carry
// them must exist by then; text set later, such as the version in SetObnLabels, has to be
// translated by the code that sets it.
Tmain::Tmain(MainSource Source, QWidget *parent)
    : QDialog(parent)
    , FSource(std::move(Source))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("{Выбор модели}"));
    resize(980, 640);

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *modelBox = new QGroupBox(QStringLiteral("{Выбранная модель в базе}"), this);
    modelBox->setObjectName(QStringLiteral("ModelGB"));
    auto *modelLayout = new QVBoxLayout(modelBox);
    CreatePromoPanels(modelBox);
    CreateNoticePanel(modelBox);
    auto *panels = new QHBoxLayout;
    for (QFrame *panel : PromoPanels)
        panels->addWidget(panel, 0, Qt::AlignTop | Qt::AlignLeft);
    panels->addStretch(1);
    panels->addWidget(NoticePanel, 0, Qt::AlignTop | Qt::AlignRight);
    modelLayout->addLayout(panels);
    modelLayout->addStretch(1);
    const QString site = Help().Site();
    LocalWarning = AddressLabel(modelBox, "LocalWarning", QStringLiteral("{Программа работает в локальном режиме}!"),
                                site);
    ServerWarning = AddressLabel(modelBox, "ServerWarning",
                                 QStringLiteral("{Рекомендуется установить сервер баз данных} FireBird!"), site);
    for (QLabel *warning : {LocalWarning, ServerWarning}) {
        warning->setStyleSheet(QStringLiteral("color: red;"));
        // An empty server prefix is taken as local mode. It is read once here, so both warnings
        // appear together or not at all.
        warning->setVisible(Connection().ServerPrefix.isEmpty());
        modelLayout->addWidget(warning);
    }
    modelLayout->addSpacing(12);
    AboutLink = AddressLabel(modelBox, "AboutLink", QStringLiteral("{О программе}"), site);
    AboutLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    modelLayout->addWidget(AboutLink);
    GuideLink = NamedLabel(modelBox, "GuideLink",
                           QStringLiteral("<a href=\"help\">{Руководство пользователя} (F1)</a>"));
    // The link target "help" only makes Qt emit linkActivated; the handler ignores its value. This
    // label is not marked as an address link, so eventFilter plays no part in its clicks.
    connect(GuideLink, &QLabel::linkActivated, this, [] {
        if (LoginF)
            LoginF->ShowHelpIndex();
    });
    modelLayout->addWidget(GuideLink);
    TimerHideW = new QTimer(this);
    TimerHideW->setObjectName(QStringLiteral("TimerHideW"));
    TimerHideW->setSingleShot(true);
    // One minute, counted from showEvent, which restarts the timer each time the window is shown.
    TimerHideW->setInterval(60000);
    connect(TimerHideW, &QTimer::timeout, this, &Tmain::HideHints);
    left->addWidget(modelBox, 3);
    left->addWidget(CreatePreview(this), 2);
    body->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *baseBox = new QGroupBox(QStringLiteral("{База моделей}"), this);
    baseBox->setObjectName(QStringLiteral("BaseGB"));
    auto *baseLayout = new QVBoxLayout(baseBox);
    auto *models = new QListWidget(baseBox);
    models->setObjectName(QStringLiteral("ModelsList"));
    baseLayout->addWidget(NamedLabel(baseBox, "ModelsNameCaption", QStringLiteral("{Наименование}")));
    baseLayout->addWidget(models);
    auto *operations = new QGroupBox(QStringLiteral("{Операции с моделями}"), this);
    operations->setObjectName(QStringLiteral("OperationsGB"));
    auto *operationsLayout = new QHBoxLayout(operations);
    operationsLayout->addWidget(NamedButton(operations, "LoadButton", QStringLiteral("{Загрузить}")));
    operationsLayout->addWidget(NamedButton(operations, "NewButton", QStringLiteral("{Новая модель}")));
    operationsLayout->addWidget(NamedButton(operations, "DeleteButton", QStringLiteral("{Удалить}")));
    auto *imposts = new QGroupBox(QStringLiteral("{Цельные импоста при создании}:"), this);
    imposts->setObjectName(QStringLiteral("ImpostsGB"));
    auto *impostsLayout = new QHBoxLayout(imposts);
    VertImpostsRB = new QRadioButton(QStringLiteral("{вертикальные}"), imposts);
    VertImpostsRB->setObjectName(QStringLiteral("VertImpostsRB"));
    HorzImpostsRB = new QRadioButton(QStringLiteral("{горизонтальные}"), imposts);
    HorzImpostsRB->setObjectName(QStringLiteral("HorzImpostsRB"));
    impostsLayout->addWidget(VertImpostsRB);
    impostsLayout->addWidget(HorzImpostsRB);
    right->addWidget(baseBox, 1);
    right->addWidget(operations);
    right->addWidget(CreateConfigBox(this));
    right->addWidget(imposts);
    body->addLayout(right, 2);
    layout->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(NamedLabel(this, "UpdateCaption", QStringLiteral("{Обновление}:")));
    Label2 = NamedLabel(this, "Label2", QString());
    bottom->addWidget(Label2);
    bottom->addSpacing(24);
    bottom->addWidget(NamedLabel(this, "VersionCaption", QStringLiteral("{Версия программы}:")));
    Label3 = NamedLabel(this, "Label3", QString());
    bottom->addWidget(Label3);
    bottom->addStretch(1);
    CloseButton = NamedButton(this, "CloseButton", QStringLiteral("{Закрыть}"));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    // The actions come before the menu because Action() searches FActions, which is empty until
    // CreateActions has filled it.
    CreateActions();
    auto *menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = menus->addMenu(QStringLiteral("{Файл}"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(Action(QStringLiteral("LoadFromFileA")));
    layout->setMenuBar(menus);
    TranslateForm(this);
    AddHelpKey(this, HelpTopic);
    (ConfigFlag(QStringLiteral("FIV")) ? VertImpostsRB : HorzImpostsRB)->setChecked(true);
    PrepareSessionPaneSizes();
    Work = std::make_unique<MainWorkContainers>();
    // The writer stores each position's report figures where the script
    // reports read them.
    SetOffersRepSuffix(QStringLiteral("d"));
    // Both configurator actions start hidden, and unlike SettingsA they are not shown again by the
    // end of this constructor.
    Action(QStringLiteral("ConfiGA"))->setVisible(false);
    Action(QStringLiteral("ConfiGOnlyA"))->setVisible(false);
    // This property sets the configurator without price editing apart from the full one, which
    // gets no such mark here.
    Action(QStringLiteral("ConfiGOnlyA"))->setProperty("Tag", 1);
    Gauge(94);
    ShowConnectionInTitle();
    SetObnLabels();
    Gauge(95);
    CheckMinimumBuild();
    // The logo has to be settled before CreateLogoCD, which copies Logo into its record; the other
    // way round the record would hold an empty picture.
    LoadLogo();
    Gauge(96);
    CreateLogoCD();
    if (LoginF)
        if (auto *tray = LoginF->findChild<QSystemTrayIcon *>(QStringLiteral("LoginTrayIcon")))
            connect(tray, &QSystemTrayIcon::activated, this, &Tmain::TrayIconActivated);
    LoadParams();
    Action(QStringLiteral("SettingsA"))->setVisible(true);
}

// Builds the search field and the two filters. Only the sash-count buttons are connected here; the
// other controls are kept in members, with object names to find them by.
QWidget *Tmain::CreatePreview(QWidget *parent)
{
    auto *preview = new QGroupBox(QStringLiteral("{Будет загружена}"), parent);
    preview->setObjectName(QStringLiteral("PreviewGB"));
    auto *layout = new QVBoxLayout(preview);
    layout->addStretch(1);
    auto *search = new QHBoxLayout;
    search->addWidget(NamedLabel(preview, "SearchCaption", QStringLiteral("{Поиск по наименованию}")));
    SearchEdit = new QLineEdit(preview);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    search->addWidget(SearchEdit, 1);
    layout->addLayout(search);

    auto *filters = new QHBoxLayout;
    NameFilterGB = new QGroupBox(QStringLiteral("{Фильтр по наименованию}"), preview);
    NameFilterGB->setObjectName(QStringLiteral("NameFilterGB"));
    auto *nameLayout = new QHBoxLayout(NameFilterGB);
    FromStartRB = new QRadioButton(QStringLiteral("{С начала}"), NameFilterGB);
    FromStartRB->setObjectName(QStringLiteral("FromStartRB"));
    FromStartRB->setChecked(true);
    ContainsRB = new QRadioButton(QStringLiteral("{Содержит}"), NameFilterGB);
    ContainsRB->setObjectName(QStringLiteral("ContainsRB"));
    nameLayout->addWidget(FromStartRB);
    nameLayout->addWidget(ContainsRB);
    filters->addWidget(NameFilterGB);

    SashFilterGB = new QGroupBox(QStringLiteral("{Фильтр по количеству створок}"), preview);
    SashFilterGB->setObjectName(QStringLiteral("SashFilterGB"));
    auto *sashLayout = new QVBoxLayout(SashFilterGB);
    auto *count = new QHBoxLayout;
    SashFilterCB = new QCheckBox(QStringLiteral("{Количество створок}"), SashFilterGB);
    SashFilterCB->setObjectName(QStringLiteral("SashFilterCB"));
    SashCountEdit = new QSpinBox(SashFilterGB);
    SashCountEdit->setObjectName(QStringLiteral("SashCountEdit"));
    // The range is wider than the row of buttons: counts from 11 to 25 can be typed, although the
    // buttons stop at 10.
    SashCountEdit->setRange(1, 25);
    count->addWidget(SashFilterCB);
    count->addWidget(SashCountEdit);
    count->addStretch(1);
    sashLayout->addLayout(count);
    QHBoxLayout *buttons = nullptr;
    for (int number = 1; number <= 10; ++number) {
        // Numbers 1 and 6 open a new row, and 5 and 10 close theirs with a stretch, which gives
        // two rows of five. As 1 % 5 is 1, buttons is set on the first pass, before its first use.
        if (number % 5 == 1) {
            buttons = new QHBoxLayout;
            sashLayout->addLayout(buttons);
        }
        auto *button = new QPushButton(QString::number(number), SashFilterGB);
        button->setObjectName(QStringLiteral("SashCount%1").arg(number));
        button->setFixedWidth(32);
        // The number is captured by value, so each button keeps its own count after the loop moves
        // on. A click also ticks the check box, so choosing a count switches the filter on in one
        // step.
        connect(button, &QPushButton::clicked, this, [this, number] {
            SashCountEdit->setValue(number);
            SashFilterCB->setChecked(true);
        });
        buttons->addWidget(button);
        if (number % 5 == 0)
            buttons->addStretch(1);
    }
    filters->addWidget(SashFilterGB);
    layout->addLayout(filters);
    return preview;
}

QWidget *Tmain::CreateConfigBox(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("{Поле для набора конфигурации модели}"), parent);
    box->setObjectName(QStringLiteral("ConfigGB"));
    auto *layout = new QHBoxLayout(box);
    SG1 = new TConfigGrid(box);
    layout->addWidget(SG1);
    layout->addStretch(1);
    return box;
}

// Creates the panels hidden; ShowEvents later shows at most one of them. Object names count from 1
// and the array from 0, so PromoPanels[0] is PromoPanel1.
void Tmain::CreatePromoPanels(QWidget *parent)
{
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QFrame(parent);
        panel->setObjectName(QStringLiteral("PromoPanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(2, 2, 2, 2);
        QLabel *picture = AddressLabel(panel, "", QString(), Help().Site());
        picture->setObjectName(QStringLiteral("PromoImage%1").arg(i + 1));
        picture->setPixmap(QPixmap::fromImage(PromoPicture(Promos[i])));
        layout->addWidget(picture);
        panel->hide();
        PromoPanels[std::size_t(i)] = panel;
    }
}

// The tooltip is both what the user sees on hover and what a click opens. Setting a new tooltip
// therefore changes the link's target, which is how ShowNotice redirects the notice picture.
QLabel *Tmain::AddressLabel(QWidget *parent, const char *name, const QString &text, const QString &address)
{
    QLabel *label = NamedLabel(parent, QString::fromLatin1(name), text);
    label->setToolTip(address);
    MakeAddressLink(label, this);
    return label;
}

// Every window of the session names the server and database it works on.
void Tmain::ShowConnectionInTitle()
{
    // Without a login window there is no server to name and the title stays as it was. Otherwise
    // server SRV with database 3 gives the application name followed by " - SRV : 3".
    if (!LoginF)
        return;
    // Not the display name: the window system would add the data folder to
    // every window's title.
    SetApplicationTitle(QGuiApplication::applicationName() + QStringLiteral(" - ") + LoginF->UServer->currentText() +
                        QStringLiteral(" : ") + QString::number(LoginF->UBase->value()));
}

// Passes start-up progress to the caller when it asked for it; the constructor sends 94, 95 and
// 96.
void Tmain::Gauge(int Position)
{
    if (FSource.Gauge)
        FSource.Gauge(Position);
}

// Defined here because the unique_ptr members need the complete types MainWorkContainers and
// DataSet in order to delete them.
Tmain::~Tmain() = default;

// Turns each row of ActionDefs into an action owned by the window. Four names are handled by
// methods of this class; the rest go through MainCommandHooks().
void Tmain::CreateActions()
{
    for (const ActionDef &def : ActionDefs) {
        auto *action = new QAction(QString::fromUtf8(def.Caption), this);
        const QString name = QString::fromLatin1(def.Name);
        action->setObjectName(name);
        action->setShortcut(def.Shortcut);
        addAction(action);
        FActions.append(action);
        if (name == QLatin1String("NoticeA"))
            connect(action, &QAction::triggered, this, [this] { ShowNotice(false); });
        else if (name == QLatin1String("LoadParams"))
            connect(action, &QAction::triggered, this, &Tmain::LoadParams);
        else if (name == QLatin1String("SaveParams"))
            connect(action, &QAction::triggered, this, &Tmain::SaveParams);
        else if (name == QLatin1String("LoadFromFileA"))
            connect(action, &QAction::triggered, this, &Tmain::LoadFromFileAExecute);
        else
            connect(action, &QAction::triggered, this, [name] {
                // The command is looked up at each trigger, so one registered or replaced after
                // the window was made takes effect. A name without an entry, or with an empty
                // function, does nothing.
                const auto command = MainCommandHooks().constFind(name);
                if (command != MainCommandHooks().constEnd() && *command)
                    (*command)();
            });
    }
    // Hidden until the window is made; its menu entries follow.
    Action(QStringLiteral("SettingsA"))->setVisible(false);
}

// Searches by object name and gives nullptr for an unknown one. The constructor uses the result
// without a test, so the names it passes must match ActionDefs exactly.
QAction *Tmain::Action(const QString &Name) const
{
    for (QAction *action : FActions)
        if (action->objectName() == Name)
            return action;
    return nullptr;
}

// Parameters are read for the source's client ID, or for 0 when there is no such callback. The
// names that could not be read come back as a list and are reported together in one warning, after
// the load has finished.
void Tmain::LoadParams()
{
    const QStringList skipped = LoadMainParams(Params, FSource.ClientID ? FSource.ClientID() : 0);
    // The data module holds its own copy of this rate, so it has to be set again after each load.
    if (DM)
        DM->OfferViewRate = Params.OfferViewRate;
    if (!skipped.isEmpty())
        MessageDlg(QStringLiteral("{Не удалось прочитать параметры}: ") + skipped.join(QStringLiteral(", ")),
                   TMsgDlgType::mtWarning, mbOK);
}

// Falls back to client ID 0 just as LoadParams does, so that what is saved here is read back under
// the same ID.
void Tmain::SaveParams()
{
    SaveMainParams(Params, FSource.ClientID ? FSource.ClientID() : 0);
}

void Tmain::SetObnLabels()
{
    // The build number is padded with zeros to at least three digits: 7 becomes 007, while 1234
    // keeps its four.
    QString version = ProductVersion() + TranslateText(QStringLiteral(" {Сборка} ")) +
                      QStringLiteral("%1").arg(Program().BuildNumber, 3, 10, QLatin1Char('0'));
    if (!Program().VersionText.isEmpty())
        version += QStringLiteral(" (") + Program().VersionText + QLatin1Char(')');
    Label3->setText(version);
    // A source without these callbacks leaves both texts empty, which also clears what an earlier
    // call had set.
    ObnGUI = FSource.ObnGUI ? FSource.ObnGUI() : QString();
    Label2->setText(FSource.ObnStr ? FSource.ObnStr() : QString());
}

// Compares the lowest build the database asks for with this program's. With program build 120, the
// text " 121 " is trimmed and refused, while 120 passes. Empty text, or text that is not a whole
// number, counts as no requirement.
void Tmain::CheckMinimumBuild()
{
    const QString text = FSource.MinimumBuild ? FSource.MinimumBuild().trimmed() : QString();
    bool ok = false;
    const int build = text.toInt(&ok);
    if (text.isEmpty() || !ok || build <= Program().BuildNumber)
        return;
    // The exception is not thrown; it only carries the message and the number for its %d to
    // ShowError. Control therefore goes on to the call of Terminate below.
    ShowError(Exception(QStringLiteral("{Для работы с данной базой необходимо программа минимум %d сборки}! "
                                       "{Обновите программу}!"),
                        {QString::number(build)}));
    // Terminate is a callback. When it returns, the constructor carries on with the logo and the
    // parameters, so the code after this call still runs.
    if (FSource.Terminate)
        FSource.Terminate();
}

void Tmain::LoadLogo()
{
    // Set first, so that Logo holds a picture on each way out: no configuration callback, a failed
    // decode or a null image.
    Logo = BuiltInLogo();
    if (!FSource.GlobalConfigText)
        return;
    const int client = FSource.ClientID ? FSource.ClientID() : 0;
    // Client 12 reads the item LogoPNG12; an ID of 0 or below reads plain LogoPNG. There is no
    // second try with the plain name when the client's own item yields no picture.
    const QString item = client > 0 ? QStringLiteral("LogoPNG") + QString::number(client) : QStringLiteral("LogoPNG");
    try {
        QByteArray bytes = HexToStream(FSource.GlobalConfigText(item));
        QImage picture;
        PictureFromBitmapStream(bytes, picture);
        // A decode can also end without an exception and leave the picture null, so this is tested
        // apart from the catch below.
        if (!picture.isNull())
            Logo = picture;
    } catch (const Exception &) {
        // A logo that does not decode leaves the built-in one.
    }
}

// Builds a data set with a single record, ID 1, that carries the encoded logo in both LOGO and i1;
// the remaining fields are left unset. The field definitions must be complete before
// CreateDataSet, which makes the fields that FieldByName looks up afterwards.
void Tmain::CreateLogoCD()
{
    LogoCD = std::make_unique<DataSet>();
    LogoCD->SetName(QStringLiteral("LogoCD"));
    FieldDefList &defs = LogoCD->FieldDefs();
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    for (const char *name : {"i1", "i2", "i3", "i4"})
        defs.Add(QString::fromLatin1(name), FieldType::Blob);
    defs.Add(QStringLiteral("LOGO"), FieldType::Graphic);
    defs.Add(QStringLiteral("RekV"), FieldType::WideString, 1000);
    defs.Add(QStringLiteral("v1"), FieldType::Float);
    defs.Add(QStringLiteral("v1dsc"), FieldType::WideString, 80);
    defs.Add(QStringLiteral("v2"), FieldType::Float);
    defs.Add(QStringLiteral("v2dsc"), FieldType::WideString, 20);
    defs.Add(QStringLiteral("UpdateVer"), FieldType::WideString, 80);
    for (const char *name : {"constructions_img_big", "constructions_addrawing1", "constructions_addrawing2",
                             "constructions_addrawing3"})
        defs.Add(QString::fromLatin1(name), FieldType::Blob);
    LogoCD->CreateDataSet();
    QByteArray logo;
    BitmapToStream(Logo, logo);
    LogoCD->Append();
    LogoCD->FieldByName(QStringLiteral("ID"))->SetValue(1);
    LogoCD->FieldByName(QStringLiteral("LOGO"))->SetAsBytes(logo);
    LogoCD->FieldByName(QStringLiteral("i1"))->SetAsBytes(logo);
    LogoCD->Post();
}

// Text that is a whole number as it stands is a help topic, so "42" gives topic 42. Otherwise it
// must be a web address. Anything else returns a target with neither part set, and OpenAddress
// then does nothing.
NoticeTarget NoticeTargetOf(const QString &Address)
{
    NoticeTarget target;
    const QString text = Address.trimmed();
    bool number = false;
    const int topic = text.toInt(&number);
    if (number) {
        target.HelpTopic = topic;
        return target;
    }
    // Strict mode rejects malformed text instead of repairing it, as QUrl's default mode would.
    const QUrl page(text, QUrl::StrictMode);
    const QString scheme = page.scheme().toLower();
    // Another scheme, such as file, or an http address without a host leaves Page empty.
    if (page.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !page.host().isEmpty())
        target.Page = page;
    return target;
}

// The panel is built empty and hidden; ShowNotice fills it and brings it up. The picture is an
// address link from the start, and its target arrives with the first notice.
void Tmain::CreateNoticePanel(QWidget *parent)
{
    NoticePanel = new QFrame(parent);
    NoticePanel->setObjectName(QStringLiteral("NoticePanel"));
    NoticePanel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(NoticePanel);
    auto *header = new QHBoxLayout;
    NoticeTitle = NamedLabel(NoticePanel, "NoticeTitle", QString());
    NoticePrior = NamedButton(NoticePanel, "NoticePrior", QStringLiteral("<"));
    NoticeNext = NamedButton(NoticePanel, "NoticeNext", QStringLiteral(">"));
    auto *close = NamedButton(NoticePanel, "NoticeClose", QStringLiteral("x"));
    for (QPushButton *button : {NoticePrior, NoticeNext, close})
        button->setFixedWidth(28);
    header->addWidget(NoticeTitle, 1);
    header->addWidget(NoticePrior);
    header->addWidget(NoticeNext);
    header->addWidget(close);
    layout->addLayout(header);
    NoticeImage = NamedLabel(NoticePanel, "NoticeImage", QString());
    MakeAddressLink(NoticeImage, this);
    layout->addWidget(NoticeImage);
    NoticePanel->hide();
    // This lambda is a local, so the two connections below hold copies of it. They use the window
    // as context object and end with it.
    const auto step = [this](bool Forward) {
        if (!FSource.Notices)
            return;
        // Moves the data set's own current record. No separate position is kept here, so the panel
        // opens again at the record the data set stands on.
        Forward ? FSource.Notices->Next() : FSource.Notices->Prior();
        ShowNotice(false);
    };
    connect(NoticePrior, &QPushButton::clicked, this, [step] { step(false); });
    connect(NoticeNext, &QPushButton::clicked, this, [step] { step(true); });
    connect(close, &QPushButton::clicked, NoticePanel, &QWidget::hide);
}

// Shows the current record of the notices. A missing, closed or empty data set leaves the panel as
// it is, unless Placeholder is set: then the panel appears with its former content and both arrows
// disabled.
void Tmain::ShowNotice(bool Placeholder)
{
    DataSet *notices = FSource.Notices;
    const bool empty = !notices || !notices->Active() || notices->IsEmpty();
    if (empty && !Placeholder)
        return;
    if (!empty) {
        NoticeImage->setToolTip(notices->FieldByName(QStringLiteral("URL"))->AsString());
        // a picture that cannot be read leaves the previous one
        if (const QImage picture = PictureOf(*notices->FieldByName(QStringLiteral("IMG"))); !picture.isNull())
            NoticeImage->setPixmap(QPixmap::fromImage(picture));
        NoticeTitle->setText(notices->FieldByName(QStringLiteral("Name"))->AsString());
    }
    // Record numbers start at 1. With three records, the first disables the back arrow, the third
    // disables the forward arrow and the second leaves both enabled.
    NoticePrior->setEnabled(!empty && notices->RecNo() > 1);
    NoticeNext->setEnabled(!empty && notices->RecNo() < notices->RecordCount());
    // Notice pictures differ in size, so the panel is fitted again after its content has changed.
    NoticePanel->adjustSize();
    NoticePanel->show();
}

void Tmain::OpenNotice()
{
    // Does the same as a click on the notice picture: it opens the address that ShowNotice last
    // put into the tooltip.
    OpenAddress(NoticeImage->toolTip());
}

// Topic 0 counts as no topic. A real topic without a login window opens nothing, because
// NoticeTargetOf fills in either the topic or the page but not both.
void Tmain::OpenAddress(const QString &Address)
{
    const NoticeTarget target = NoticeTargetOf(Address);
    if (target.HelpTopic != 0 && LoginF)
        LoginF->ShowHelpByID(target.HelpTopic);
    else if (target.Page.isValid() && Help().Open)
        Help().Open(target.Page);
}

// Hides the links and the local-mode warnings. Showing the window again restarts only the timer,
// so labels hidden here stay hidden. The stop matters when this is called before the minute is
// over.
void Tmain::HideHints()
{
    TimerHideW->stop();
    for (QLabel *label : {GuideLink, AboutLink, LocalWarning, ServerWarning})
        label->hide();
}

// Acts on the release of any mouse button over a marked label. The event is then passed on to
// QDialog as usual, so the label still receives it.
bool Tmain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->property(AddressLinkProperty).toBool())
            OpenAddress(label->toolTip());
    return QDialog::eventFilter(watched, event);
}

// Only "1" and "true", in any letter case, count as on. The text is not trimmed, so "1" with a
// blank beside it is off, as are "yes", an empty text and a missing callback.
bool Tmain::ConfigFlag(const QString &Name) const
{
    const QString text = FSource.GlobalConfigText ? FSource.GlobalConfigText(Name) : QString();
    return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Decides what the window offers when it first appears: nothing under HideEvents, otherwise a
// promotional panel or the notices. The panels are hidden first, so one left from an earlier call
// does not stay beside the new choice.
void Tmain::ShowEvents()
{
    for (QFrame *panel : PromoPanels)
        panel->hide();
    NoticePanel->hide();
    if (ConfigFlag(QStringLiteral("HideEvents")))
        return;
    // True means the marker is new. The return below leaves the notices marker unmade, so the next
    // call offers the notices; calls after that do so only with EventsShowAlways. The bound of 3
    // gives an index from 0 to 2.
    if (CreateSessionMarker(QStringLiteral("Brelmox.Promo"))) {
        PromoPanels[std::size_t(QRandomGenerator::global()->bounded(3))]->show();
        return;
    }
    const bool first = CreateSessionMarker(QStringLiteral("Brelmox.Notices"));
    if (!first && !ConfigFlag(QStringLiteral("EventsShowAlways")))
        return;
    // Starts at the last record, so the user steps back from there with the left arrow.
    if (FSource.Notices && FSource.Notices->Active())
        FSource.Notices->Last();
    ShowNotice(false);
}

// A show event also arrives when a hidden window comes back. FShown keeps ShowEvents to the first
// one, while the timer for the hints starts afresh each time.
void Tmain::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        ShowEvents();
    }
    TimerHideW->start();
}

// Toggles the orders window, not this one. It works only with the HIDEINTRAY switch and outside
// automation mode, and reacts to a plain click or a request for the context menu; other
// activations, such as a double click, are ignored.
void Tmain::TrayIconActivated(QSystemTrayIcon::ActivationReason Reason)
{
    if (Reason != QSystemTrayIcon::Trigger && Reason != QSystemTrayIcon::Context)
        return;
    QWidget *orders = FSource.OrdersWindow ? FSource.OrdersWindow() : nullptr;
    if (!orders || Flags().AutomationMode || !HideInTray())
        return;
    // While this dialog is on display, the click counts only if the orders window is the active
    // one. Once the dialog is hidden, the click counts whichever window is active.
    if (!isHidden() && QApplication::activeWindow() != orders)
        return;
    const bool shown = !orders->isVisible();
    SetWindowShown(orders, shown);
    if (!shown)
        return;
    // Clears only the minimised bit, so an orders window that was maximised comes back maximised.
    orders->setWindowState(orders->windowState() & ~Qt::WindowMinimized);
    orders->raise();
    orders->activateWindow();
}

void Tmain::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Minimised with "HIDEINTRAY", the window waits in the tray.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && HideInTray())
        SetWindowShown(this, false);
}

// Gives the calculation state and the model loader the same pair of windows that this class keeps.
// A recalculation asked for by the loader thus comes back through MakeRecalc() and runs on these
// two.
void Tmain::SetCalcWindows(CalcPanel *Panel, ModelDesigner *Designer)
{
    FCalcPanel = Panel;
    FDesigner = Designer;
    Calc().BindPanel(Panel);
    Calc().BindDesigner(Designer);
    ModelLoad().Hooks.MakeRecalc = [this] { MakeRecalc(); };
    ModelLoad().Hooks.ClearNewCalc = [] { ::ClearNewCalc(); };
}

// Throws instead of returning a null pointer, so callers can use the reference without a test. The
// message names the panel, which tells this case from a missing designer.
CalcPanel &Tmain::Panel() const
{
    if (!FCalcPanel)
        throw Exception(QStringLiteral("{Панель расчета не создана}"));
    return *FCalcPanel;
}

ModelDesigner &Tmain::Designer() const
{
    if (!FDesigner)
        throw Exception(QStringLiteral("{Окно конструктора не создано}"));
    return *FDesigner;
}

// Both windows are fetched before the free function is entered, so a missing one throws while the
// document is still untouched.
void Tmain::LoadModelFromXML(TECXMLParser *Document)
{
    ::LoadModelFromXML(Panel(), Designer(), Document);
}

// Passes on neither calculation window, so this call itself does not depend on SetCalcWindows.
void Tmain::ChParamsToCTRL(TCtrl &CTRL, bool ShowRed)
{
    ::ChParamsToCTRL(CTRL, ShowRed);
}

void Tmain::InitNewCalc(bool Act)
{
    ::InitNewCalc(Panel(), Designer(), Act);
}

// Asks for the panel alone, so a missing designer does not make this call throw.
void Tmain::LoadLastConstrParams()
{
    ::LoadLastConstrParams(Panel());
}

// The leading :: selects the free function; without it this method would call itself without end.
QString Tmain::GetPaneDSC() const
{
    return ::GetPaneDSC();
}

void Tmain::LoadConstructionFromBase(bool RefreshConstr)
{
    ::LoadConstructionFromBase(Panel(), Designer(), RefreshConstr);
}

void Tmain::ReCalcFromRS1()
{
    ::ReCalcFromRS1(Panel(), Designer());
}

// The filter text is translated here because the dialog is made at run time, long after
// TranslateForm has gone over the window.
void Tmain::LoadFromFileAExecute()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      TranslateText(QStringLiteral("{Файлы моделей}")) + QStringLiteral(" (*.xml *.brm)"));
    // A cancelled dialog gives an empty path and nothing happens. The windows are fetched only
    // once a file is chosen, so if they are missing the exception comes after the choice.
    if (!path.isEmpty())
        ::LoadModelFile(Panel(), Designer(), path);
}

// Reached directly and through the hook set in SetCalcWindows; both ways recalculate with the
// windows stored there.
void Tmain::MakeRecalc()
{
    ::MakeRecalc(Panel(), Designer());
}

// As in GetPaneDSC, the leading :: keeps this from calling itself.
void Tmain::ClearNewCalc()
{
    ::ClearNewCalc();
}

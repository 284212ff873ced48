/*
 * Asks an update service which catalogue and program versions it offers, shows them beside the
 * installed ones, and downloads replacements or an installation package. The constructor builds
 * the window and ends in FormCreate, which settles the account, the address and the red marks that
 * the button handlers rely on later. ButtonUpdateClick runs UpdateBase and then UpdateProgram;
 * both unpack the download and hand it to ReplaceFile, which swaps files by renaming and keeps the
 * old one as a backup. Download progress reaches the bar through the callback set on FHttp.
 */
#include "shell/maintenance/diler_updates_f.h"

#include "shell/program_info.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/config_blob.h"
#include "data/settings/maintenance_settings.h"
#include "data/settings/proxy_settings.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_database_shutdown.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/whole_file.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <optional>

namespace {

// More than decoration: SetRed paints with this exact colour, IsRed compares with it, and
// ButtonUpdateClick decides by the result whether to ask before updating.
const QColor Red(255, 0, 0);

// Row 0 of a settings table. The tables come with the first start of the
// working session on the folder, which a login for this window alone skips:
// their absence is named with what to do.
TECXMLParser &LoadConfig(TECXMLParser &Document, FbConnection &Database, FbTransaction &Transaction,
                         const QString &Table)
{
    // The system table stores unquoted names in upper case, so Table must be given in upper case
    // too.
    if (FbSelectValue(Transaction, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ?"), {Table})
            .isNull())
        throw EDatabaseError(QStringLiteral("{В базе данных %s нет таблицы настроек %s}. {Войдите в программу один раз, "
                                            "чтобы завершить подготовку базы данных, и получите обновления снова}."),
                             {Database.DatabaseName(), Table});
    // A table name cannot be a query parameter, so it is pasted into the text; Table must
    // therefore be a fixed name from the code, as it is in FormCreate.
    const QVariant block = FbSelectValue(Transaction, QStringLiteral("select b1 from %1 where id = 0").arg(Table));
    LoadConfigBlock(Document, block.toByteArray(), ConfigStartKey, ConfigMultKey, ConfigKey);
    return Document;
}

// Encodes the characters that have a meaning in a query, so a password "a&b=c" travels as
// "a%26b%3Dc" and does not start another query value.
QString EncodedQueryValue(const QString &Value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Value));
}

// A program or installation package runs on every office computer: it comes
// only from a service that proved who it is with a verified certificate,
// which the client checks on every HTTPS answer.
void RequireSecureService(const QString &Address)
{
    if (QUrl(Address).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("{Программа и инсталляция загружаются только по защищённому соединению (HTTPS)}. "
                                       "{Укажите адрес обновлений, начинающийся с https://, вместо %s}."),
                        {Address});
}

} // namespace

// The order of the steps matters. Blanks go first, so that an address of spaces alone counts as
// empty, and the slash is added last, because UpdateServiceUrl joins the address and the path
// without a separator.
QString NormalisedUpdateAddress(const QString &UpdatesURL)
{
    QString address = UpdatesURL;
    address.remove(QLatin1Char(' '));
    if (address.isEmpty() || address.compare(UpdatesDomain(), Qt::CaseInsensitive) == 0)
        address = FirstUpdatesHost();
    address = WithHttpScheme(address);
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

// Address must end with "/" and Path must not start with one; the callers pass FAddress, which
// NormalisedUpdateAddress has prepared.
QUrl UpdateServiceUrl(const QString &Address, const QString &Path, const QString &User, const QString &Password)
{
    return QUrl(Address + Path + QStringLiteral("?login=") + EncodedQueryValue(User) + QStringLiteral("&password=") +
                EncodedQueryValue(Password));
}

// Does all the work that can fail on the new file before the old one is touched: write, set
// rights, check. Only then do two renames swap them, so Target is missing just for the moment
// between the renames.
QString ReplaceFile(const QString &Target, const QByteArray &Data, const QString &Suffix, bool Executable,
                    const std::function<void(const QString &NewFile)> &Check)
{
    const QString fresh = Target + QStringLiteral(".new");
    // Clears a leftover of an interrupted run; a missing file is no error here.
    QFile::remove(fresh);
    SaveWholeFile(fresh, Data);
    // Removes the new file when anything below throws, including Check; it is dismissed once the
    // file has taken the name Target.
    auto dropFresh = qScopeGuard([&] { QFile::remove(fresh); });
    // The new file has the rights of the old one: a catalogue its group
    // shares stays writable for the group.
    QFileDevice::Permissions permissions = QFile::permissions(Target);
    // Without an old file there are no rights to copy, so a base of read and write for the owner
    // and read for the others is used. With the execute bits added, 0644 becomes 0755.
    if (Executable) {
        if (!permissions)
            permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    }
    // Empty when there was no old file to copy from and the new one is not a program; it then
    // keeps the rights it was created with.
    if (permissions)
        QFile::setPermissions(fresh, permissions);
    if (Check)
        Check(fresh);
    QString backup;
    // QFile::rename does not overwrite, so the old file has to leave the name first. For the same
    // reason a file already named Target + Suffix stops the replacement here, with the old file
    // still in place.
    if (QFile::exists(Target)) {
        backup = Target + Suffix;
        if (!QFile::rename(Target, backup))
            throw EFileError(QStringLiteral("%s"), {Target});
    }
    // The old file goes back under its name before the error is raised, so a failed swap does not
    // leave the program or the catalogue missing.
    if (!QFile::rename(fresh, Target)) {
        if (!backup.isEmpty())
            QFile::rename(backup, Target);
        throw EFileError(QStringLiteral("%s"), {Target});
    }
    dropFresh.dismiss();
    return backup;
}

TDilerUpdatesF::TDilerUpdatesF(TBRSRV &Module, QWidget *parent)
    : QDialog(parent)
    , CurObnLabel(new QLabel(this))
    , CurProgramLabel(new QLabel(this))
    , ServerObnLabel(new QLabel(this))
    , ServerProgramLabel(new QLabel(this))
    , ButtonUpdate(new QPushButton(QStringLiteral("{Обновить}"), this))
    , ButtonInstall(new QPushButton(QStringLiteral("{Загрузить инсталяцию}"), this))
    , PB(new QProgressBar(this))
    , ProgramFile(QCoreApplication::applicationFilePath())
    , FModule(Module)
{
    setObjectName(QStringLiteral("DilerUpdatesF"));
    setWindowTitle(QStringLiteral("{Получение обновлений}"));
    resize(460, 200);
    CurObnLabel->setObjectName(QStringLiteral("CurObnLabel"));
    CurProgramLabel->setObjectName(QStringLiteral("CurProgramLabel"));
    ServerObnLabel->setObjectName(QStringLiteral("ServerObnLabel"));
    ServerProgramLabel->setObjectName(QStringLiteral("ServerProgramLabel"));
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    ButtonInstall->setObjectName(QStringLiteral("ButtonInstall"));
    ServerProgramLabel->setWordWrap(true);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setValue(0);
    PB->setTextVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("{Обновление базы}:"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("{Версия программы}:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("{Установлено}"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("{На сервере}"), this), 0, 2);
    grid->addWidget(CurObnLabel, 1, 1);
    grid->addWidget(CurProgramLabel, 2, 1);
    grid->addWidget(ServerObnLabel, 1, 2);
    grid->addWidget(ServerProgramLabel, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonInstall);
    buttons->addWidget(ButtonUpdate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(PB);
    layout->addLayout(buttons);
    // Both stay disabled until FormCreate has learned from the service that there is something to
    // download.
    ButtonUpdate->setEnabled(false);
    ButtonInstall->setEnabled(false);
    // Clicks show an Exception as a message instead of letting it escape into Qt's event loop.
    // Code that calls the two handlers directly receives the exception itself.
    const auto shown = [](const std::function<void()> &Click) {
        try {
            Click();
        } catch (const Exception &error) {
            ShowError(error);
        }
    };
    connect(ButtonUpdate, &QPushButton::clicked, this, [this, shown] { shown([this] { ButtonUpdateClick(); }); });
    connect(ButtonInstall, &QPushButton::clicked, this, [this, shown] { shown([this] { ButtonInstallClick(); }); });

    FHttp.Progress = [this](qint64 Received, qint64 Total) {
        // With an unknown total the maximum becomes 0, equal to the minimum, which Qt draws as a
        // busy bar.
        PB->setMaximum(Total > 0 ? int(Total) : 0);
        PB->setValue(int(Received));
        // Keeps the window painting during a transfer. User input is left out, so a click cannot
        // start a second request inside the first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Comes before FormCreate, which fills the labels with answers from the service and passes its
    // own texts through TranslateText.
    TranslateForm(this);
    FormCreate();
}

bool TDilerUpdatesF::IsRed(const QLabel *Label)
{
    return Label->palette().color(QPalette::WindowText) == Red;
}

// Changes only the text colour in a copy of the label's palette. Nothing turns a label back, so a
// mark lasts as long as the window.
void TDilerUpdatesF::SetRed(QLabel *Label)
{
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Red);
    Label->setPalette(palette);
}

// Sends one request with the address and account that FormCreate stored, and clears the bar
// afterwards. A failed request comes back as an answer, so callers must test Ok() before using the
// body.
HttpAnswer TDilerUpdatesF::AskService(const QString &Path, bool Head)
{
    const QUrl url = UpdateServiceUrl(FAddress, Path, FUser, FPassword);
    const HttpAnswer answer = Head ? FHttp.Head(url) : FHttp.Get(url);
    PB->setValue(0);
    return answer;
}

// Runs in two parts: the comparison of versions, where an error is shown in the labels and ends
// the method, and then the questions about downloads. After an error in the first part both
// buttons stay disabled.
void TDilerUpdatesF::FormCreate()
{
    try {
        TECXMLParser global;
        TECXMLParser user;
        LoadConfig(global, FModule.IBDatabaseG(), FModule.IBTransactionG(), QStringLiteral("USERCONFIG"));
        LoadConfig(user, FModule.IBDatabaseU(), FModule.IBTransactionU(), QStringLiteral("USERCONFIGU"));
        // Compared by the stored marker: the label shows "none" in the user's language.
        const QString currentMarker = TBRSRV::GetObnStr(FModule.wq());
        CurObnLabel->setText(ShownUpdateLabel(currentMarker));
        CurProgramLabel->setText(Program().VersionText);
        TXMLItem *connection = user.Root()->NamedItem(QStringLiteral("InternetConnection"));
        FUser = connection->NamedItem(QStringLiteral("UpdatesUser"))->Text();
        FPassword = connection->NamedItem(QStringLiteral("UpdatesPassword"))->Text();

        ProxyParams proxy;
        ApplyProxySettings(FModule, proxy);
        FHttp.SetProxy(proxy);

        FAddress = NormalisedUpdateAddress(global.Root()->NamedItem(QStringLiteral("UpdatesURL"))->Text());
        // Both sides are normalised, so an empty setting, the bare domain and the first host
        // written out all count as the first host. Only then is the second host tried; an address
        // of the user's own is asked alone.
        const bool firstHost = FAddress == NormalisedUpdateAddress(FirstUpdatesHost());
        RequireConfiguredService(FAddress, firstHost ? MakerServiceSetting::UpdatesHost1 : QStringLiteral("UpdatesURL"));
        const QString info = QStringLiteral("get_updates_info/");
        HttpAnswer answer = AskService(info, false);
        if (!answer.Ok() && firstHost && !SkipUnconfiguredService(SecondUpdatesHost(), MakerServiceSetting::UpdatesHost2)) {
            // Stored in the field, so that the later questions and the downloads go to the second
            // host too.
            FAddress = NormalisedUpdateAddress(SecondUpdatesHost());
            answer = AskService(info, false);
        }
        if (!answer.Ok())
            throw Exception(QStringLiteral("%s"), {answer.Error});

        TECXMLParser reply;
        LoadReplyDocument(reply, answer.Body);
        const auto element = [&reply](const QString &Name) { return reply.Root()->NamedItem(Name)->Text(); };
        const QString result = element(QStringLiteral("result"));
        // The service answered but refused: its result text is shown as the error code, and the
        // return leaves the buttons disabled.
        if (result != QLatin1String("ok")) {
            SetRed(ServerObnLabel);
            SetRed(ServerProgramLabel);
            ServerObnLabel->setText(TranslateText(QStringLiteral("{Ошибка}")));
            ServerProgramLabel->setText(TranslateText(QStringLiteral("{Код ошибки}: ")) + result);
            return;
        }
        ServerObnLabel->setText(element(QStringLiteral("UpdateVersion")));
        ServerProgramLabel->setText(element(QStringLiteral("ProgramVersion")));
        // Any difference in the text counts, not only a newer version: an installed program ahead
        // of the server is marked red too.
        if (currentMarker != ServerObnLabel->text())
            SetRed(CurObnLabel);
        if (CurProgramLabel->text() != ServerProgramLabel->text())
            SetRed(CurProgramLabel);
    } catch (const Exception &error) {
        SetRed(ServerObnLabel);
        SetRed(ServerProgramLabel);
        ServerObnLabel->setText(TranslateText(QStringLiteral("{Ошибка}")));
        // The label has room for the short form; the full detail is in the tooltip.
        ServerProgramLabel->setText(error.Summary());
        ServerProgramLabel->setToolTip(error.Detail());
        return;
    }
    // What can be downloaded; these answers only enable buttons.
    const HttpAnswer install = AskService(QStringLiteral("get_updates_install/"), true);
    // The file name sent with the answer is kept as the proposal for the save dialog in
    // ButtonInstallClick.
    if (install.Ok() && install.Status == 200) {
        ButtonInstall->setEnabled(true);
        FInstallFileName = install.Disposition;
    }
    const HttpAnswer base = AskService(QStringLiteral("get_updates_base/"), true);
    // One click may fetch both the catalogue and the program, so the button needs both. The
    // program is asked about only when the catalogue is there.
    if (base.Ok() && base.Status == 200) {
        const HttpAnswer exe = AskService(QStringLiteral("get_updates_exe/"), true);
        ButtonUpdate->setEnabled(exe.Ok() && exe.Status == 200);
    }
}

void TDilerUpdatesF::ButtonUpdateClick()
{
    const QString prefix = Connection().ServerPrefix;
    // The files are swapped by renaming on this computer's disk, so only an empty prefix or one
    // naming this machine passes: "LOCALHOST:" is accepted, "server1:" is refused.
    if (!prefix.isEmpty() && prefix.compare(QLatin1String("localhost:"), Qt::CaseInsensitive) != 0 &&
        prefix.compare(QLatin1String("127.0.0.1:"), Qt::CaseInsensitive) != 0) {
        MessageDlg(QStringLiteral("{Обновлять возможно только локальную базу}!"), TMsgDlgType::mtError, mbOK);
        return;
    }
    LockFormControls(this);
    // Unlocks on every way out, including an exception from either update.
    auto unlock = qScopeGuard([this] { UnlockFormControls(this); });
    FModule.CloseGBase();
    // Taken once, so the backups of the catalogue and the program carry the same stamp and can be
    // matched later.
    const QString suffix = QDateTime::currentDateTime().toString(QStringLiteral("_dd_MM_yyyy_hh_mm_ss"));
    bool baseReplaced = false;
    // A red label skips the question. Declining skips only this part, and the program is still
    // considered below.
    if (IsRed(CurObnLabel) ||
        MessageDlg(QStringLiteral("{База не нуждается в обновлении}. {Все равно обновить?}"), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) == mrOk) {
        UpdateBase(suffix);
        baseReplaced = true;
    }
    if (IsRed(CurProgramLabel) ||
        MessageDlg(QStringLiteral("{Исполняемый файл не нуждается в обновлении}. {Все равно обновить?}"),
                   TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk) {
        try {
            UpdateProgram(suffix);
        } catch (const Exception &error) {
            // the refusal alone would hide that the catalogue is the new one
            if (!baseReplaced)
                throw;
            // The raw message is passed on together with its arguments, so the text put in front
            // must hold no "%s" of its own, or the arguments would shift.
            throw Exception(QStringLiteral("{Каталог обновлен, программа не обновлена}:\r\r") + error.RawMessage(),
                            error.Arguments(), error.Detail());
        }
    }
    MessageDlg(QStringLiteral("{Операция выполнена}."), TMsgDlgType::mtInformation, mbOK);
    done(mrOk);
}

// Downloads and unpacks the catalogue before anything local is touched, then shuts the old file to
// others, swaps it through ReplaceFile and takes over the new marker.
void TDilerUpdatesF::UpdateBase(const QString &Suffix)
{
    ProxyParams proxy;
    ApplyProxySettings(FModule, proxy);
    FHttp.SetProxy(proxy);
    FModule.CloseGBase();
    const HttpAnswer answer = AskService(QStringLiteral("get_updates_base/"), false);
    if (!answer.Ok())
        throw Exception(QStringLiteral("%s"), {answer.Error});
    // The cap bounds the unpacked size; by default it is 2 << 30, or 2147483648 bytes.
    const QByteArray base = DecompressBytes(answer.Body, Caps.Catalogue);
    const ConnectionValues &values = Connection();
    const QString target = values.DataFolder + QStringLiteral("BRGLOBAL.FDB");
    // Nobody may stay attached to the catalogue that is moved aside and go on
    // writing there.
    std::optional<FbDatabaseShutdown> closed;
    if (QFile::exists(target)) {
        // The shutdown takes the server name without the colon: "localhost:" becomes "localhost",
        // and an empty prefix stays empty.
        const QString server = values.ServerPrefix.endsWith(QLatin1Char(':')) ? values.ServerPrefix.chopped(1) : values.ServerPrefix;
        closed.emplace(server, target, values.DatabaseUser, values.DatabasePassword);
    }
    // The new catalogue must open and validate, untouched, before it takes the old one's place.
    const QString backup = ReplaceFile(target, base, Suffix, false, [&values](const QString &File) {
        FbService(QString(), values.DatabaseUser, values.DatabasePassword).Validate(File, FbService::ValidateOption::ReadOnly);
    });
    // The new catalogue is in place even when the old one stays shut.
    if (closed && !closed->Replaced(backup))
        MessageDlg(FbDatabaseShutdown::StillShutNote(backup), TMsgDlgType::mtWarning, mbOK);
    // Read after the swap, so it is the marker of the new catalogue. DM is tested because the
    // window can be open without that module.
    const QString marker = TBRSRV::GetObnGUI(FModule.wq());
    if (DM)
        DM->LoadedUpdateMarker = marker;
}

// Swaps the program file and starts the new one. The proxy is the one FormCreate or UpdateBase has
// set on FHttp.
void TDilerUpdatesF::UpdateProgram(const QString &Suffix)
{
    // Checked before the request, so nothing is downloaded over an insecure address.
    RequireSecureService(FAddress);
    const HttpAnswer answer = AskService(QStringLiteral("get_updates_exe/"), false);
    if (!answer.Ok())
        throw Exception(QStringLiteral("%s"), {answer.Error});
    const QString backup = ReplaceFile(ProgramFile, DecompressBytes(answer.Body, Caps.Program), Suffix, true);
    MessageDlg(QStringLiteral("{Обновление исполняемого файла требует перезапуск программы}."),
               TMsgDlgType::mtInformation, mbOK);
    // Covers the start only. When it throws, the old program returns to its name; the new file is
    // removed first, because the rename does not overwrite. Without a backup there is nothing to
    // return to, and the new file stays.
    try {
        if (Restart) {
            Restart(ProgramFile);
        } else {
            if (!QProcess::startDetached(ProgramFile, {}))
                throw EFileError(QStringLiteral("%s"), {ProgramFile});
            // Only asks the event loop to end; control still returns to ButtonUpdateClick.
            QCoreApplication::quit();
        }
    } catch (...) {
        if (!backup.isEmpty()) {
            QFile::remove(ProgramFile);
            QFile::rename(backup, ProgramFile);
        }
        throw;
    }
}

void TDilerUpdatesF::ButtonInstallClick()
{
    LockFormControls(this);
    auto unlock = qScopeGuard([this] { UnlockFormControls(this); });
    // Comes before the file question, so nobody chooses a place for a download that will be
    // refused.
    RequireSecureService(FAddress);
    const QString target =
        AskInstallFile ? AskInstallFile(FInstallFileName)
                       : QFileDialog::getSaveFileName(this, QString(), FInstallFileName, TranslateText(QStringLiteral("{Программы}")) + QStringLiteral(" (*.exe)"));
    // Cancelling the dialog leaves the window open and usable, since the guard unlocks it.
    if (target.isEmpty())
        return;
    ProxyParams proxy;
    ApplyProxySettings(FModule, proxy);
    FHttp.SetProxy(proxy);
    // Saved only when the whole package arrived.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("%s: %s"), {target, file.errorString()});
    // Does not go through AskService, because the package is written straight to the file; the bar
    // is therefore cleared by hand.
    const HttpAnswer answer =
        FHttp.Get(UpdateServiceUrl(FAddress, QStringLiteral("get_updates_install/"), FUser, FPassword), &file);
    PB->setValue(0);
    if (!answer.Ok())
        throw Exception(QStringLiteral("%s"), {answer.Error});
    // Gives the finished package its final name. It also fails when an earlier write failed, for
    // instance on a full disk.
    if (!file.commit())
        throw EFileError(QStringLiteral("%s: %s"), {target, file.errorString()});
    MessageDlg(QStringLiteral("{Операция выполнена}."), TMsgDlgType::mtInformation, mbOK);
    done(mrOk);
}

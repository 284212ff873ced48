// The support folder named on the command line ("GetSupport") loads its
// offer files while the orders window is made, through the whole session.

#include "offers/loaded_offers.h"
#include "offers/ui/view_offers_f.h"
#include "foundation/utils/command_line.h"
#include "shell/login_f.h"

#include "shell_test_support.h"

#include "common/event_wait.h"
#include "common/test_support.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/ui/dict_u.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Closes every modal window but the orders window that stays up for
// minutes, noting its class, so that an unanswered question fails the test
// instead of hanging it.
class ModalWatchdog {
public:
    ModalWatchdog()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || qobject_cast<TViewOffersF *>(modal)) {
                FSeen = nullptr;
                return;
            }
            if (modal != FSeen) {
                FSeen = modal;
                FStuck.setRemainingTime(PatientWait);
                return;
            }
            if (!FStuck.hasExpired())
                return;
            Closed << QString::fromLatin1(modal->metaObject()->className()) + u' ' + modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        FTimer.start(100);
    }

    QStringList Closed;

private:
    QTimer FTimer;
    QPointer<QWidget> FSeen;
    QDeadlineTimer FStuck;
};

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}

} // namespace

// A good and a damaged offer file: the good one asks whether to load it,
// asks for the order's client (its sender is not known here) and loads;
// the damaged one fails its check and stays. Only the loaded file goes.
TEST(SupportFilesSession, TheGoodFileLoadsAndGoesAndTheDamagedOneStays)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QTemporaryDir support;
    const QString good = support.filePath(QStringLiteral("good.bxo"));
    const QString damaged = support.filePath(QStringLiteral("damaged.bxo"));
    WriteFile(good, ReadFixture(QStringLiteral("offers/plain.bxo")));
    QByteArray broken = ReadFixture(QStringLiteral("offers/checked.bxo"));
    broken[broken.size() - 1] = char(broken.back() ^ 1);
    WriteFile(damaged, broken);
    const CommandLine arguments = ProgramCommandLine();
    ProgramCommandLine() = CommandLine({QStringLiteral("/GetSupport=") + support.path()});

    LoadedOffersDoc().Clear();
    ModalWatchdog watchdog;
    int pickers = 0;
    QStringList loadedNumbers;
    WhenModalShows<TDictFrm>([&pickers](TDictFrm *picker) {
        ++pickers;
        picker->ButtonCancel->click();
    });
    WhenModalShows<TViewOffersF>([&loadedNumbers](TViewOffersF *session) {
        for (const int id : LoadedOfferIDs()) {
            if (DM->offers->Locate(QStringLiteral("ID"), id))
                loadedNumbers << DM->offers->FieldByName(QStringLiteral("ClientName"))->AsString();
        }
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrYes);
    login.Window().ConnectA->trigger();
    ProgramCommandLine() = arguments;

    EXPECT_TRUE(watchdog.Closed.isEmpty()) << watchdog.Closed.join(u'|').toStdString();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(loadedNumbers, QStringList{QStringLiteral("Ромашка")});
    EXPECT_FALSE(QFile::exists(good));
    EXPECT_TRUE(QFile::exists(damaged));
    const QString texts = messages.Texts.join(u'|');
    EXPECT_EQ(messages.Texts.count(TranslateText(QStringLiteral("{Загрузить этот заказ?}"))), 1) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("damaged.bxo"))) << texts.toStdString();
    WaitForClearThread();
    FreeBRSRV();
}

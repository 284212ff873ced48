// How the object on the bus serves: one call at a time, and never a reply
// the bus would refuse; pictures and arrays that cannot be carried or read
// fail their call while the object goes on serving.

#include "automation_bus_support.h"

#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "server/ole_variant.h"
#include "server/server_shell_hooks.h"

#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// The tests send calls over the bus through Automation and judge them by the kind of message that
// comes back. Arguments that are variants or arrays are wrapped with Sent, and results are
// unwrapped with Received. The object runs in the test's own process, so a test can prepare its
// surroundings directly, through the ServerShell() hooks or the lists in Calc(). The tests of
// refused calls end with an ordinary call that must be answered, which shows that the failures did
// not stop the object.
class AutomationServing : public AutomationBusTest {
protected:
    // A picture file of one colour.
    QString Picture(int Width, int Height, const char *Format)
    {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The name comes from the size and the format, 5 x 3 as BMP giving 5x3.bmp, so a second
        // picture of the same size and format would overwrite the first.
        const QString path = FFolder.filePath(QStringLiteral("%1x%2.").arg(Width).arg(Height) +
                                              QString::fromLatin1(Format).toLower());
        EXPECT_TRUE(image.save(path, Format));
        return path;
    }

    // The fatal check leaves this helper alone, so a loop over cases goes on to the next one. Case
    // names the failing entry in the output.
    static void ExpectFailed(const QDBusMessage &Reply, const std::string &Case)
    {
        ASSERT_EQ(Reply.type(), QDBusMessage::ErrorMessage) << Case;
        EXPECT_EQ(Reply.errorName(), QStringLiteral("brelmox.Automation.Failed")) << Case;
        EXPECT_FALSE(Reply.errorMessage().isEmpty()) << Case;
    }

    QTemporaryDir FFolder;
};

} // namespace

TEST_F(AutomationServing, ACallArrivingWhileAnotherIsServedWaitsUntilThatOneHasReturned)
{
    ServerShellHooks &shell = ServerShell();
    const ServerShellHooks saved = shell;
    // The hooks set below capture locals of this test by reference. The guard puts the saved ones
    // back on every way out, including a failed ASSERT, so none is left pointing at a finished
    // test.
    const auto restore = qScopeGuard([&shell, saved] { shell = saved; });
    QStringList served;
    // Filled inside the ShowAbout hook; still empty afterwards if the hook was never run, which is
    // why it is tested before use.
    std::optional<QDBusPendingCall> second;
    shell.LoginWindowOpen = [] { return true; };
    shell.SetLoginServer = [&served](const QString &Server) { served << Server; };
    // The about box is modal: its event loop runs while the client calls again.
    shell.ShowAbout = [&] {
        served << QStringLiteral("about shown");
        // Sent without waiting for the answer. The reply is due only after this hook has returned,
        // so waiting for it here would be waiting on itself.
        second.emplace(Automation.Send(QStringLiteral("SetServerName"), {QStringLiteral("second call")}));
        QEventLoop box;
        // The loop runs for 400 ms to let the second call arrive while the first is still being
        // served. A call served too early would put its entry between "about shown" and "about
        // closed".
        QTimer::singleShot(400, &box, &QEventLoop::quit);
        box.exec();
        served << QStringLiteral("about closed");
    };
    const QDBusMessage about = Automation.Call(QStringLiteral("ShowAbout"));
    ASSERT_EQ(about.type(), QDBusMessage::ReplyMessage) << about.errorMessage().toStdString();
    ASSERT_TRUE(second && AutomationOnBus::Finished(*second));
    EXPECT_FALSE(second->isError()) << second->error().message().toStdString();
    EXPECT_EQ(served, (QStringList{QStringLiteral("about shown"), QStringLiteral("about closed"),
                                   QStringLiteral("second call")}));
}

TEST_F(AutomationServing, AResultTooLargeForTheBusFailsTheCallAndTheObjectServesOn)
{
    matlist row;
    row.prof = QStringLiteral("профиль рамы");
    row.qty = 1;
    MaterialList &list = Calc().ProductList;
    // Past the bus's array limit of 64 MiB.
    list.Rows.assign(45000, row);
    // Last is 44999, so all 45000 rows are to be sent. 64 MiB is 67108864 bytes, which is passed
    // once a row takes 1492 bytes on average.
    list.Last = int(list.Rows.size()) - 1;
    const QDBusMessage refused = Automation.Call(QStringLiteral("GetMatList"), {0, AutomationOnBus::Sent({})});
    ASSERT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorMessage(), TranslateText(QStringLiteral("{Результат слишком велик для передачи}")));

    // The rows stay in the list; lowering Last alone cuts the result to rows 0 and 1, and element
    // 1 of the answer repeats Last.
    list.Last = 1;
    const QDBusMessage served = Automation.Call(QStringLiteral("GetMatList"), {0, AutomationOnBus::Sent({})});
    ASSERT_EQ(served.type(), QDBusMessage::ReplyMessage) << served.errorMessage().toStdString();
    EXPECT_EQ(ArrayOf(AutomationOnBus::Received(served.arguments().at(0))).At(1), QVariant(1));
}

TEST_F(AutomationServing, PicturesPcxOrTheBusCannotCarryFailTheCallAndTheObjectServesOn)
{
    const QString small = Picture(5, 3, "BMP");
    const QString wide = Picture(9, 1, "BMP");
    const QString ordinary = Picture(4000, 3000, "JPG");
    // A small bitmap file whose header claims 4095 x 8000 pixels.
    const QString claiming = Picture(8, 2, "BMP");
    {
        // The block ends the file's life before the conversions start, so the changed header is
        // closed and written out by then.
        QFile file(claiming);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // A bitmap file keeps its width at byte 18 and its height at byte 22, both as
        // little-endian 32-bit integers. The pixel data stays that of 8 x 2.
        qToLittleEndian<qint32>(4095, bytes.data() + 18);
        qToLittleEndian<qint32>(8000, bytes.data() + 22);
        // Reading left the position at the end of the file; without going back, the changed bytes
        // would be appended behind the old header.
        file.seek(0);
        file.write(bytes);
    }
    OleVariantArray undecodable = OleVariantArray::Bounded(1, 2);
    undecodable.Set(1, 12);
    // The bytes begin with BM, the signature of a bitmap, so looking at the first two bytes alone
    // would not refuse them.
    undecodable.Set(2, QByteArray("BM not a bitmap"));
    // The last argument of ConvertIMGToPCXEx is a factor for both sides: 5 x 3 becomes 7500 x 4500
    // at 1500 and 30000 x 18000 at 6000, and 9 x 1 becomes 4500 x 500 at 500. ConvertIMGToPCX
    // takes no factor.
    const struct {
        const char *Case;
        const char *Method;
        QVariantList Arguments;
    } cases[] = {
        {"a 5 x 3 picture scaled 1500 times", "ConvertIMGToPCXEx", {small, AutomationOnBus::Sent({}), 1500.0}},
        {"a 5 x 3 picture scaled 6000 times", "ConvertIMGToPCXEx", {small, AutomationOnBus::Sent({}), 6000.0}},
        {"a 4000 x 3000 picture doubled", "ConvertIMGToPCX", {ordinary, AutomationOnBus::Sent({})}},
        {"a picture 4500 wide, past a PCX line", "ConvertIMGToPCXEx", {wide, AutomationOnBus::Sent({}), 500.0}},
        {"a bitmap shorter than its header promises", "ConvertIMGToPCX", {claiming, AutomationOnBus::Sent({})}},
        {"bytes that are no picture", "ConvertBMPToPCX", {AutomationOnBus::Sent(undecodable.ToVariant())}},
    };
    for (const auto &refused : cases)
        ExpectFailed(Automation.Call(QString::fromLatin1(refused.Method), refused.Arguments), refused.Case);

    // The same 5 x 3 file that was refused at 1500 and 6000 is converted at 10, so it was the size
    // of the result that failed and not the file.
    const QDBusMessage converted = Automation.Call(QStringLiteral("ConvertIMGToPCXEx"),
                                                   {small, AutomationOnBus::Sent({}), 10.0});
    ASSERT_EQ(converted.type(), QDBusMessage::ReplyMessage) << converted.errorMessage().toStdString();
    const OleVariantArray pair = ArrayOf(AutomationOnBus::Received(converted.arguments().at(0)));
    const QByteArray pcx = pair.At(2).toByteArray();
    // A PCX header takes 128 bytes, so a longer result holds image data too. Fatal, because single
    // bytes are read next.
    ASSERT_GT(pcx.size(), 128);
    // A PCX file starts with the byte 10. Its right and bottom limits are inclusive and
    // little-endian, with their low bytes at 8 and 10: 5 x 10 = 50 columns run from 0 to 49, and 3
    // x 10 = 30 rows from 0 to 29.
    EXPECT_EQ(pcx.at(0), char(10));
    // the window's right and bottom: 49 and 29
    EXPECT_EQ(uchar(pcx.at(8)), 49);
    EXPECT_EQ(uchar(pcx.at(10)), 29);
}

TEST_F(AutomationServing, AnArrayWhoseBoundsLeaveTheIntegersIsReadWithinThemAlone)
{
    constexpr int Lowest = std::numeric_limits<int>::min();
    constexpr int Highest = std::numeric_limits<int>::max();
    // Sets the bound and the elements directly, so arrays with impossible bounds can be made. The
    // upper bound is low + count - 1: no elements from the lowest integer put it one below the
    // integers, three from the highest put it two above them. Two from the lowest fit, yet lie far
    // from elements 1 and 2.
    const auto array = [](int Low, QList<QVariant> Items) {
        OleVariantArray made;
        made.LowBound = Low;
        made.Items = std::move(Items);
        return AutomationOnBus::Sent(made.ToVariant());
    };
    // ConvertBMPToPCX reads elements 1 and 2 of its array.
    const struct {
        const char *Case;
        QVariant Array;
    } cases[] = {
        {"no elements from the lowest integer", array(Lowest, {})},
        {"two elements from the lowest integer", array(Lowest, {12, QByteArray("BM")})},
        {"three elements from the highest integer", array(Highest, {12, QByteArray("BM"), 0})},
    };
    for (const auto &refused : cases)
        ExpectFailed(Automation.Call(QStringLiteral("ConvertBMPToPCX"), {refused.Array}), refused.Case);
    // An unrelated call that must still be answered after the three arrays.
    EXPECT_EQ(Automation.Call(QStringLiteral("Set1C")).type(), QDBusMessage::ReplyMessage);
}

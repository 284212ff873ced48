/*
 * Checks how the help archive is fetched, unpacked and opened. The tests build small tar.gz
 * archives in memory, serve them from a site on loopback and point the shared Help() object at
 * that site and at a temporary folder. Answers to the download question come from a MessageLog,
 * and pages that would open are recorded in a list. The archive reader is also tried directly with
 * path-like entry names, with data that is no archive and with a huge page.
 */
#include "shell/help.h"
#include "shell/help_archive.h"
#include "shell/help_key.h"
#include "shell/login_f.h"

#include "shell_test_support.h"
#include "stand_in_service.h"

#include "common/test_support.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray Gzip(const QByteArray &data)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper limit for the compressed size, so a single deflate call with
    // Z_FINISH has room to complete; the buffer is then cut to total_out.
    QByteArray result(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(result.data());
    stream.avail_out = uInt(result.size());
    deflate(&stream, Z_FINISH);
    result.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result;
}

// A gzip-compressed tar archive of the files, as "tar czf" makes it.
QByteArray HelpArchive(const QList<std::pair<QByteArray, QByteArray>> &files)
{
    QByteArray tar;
    for (const auto &[name, content] : files) {
        QByteArray header(512, '\0');
        header.replace(0, name.size(), name);
        // A number in a tar header is octal text padded with zeros to one character less than its
        // field, which leaves the last byte zero: 0644 in a field of 8 becomes "0000644".
        const auto octal = [&](int offset, int length, qint64 value) {
            const QByteArray text = QByteArray::number(value, 8).rightJustified(length - 1, '0');
            header.replace(offset, text.size(), text);
        };
        octal(100, 8, 0644);
        octal(124, 12, content.size());
        header[156] = '0';
        // Content is padded to whole blocks of 512 bytes: 15 bytes get 497 zeros. The outer
        // remainder keeps empty content, or content of exactly 512 bytes, from getting an extra
        // block.
        tar += header + content + QByteArray((512 - content.size() % 512) % 512, '\0');
    }
    // Two blocks of zeros mark the end of a tar archive.
    return Gzip(tar + QByteArray(1024, '\0'));
}

// The documentation site on loopback: answers "/doc/<file>" from Files, 404
// otherwise, and keeps the request lines.
class StandInSite {
public:
    StandInSite()
    {
        FService.Handler = [this](const ReceivedRequest &Request) {
            Requests << QString::fromLatin1(Request.Method + ' ' + Request.Target);
            // Skips the five characters of "/doc/"; whether the target really began with them is
            // checked below, before the status is chosen.
            const QByteArray name = Request.Target.mid(5);
            StandInAnswer answer;
            answer.Body = Files.value(name, "missing");
            if (!Request.Target.startsWith("/doc/") || !Files.contains(name))
                answer.Status = 404;
            return answer;
        };
    }
    QString Url() const { return FService.Url() + QLatin1Char('/'); }

    QHash<QByteArray, QByteArray> Files;
    QStringList Requests;

private:
    // Declared last and so destroyed first, before Files and Requests, which its handler uses.
    StandInService FService;
};

// Gives each test a new folder and site. Help() is shared between tests, so SetUp resets what they
// depend on, and Open is replaced to record the local path of a page instead of showing it.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Help().SetFolder(folder.path());
        Help().SetSite(site.Url());
        Help().RemoteHelpSize = 0;
        Help().Open = [this](const QUrl &page) { opened << page.toLocalFile(); };
    }
    // Runs before the members are destroyed, so Help() drops the site's address while the site
    // still exists.
    void TearDown() override { Help().SetSite(QString()); }

    QTemporaryDir folder;
    TestRegistry registry;
    StandInSite site;
    QStringList opened;
};

} // namespace

TEST_F(HelpTest, F1WithoutHelpDownloadsItOnceAndOpensTheTopic)
{
    // The login window's topic is 1000000, so its page carries that number as its file name.
    site.Files.insert("brelmox.tgz", HelpArchive({{"1000000.html", "<p>Вход</p>"}, {"index.html", "<p>Содержание</p>"}}));
    TLoginF window;
    window.show();
    window.activateWindow();
    // Key events need an active window, so the test waits for it before sending F1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    MessageLog messages(mrYes);
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(messages.Texts, QStringList({QStringLiteral("Загрузить файл \"brelmox.tgz\" с сайта программы?"),
                                           QStringLiteral("Файл помощи обновлен.")}));
    // One download makes three requests, with the size asked for before and after the file is
    // fetched. The count must still be three after the second call below.
    EXPECT_EQ(site.Requests, QStringList({QStringLiteral("HEAD /doc/brelmox.tgz"), QStringLiteral("GET /doc/brelmox.tgz"),
                                          QStringLiteral("HEAD /doc/brelmox.tgz")}));
    const QString topic = Help().PagesFolder() + QStringLiteral("1000000.html");
    EXPECT_EQ(opened, QStringList{topic});
    QFile page(topic);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), QByteArray("<p>Вход</p>"));

    // The second F1 of the run asks the site nothing; an unknown topic opens the contents.
    Help().ShowHelpByID(42);
    EXPECT_EQ(site.Requests.size(), 3);
    EXPECT_EQ(opened.last(), Help().PagesFolder() + QStringLiteral("index.html"));
    EXPECT_EQ(messages.Texts.size(), 2);
}

TEST_F(HelpTest, CancelDownloadsNothingAndYesToAllFetchesThePdfTwin)
{
    site.Files.insert("brelmox.tgz", HelpArchive({{"index.html", "i"}}));
    // These eight bytes are the size expected of the downloaded file below.
    site.Files.insert("brelmox.pdf", "%PDF-1.4");
    {
        MessageLog messages(mrCancel);
        Help().ShowHelpIndex();
        EXPECT_FALSE(QFile::exists(Help().HelpFileName()));
        EXPECT_TRUE(opened.isEmpty());
    }
    // The log of the cancelled attempt has gone out of scope, so this one now answers, and mrAll
    // accepts the PDF along with the archive.
    MessageLog messages(mrAll);
    Help().DownloadHelp(QStringLiteral("{Загрузить файл \"%s\" с сайта программы?}"));
    EXPECT_TRUE(QFile::exists(Help().HelpFileName()));
    EXPECT_EQ(FileSizeOf(Help().PdfFileName()), 8);
    EXPECT_EQ(Help().LocalHelpSize, FileSizeOf(Help().HelpFileName()));
}

TEST(HelpArchive, EntriesLandInTheFolderByTheirOwnNameOnly)
{
    QTemporaryDir folder;
    const QString pages = folder.filePath(QStringLiteral("help"));
    // Only the last part of an entry's path is used: "../../evil.html" is written as evil.html and
    // "sub/12.html" as 12.html, both directly in pages.
    const QStringList written =
        UnpackHelpArchive(HelpArchive({{"../../evil.html", "x"}, {"sub/12.html", "y"}}), pages);
    EXPECT_EQ(written, QStringList({QStringLiteral("evil.html"), QStringLiteral("12.html")}));
    EXPECT_TRUE(QFile::exists(pages + QStringLiteral("/evil.html")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("evil.html"))));
    EXPECT_THROW(UnpackHelpArchive("not an archive", pages), EDecompressionError);
}

TEST(HelpArchive, AnArchiveInflatingPastItsCapIsRefusedWithinLittleMemory)
{
    // Two megabytes holding one page of 2.2 GB of zeros.
    QByteArray header(512, '\0');
    header.replace(0, 10, "index.html");
    // The size is 2200 * 1048576 = 2306867200 bytes, more than a 32-bit int holds, hence the
    // 64-bit constant. In octal it is 21140000000, which just fills the 11 digits.
    header.replace(124, 11, QByteArray::number(Q_INT64_C(2200) << 20, 8).rightJustified(11, '0'));
    header[156] = '0';
    const QByteArray archive = DeflatedRepeat(header, QByteArray(1 << 20, '\0'), 2200, QByteArray(1024, '\0'), true);
    // A small archive shows that the refusal comes from the inflated size and not from the size of
    // the input.
    EXPECT_LT(archive.size(), 3 << 20);
    // The cap of 67108864 bytes is 64 MiB. The 256 MiB allowance is far below the 2200 MiB page,
    // so reading must stop early rather than inflate everything and measure it afterwards.
    EXPECT_EQ(RefusalWithinMemory([&] { ReadHelpArchive(archive); }, 256 << 20),
              QStringLiteral("{Файл помощи поврежден}: {больше 67108864 байт}"));
}

// Without a configured site F1 says which setting to fill and fetches
// nothing; a help archive already there opens without asking the site.
TEST_F(HelpTest, WithoutAConfiguredSiteNothingIsAsked)
{
    Help().SetSite(QString());
    {
        // The log would answer Yes to a download, so the absent file is due to the empty site and
        // not to a refusal.
        MessageLog messages(mrYes);
        ShowHelpTopic(1000000);
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts.first().contains(QStringLiteral("HelpSite"))) << messages.Texts.first().toStdString();
        EXPECT_FALSE(QFile::exists(Help().HelpFileName()));
    }
    // QFile does not create directories, so the folder has to exist before the archive is written.
    QDir().mkpath(Help().Folder());
    QFile archive(Help().HelpFileName());
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(HelpArchive({{"index.html", "i"}}));
    archive.close();
    // The archive was put there by hand and not by a download, so its size has to be taken up
    // before help is opened.
    Help().FixLocalHelpSize();
    MessageLog messages;
    Help().ShowHelpIndex();
    EXPECT_EQ(opened, QStringList{Help().PagesFolder() + QStringLiteral("index.html")});
    // SetUp left 0 here; without a site the value becomes -1 and no request is sent.
    EXPECT_EQ(Help().RemoteHelpSize, -1);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(u'\n').toStdString();
    EXPECT_TRUE(site.Requests.isEmpty());
}

// Loading offer files in the orders window: the tab the documents land in,
// and the batch's questions of today's date and new numbers, asked at most
// once a batch and only where they make sense.

#include "offers_window_support.h"

#include "common/test_support.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/loaded_offers.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "offers/offer_tabs.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

class OfferLoadingWindowTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        for (const char *generator : {"offers_id", "constructions_id"})
            Exec(Orders, QStringLiteral("set generator ") + QLatin1String(generator) + QStringLiteral(" to 100"));
        // the files' sender is unknown here: nobody is asked for a client
        dm->Config.Values().Value<bool>(SettingTable::Personal, 67) = true;
        // the user's configuration and the loaded list outlive a test: no folder
        // is chosen yet and nothing is loaded
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadOfferDir"))->SetText(QString());
        LoadedOffersDoc().Clear();
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            asked << Text;
            if (OnQuestion)
                OnQuestion(Text);
            return Answer(Text);
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(FPrevious);
        OffersWindowTest::TearDown();
    }

    QString WriteFile(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = folder.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    // Two copies of the plain offer file, loaded as one batch.
    void LoadTwoFiles()
    {
        QStringList files;
        for (const char *name : {"b.bxo", "a.bxo"}) {
            files << folder.filePath(QLatin1String(name));
            QFile file(files.last());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ReadFixture(QStringLiteral("offers/plain.bxo")));
        }
        Window().LoadOfferFiles(files, false);
    }
    qsizetype Asked(const char *Question) const { return asked.count(TranslateText(QString::fromUtf8(Question))); }

    QTemporaryDir folder;
    QStringList asked;
    std::function<void(const QString &)> OnQuestion;
    std::function<int(const QString &)> Answer = [](const QString &) { return int(mrYes); };

private:
    MessageDialogHandler FPrevious;
};

} // namespace

TEST_F(OfferLoadingWindowTest, TheTabAndTheBatchQuestionsFollowTheSettings)
{
    const char *dateQuestion = "{Установить текущую дату для загруженных документов?}";
    const char *numberQuestion = "{Установить новые номера для документов?}";
    const struct Case {
        const char *Name;
        int StartPage;
        int LoadTab; // "LoadOffersTab"
        bool Numbering;
        int DateSetting;
        qsizetype DateAsked;
        qsizetype NumbersAsked;
        int LandedPage;
    } cases[] = {
        {"calculations, loading into orders", TViewOffersF::PTabPage, 4, true, 1, 0, 1, TViewOffersF::OTabPage},
        {"calculations", TViewOffersF::PTabPage, 0, true, 2, 0, 0, TViewOffersF::PTabPage},
        {"orders without numbering", TViewOffersF::OTabPage, 0, false, 0, 1, 0, TViewOffersF::OTabPage},
        {"proposals with numbering", TViewOffersF::POTabPage, 0, true, 1, 0, 1, TViewOffersF::POTabPage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SettingsValues &values = dm->Config.Values();
        values.Value<int>(SettingTable::Personal, 54) = c.DateSetting;
        values.Value<int>(SettingTable::Personal, 55) = 0;
        values.Value<bool>(SettingTable::Catalogue, 13) = c.Numbering;
        dm->UpdateUserNP();
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadOffersTab"))->SetAsInteger(c.LoadTab);
        Window().PageControl1->setCurrentIndex(c.StartPage);
        asked.clear();
        LoadTwoFiles();
        EXPECT_EQ(Asked(dateQuestion), c.DateAsked);
        EXPECT_EQ(Asked(numberQuestion), c.NumbersAsked);
        EXPECT_EQ(Asked("{Загрузить этот заказ?}"), 2);
        EXPECT_EQ(Window().PageControl1->currentIndex(), c.LandedPage);
        const QList<int> loaded = LoadedOfferIDs();
        ASSERT_EQ(loaded.size(), 2);
        for (const int id : loaded)
            EXPECT_EQ(Committed(Orders, QStringLiteral("select ztype from offers where id = ?"), {id}).toInt(),
                      DocKindOfPage(c.LandedPage))
                << id;
    }
}

// Another installation posts orders to the same database between the files
// of a batch: every order keeps a number of its own, and the selection holds
// exactly the orders this batch loaded.
TEST_F(OfferLoadingWindowTest, OrdersPostedMeanwhileElsewhereKeepTheNumbersUniqueAndOutOfTheSelection)
{
    SettingsValues &values = dm->Config.Values();
    values.Value<int>(SettingTable::Personal, 54) = 1;
    values.Value<int>(SettingTable::Personal, 55) = 1;
    values.Value<bool>(SettingTable::Catalogue, 13) = true;
    dm->UpdateUserNP();
    Window().PageControl1->setCurrentIndex(TViewOffersF::OTabPage);
    int posted = 0;
    OnQuestion = [&](const QString &Text) {
        if (Text != TranslateText(QStringLiteral("{Загрузить этот заказ?}")))
            return;
        ++posted;
        Exec(Orders,
             QStringLiteral("insert into offers (id, ztype, nonakl, guid) select ?, 0, coalesce(max(nonakl), 0) + 1, ? "
                            "from offers where ztype in (0, 2, 3)"),
             {200 + posted, QStringLiteral("{other-%1}").arg(posted)});
    };
    LoadTwoFiles();
    ASSERT_EQ(posted, 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) - count(distinct nonakl) from offers "
                                               "where ztype in (0, 2, 3) and nonakl is not null"))
                  .toInt(),
              0);
    const QList<int> loaded = LoadedOfferIDs();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(nonakl) from offers where id in (?, ?)"),
                        {loaded.at(0), loaded.at(1)})
                  .toInt(),
              2);
    QList<int> selected;
    for (const Bookmark &row : Window().cxGridOffers->SelectedRows()) {
        dm->offers->GotoBookmark(row);
        selected << dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    std::sort(selected.begin(), selected.end());
    QList<int> expected = loaded;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
}

// One batch of every kind of file: the model goes to the designer's loader
// and makes no order, a file of no known kind is logged and skipped, and an
// order of another year ends the batch with its refusal, the orders loaded
// before it kept and selected, and the log not calling it done.
TEST_F(OfferLoadingWindowTest, EachKindOfFileFindsItsReaderAndARefusalEndsTheBatchKeepingWhatLoaded)
{
    dm->Config.Values().Value<int>(SettingTable::Personal, 54) = 1;
    Window().PageControl1->setCurrentIndex(TViewOffersF::OTabPage);
    const QByteArray plain = ReadFixture(QStringLiteral("offers/plain.bxo"));
    QByteArray lastYear = plain;
    const QDate old = QDate::currentDate().addYears(-1);
    const QByteArray date = QByteArray::number(QDate(1899, 12, 30).daysTo(old));
    lastYear.replace(QByteArray("<offerfields>"),
                     QByteArray("<offerfields><actdate><datetime>").append(date).append("</datetime></actdate>"));
    int models = 0;
    OffersHooks().LoadModelDocument = [&models](TECXMLParser &) { ++models; };
    const QStringList files = {
        WriteFile(QStringLiteral("e.bxo"), plain), WriteFile(QStringLiteral("d.bxo"), lastYear),
        WriteFile(QStringLiteral("c.brm"), QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                             "<BrelmoxModelFile><MinVer>3.5</MinVer></BrelmoxModelFile>\n")),
        WriteFile(QStringLiteral("b.xyz"), "?"), WriteFile(QStringLiteral("a.bxo"), plain)};
    EXPECT_THROW(Window().LoadOfferFiles(files, false), Exception);
    EXPECT_EQ(models, 1);
    EXPECT_EQ(Asked("{Загрузить этот заказ?}"), 1);
    const QList<int> loaded = LoadedOfferIDs();
    ASSERT_EQ(loaded.size(), 1);
    ASSERT_EQ(Window().cxGridOffers->SelectedRows().size(), 1);
    dm->offers->GotoBookmark(Window().cxGridOffers->SelectedRows().first());
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), loaded.first());
    const QString log = Window().LogBig->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("b.xyz"))) << log.toStdString();
    EXPECT_FALSE(log.contains(TranslateText(QStringLiteral("{Операция выполнена}")))) << log.toStdString();
}

// No to all on the second of four files: the first stays loaded and selected.
TEST_F(OfferLoadingWindowTest, NoToAllKeepsWhatLoadedBefore)
{
    Window().PageControl1->setCurrentIndex(TViewOffersF::OTabPage);
    int questions = 0;
    Answer = [&questions](const QString &Text) {
        if (Text != TranslateText(QStringLiteral("{Загрузить этот заказ?}")))
            return int(mrYes);
        return int(++questions == 2 ? mrNoToAll : mrYes);
    };
    const QByteArray plain = ReadFixture(QStringLiteral("offers/plain.bxo"));
    QStringList files;
    for (const char *name : {"d.bxo", "c.bxo", "b.bxo", "a.bxo"})
        files << WriteFile(QLatin1String(name), plain);
    Window().LoadOfferFiles(files, false);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(LoadedOfferIDs().size(), 1);
    EXPECT_EQ(Window().cxGridOffers->SelectedRows().size(), 1);
    EXPECT_TRUE(Window().LogBig->toPlainText().contains(TranslateText(QStringLiteral("{Операция выполнена}"))));
}

// Loading all files of the last folder walks its sub-folders (an archive of
// earlier days among them) for exchange files; model files stay where they are.
TEST_F(OfferLoadingWindowTest, LoadingAllTakesTheExchangeFilesOfTheSubFoldersToo)
{
    Window().PageControl1->setCurrentIndex(TViewOffersF::OTabPage);
    dm->Config.Values().Value<int>(SettingTable::Personal, 54) = 1;
    const QByteArray plain = ReadFixture(QStringLiteral("offers/plain.bxo"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("archive/2024.03/07")));
    WriteFile(QStringLiteral("a.bxo"), plain);
    WriteFile(QStringLiteral("archive/2024.03/07/b.bxo"), plain);
    WriteFile(QStringLiteral("m.brm"), "<BrelmoxModelFile/>");
    int models = 0;
    OffersHooks().LoadModelDocument = [&models](TECXMLParser &) { ++models; };

    // No folder chosen yet: the command is not offered, says no folder and
    // never searches the working folder instead.
    EXPECT_FALSE(Window().LoadOfferAllA->isEnabled());
    EXPECT_EQ(Window().LoadOfferAllA->text(), QStringLiteral("Загрузить все заказы из папки"));
    const QString working = QDir::currentPath();
    QDir::setCurrent(folder.path());
    Window().LoadOfferAllAExecute();
    QDir::setCurrent(working);
    EXPECT_TRUE(LoadedOfferIDs().isEmpty());

    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadOfferDir"))->SetText(folder.path());
    Window().ShowLoadFolder(folder.path());
    EXPECT_EQ(Window().LoadOfferAllA->text(),
              QStringLiteral("Загрузить все заказы из папки \"%1\"").arg(QDir::toNativeSeparators(folder.path())));
    Window().LoadOfferAllA->trigger();
    EXPECT_EQ(LoadedOfferIDs().size(), 2);
    EXPECT_EQ(models, 0);
}

// The date setting: 1 dates the loaded orders today, 2 keeps the date the
// file carries.
TEST_F(OfferLoadingWindowTest, TheDateSettingDatesTheOrdersTodayOrKeepsTheFilesDate)
{
    Window().PageControl1->setCurrentIndex(TViewOffersF::OTabPage);
    const QDate sent(QDate::currentDate().year(), 1, 1);
    QByteArray file = ReadFixture(QStringLiteral("offers/plain.bxo"));
    file.replace(QByteArray("<offerfields>"), QByteArray("<offerfields><actdate><datetime>")
                                                  .append(QByteArray::number(QDate(1899, 12, 30).daysTo(sent)))
                                                  .append("</datetime></actdate>"));
    for (const auto &[setting, expected] : {std::pair{1, QDate::currentDate()}, std::pair{2, sent}}) {
        dm->Config.Values().Value<int>(SettingTable::Personal, 54) = setting;
        Window().LoadOfferFiles({WriteFile(QStringLiteral("dated%1.bxo").arg(setting), file)}, false);
        const QList<int> loaded = LoadedOfferIDs();
        ASSERT_EQ(loaded.size(), 1) << setting;
        EXPECT_EQ(Committed(Orders, QStringLiteral("select actdate from offers where id = ?"), {loaded.first()})
                      .toDateTime()
                      .date(),
                  expected)
            << setting;
    }
}

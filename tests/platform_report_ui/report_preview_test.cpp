/*
 * Drives the report preview window through its keys, actions, boxes and menu, and checks the
 * pages, the files written and the messages shown. The fixture prepares a three-page offer, hands
 * its address to the preview and puts its own handlers in place of the message, text and file
 * dialogs, so a test sets the answer first and then triggers the action that asks for it. Edits
 * and opened files go through the preview into the same pages object, which the tests read back as
 * objects or as a dump.
 */
#include "offer_report.h"

#include "common/widget_support.h"
#include "platform/message_dialog.h"
#include "platform/report/export_registry.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_page_view.h"
#include "platform/ui/report/report_preview.h"
#include "platform/whole_file.h"
#include "platform_report/page_dump.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window, temporary folder and message list. The three dialog handlers are
// global and capture the fixture, so they are swapped in SetUp and put back in TearDown, before
// the fixture is destroyed.
class PreviewTest : public testing::Test {
public:
    void SetUp() override
    {
        pages = offer.Prepare();
        ASSERT_EQ(pages.PageCount(), 3);
        // The answer is read when the question is asked, not when the handler is set, so a test
        // can change it between two exports.
        previousMessage = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return int(answer);
        });
        previousInput = SetInputQueryHandler([this](const QString &, const QString &, QString &value) {
            value = findText;
            return true;
        });
        // An empty answerFile stands for a cancelled question. It is also the starting value, so a
        // test that saves, opens or exports must set it first.
        previousFile = SetReportFileQuestion(
            [this](ReportFileMode, const QString &, const QString &, const QString &) { return answerFile; });
        form.Preview->SetPages(&pages, QStringLiteral("Предложение"));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.Preview->View->setFocus();
    }
    void TearDown() override
    {
        SetMessageDialogHandler(previousMessage);
        SetInputQueryHandler(previousInput);
        SetReportFileQuestion(previousFile);
    }

    ReportPreview &Preview() { return *form.Preview; }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Preview().View, Qt::Key(key), modifiers);
    }
    // Returns the index in the page's object list of the first object with this name, or -1. Hits,
    // marks and double clicks refer to objects by the same index.
    qsizetype ObjectNamed(int page, const QString &name) const
    {
        const QList<PreparedObject> &objects = pages.Page(page).Objects;
        for (qsizetype i = 0; i < objects.size(); ++i)
            if (objects[i].Name == name)
                return i;
        return -1;
    }
    void DoubleClick(qsizetype object)
    {
        // Object rectangles are in page units: the centre times the scale gives pixels, and Gap
        // adds the margin around the page. At scale 2 a centre of (100, 50) becomes (200, 100)
        // plus Gap both ways.
        const QRectF rect = pages.Page(Preview().PageIndex()).Objects[object].Rect;
        const QPoint point = (rect.center() * Preview().Scale()).toPoint() +
                             QPoint(ReportPageView::Gap, ReportPageView::Gap);
        // Makes sure no other object covers the centre. On failure only this helper returns, and
        // the test goes on without the click.
        ASSERT_EQ(Preview().View->ObjectAt(point), object);
        QTest::mouseDClick(Preview().View, Qt::LeftButton, {}, point);
    }
    // Picks a zoom box entry as the user does.
    void ChooseZoom(const QString &text)
    {
        const int index = Preview().ZoomBox->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // Setting the index in code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand.
        Preview().ZoomBox->setCurrentIndex(index);
        Q_EMIT Preview().ZoomBox->activated(index);
    }
    QString File(const QString &name) const { return folder.filePath(name); }

    OfferReport offer;
    // Declared before the form and so destroyed after it: the preview works on this object through
    // its address.
    PreparedReport pages;
    ReportPreviewForm form;
    QTemporaryDir folder;
    QStringList messages;
    QString findText;
    QString answerFile;
    TModalResult answer = mrOk;
    MessageDialogHandler previousMessage;
    InputQueryHandler previousInput;
    ReportFileQuestion previousFile;
};

TEST_F(PreviewTest, KeysActionsAndPageBoxMoveBetweenPages)
{
    struct Step {
        const char *What;
        std::function<void(PreviewTest &)> Do;
        int Page;
    };
    // The rows build on each other, so their order matters: from page 0 the view goes to 1, 2, 2,
    // 1, 0, 0, 2, 1, 2. Page counts from 0 while the page box counts from 1, so setting the box to
    // 2 shows page 1.
    const Step steps[] = {
        {"PgDn", [](PreviewTest &t) { t.Key(Qt::Key_PageDown); }, 1},
        {"PgDn", [](PreviewTest &t) { t.Key(Qt::Key_PageDown); }, 2},
        {"PgDn past the end", [](PreviewTest &t) { t.Key(Qt::Key_PageDown); }, 2},
        {"PgUp", [](PreviewTest &t) { t.Key(Qt::Key_PageUp); }, 1},
        {"FirstA", [](PreviewTest &t) { t.Preview().FirstA->trigger(); }, 0},
        {"PriorA on the first page", [](PreviewTest &t) { t.Preview().PriorA->trigger(); }, 0},
        {"LastA", [](PreviewTest &t) { t.Preview().LastA->trigger(); }, 2},
        {"page box", [](PreviewTest &t) { t.Preview().PageBox->setValue(2); }, 1},
        {"NextA", [](PreviewTest &t) { t.Preview().NextA->trigger(); }, 2},
    };
    for (const Step &step : steps) {
        step.Do(*this);
        EXPECT_EQ(Preview().PageIndex(), step.Page) << step.What;
        EXPECT_EQ(Preview().PageBox->value(), step.Page + 1) << step.What;
        EXPECT_EQ(Preview().View->Page(), step.Page) << step.What;
    }
    EXPECT_FALSE(Preview().NextA->isEnabled());
    EXPECT_EQ(Preview().PageBox->maximum(), 3);
}

TEST_F(PreviewTest, ZoomFitsTheWidthTheWholePageOrAPercentage)
{
    const QSizeF page = pages.Page(0).Size;
    const QSize viewport = Preview().Scroll->maximumViewportSize();

    ChooseZoom(QStringLiteral("{По ширине}"));
    EXPECT_EQ(Preview().Zoom(), ReportPreview::ZoomMode::PageWidth);
    const double width = page.width() * Preview().Scale();
    EXPECT_LE(width + 2 * ReportPageView::Gap, viewport.width());
    EXPECT_GT(width + 2 * ReportPageView::Gap, viewport.width() - 30);
    EXPECT_GT(page.height() * Preview().Scale(), viewport.height()) << "an A4 page is taller than the window";

    ChooseZoom(QStringLiteral("{Страница целиком}"));
    EXPECT_LE(page.height() * Preview().Scale() + 2 * ReportPageView::Gap, viewport.height());
    EXPECT_EQ(Preview().Zoom(), ReportPreview::ZoomMode::WholePage);

    ChooseZoom(QStringLiteral("200%"));
    // Page units are 1/96 inch, so 200% gives scale 2 on a 96 dpi screen and 2.5 at 120 dpi.
    EXPECT_DOUBLE_EQ(Preview().Scale(), 2 * Preview().logicalDpiX() / 96.0);
    EXPECT_EQ(Preview().ZoomBox->currentText(), QStringLiteral("200%"));
    EXPECT_EQ(Preview().View->size(), (page * Preview().Scale()).toSize() + QSize(20, 20));

    // The fitting modes follow the window; a percentage stays.
    form.resize(form.width() + 200, form.height());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Preview().Scale(), 2 * Preview().logicalDpiX() / 96.0);
    ChooseZoom(QStringLiteral("{По ширине}"));
    const double before = Preview().Scale();
    form.resize(form.width() + 200, form.height());
    QApplication::processEvents();
    EXPECT_GT(Preview().Scale(), before);
}

TEST_F(PreviewTest, FindFramesTheHitAndF3WrapsToTheFirstPage)
{
    findText = QStringLiteral("итого");
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Preview().HitPage(), 2);
    EXPECT_EQ(Preview().HitObject(), ObjectNamed(2, QStringLiteral("Total")));
    EXPECT_EQ(Preview().View->Mark(), Preview().HitObject());
    EXPECT_EQ(Preview().PageIndex(), 2);
    Key(Qt::Key_F3);
    EXPECT_EQ(Preview().HitPage(), 2) << "the only hit is found again";

    findText = QStringLiteral("Лист");
    Key(Qt::Key_F, Qt::ControlModifier);
    // The earlier search left page 2 showing, so the new one begins there, and four F3 presses
    // then wrap through 0, 1, 2 and 0.
    const int expected[] = {2, 0, 1, 2, 0};
    EXPECT_EQ(Preview().HitPage(), expected[0]) << "the search starts on the shown page";
    for (int i = 1; i < int(std::size(expected)); ++i) {
        Key(Qt::Key_F3);
        EXPECT_EQ(Preview().HitPage(), expected[i]) << i;
        EXPECT_EQ(Preview().HitObject(), ObjectNamed(expected[i], QStringLiteral("Sheet"))) << i;
    }
    EXPECT_TRUE(messages.isEmpty());

    EXPECT_FALSE(Preview().Find(QStringLiteral("нет такого текста")));
    EXPECT_EQ(Preview().HitPage(), -1);
    EXPECT_EQ(messages.size(), 1);

    PreparedReport none;
    Preview().SetPages(&none);
    EXPECT_FALSE(Preview().Find(QStringLiteral("Итого")));
    EXPECT_FALSE(Preview().FindA->isEnabled());
}

TEST_F(PreviewTest, DoubleClickChangesNothingWhereEditingIsNotAllowed)
{
    const QString before = DumpPages(pages);
    EXPECT_FALSE(Preview().EditA->isVisible());
    bool asked = false;
    // If the double click opened a dialog, its event loop would run this timer and find the modal
    // window. Otherwise the timer runs in processEvents below and finds none.
    QTimer::singleShot(0, [&asked] { asked = QApplication::activeModalWidget() != nullptr; });
    DoubleClick(ObjectNamed(0, QStringLiteral("Client")));
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(DumpPages(pages), before);
}

TEST_F(PreviewTest, AnEditedMemoIsInThePagesAndInTheSavedFile)
{
    ReportPreviewHooks hooks;
    hooks.AllowEdit = true;
    Preview().SetHooks(hooks);
    const qsizetype client = ObjectNamed(0, QStringLiteral("Client"));
    // Set up before the double click, because the dialog keeps that call from returning until its
    // OK button is pressed.
    WhenModal([](QWidget *modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("MemoEditForm"));
        auto *text = modal->findChild<QPlainTextEdit *>(QStringLiteral("MemoText"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Заказчик: ООО «Светлый дом»"));
        text->setPlainText(QStringLiteral("Заказчик: ООО «Тёплый дом»"));
        modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    DoubleClick(client);
    EXPECT_EQ(pages.Page(0).Objects[client].Text, QStringLiteral("Заказчик: ООО «Тёплый дом»"));
    EXPECT_EQ(pages.PageCount(), 3);

    answerFile = File(QStringLiteral("edited.fp3"));
    Preview().SaveA->trigger();
    PreparedReport saved;
    saved.LoadFromFile(answerFile);
    EXPECT_EQ(DumpPages(saved), DumpPages(pages));
    EXPECT_TRUE(DumpPages(saved).contains(QStringLiteral("Тёплый дом")));
}

TEST_F(PreviewTest, SavedPagesReopenAsTheyWere)
{
    const QString before = DumpPages(pages);
    answerFile = File(QStringLiteral("offer.fp3"));
    Preview().SaveA->trigger();
    // Emptied and set again, so that whatever OpenA brings back can only come from the file.
    pages.Clear();
    Preview().SetPages(&pages);
    Preview().OpenA->trigger();
    EXPECT_EQ(DumpPages(pages), before);
    EXPECT_EQ(Preview().PageBox->maximum(), 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PreviewTest, ADamagedFileIsRefusedAndThePagesStay)
{
    const QString before = DumpPages(pages);
    // Moves off the first page, so that a refused opening which still reset the position would
    // show in the last check.
    Preview().LastA->trigger();
    answerFile = File(QStringLiteral("damaged.fp3"));
    QFile file(answerFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 500 bytes are written, and the file is closed before the preview reads it.
    file.write(pages.ToBytes().left(500));
    file.close();
    Preview().OpenA->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Файл готового отчета поврежден"))) << messages[0].toStdString();
    EXPECT_EQ(DumpPages(pages), before);
    EXPECT_EQ(Preview().PageIndex(), 2);
}

TEST_F(PreviewTest, TheExportMenuListsTheFiltersAndWritesAPdf)
{
    const QList<QAction *> actions = Preview().ExportMenu->actions();
    ASSERT_EQ(actions.size(), ReportExportFilters().size());
    // The menu keeps the registry's order, and an action is named after its filter: PDF becomes
    // ExportPDF, the name looked up below.
    for (qsizetype i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->objectName(), QStringLiteral("Export") + ReportExportFilters()[i].Name);

    answerFile = File(QStringLiteral("offer.pdf"));
    Preview().ExportMenu->findChild<QAction *>(QStringLiteral("ExportPDF"))->trigger();
    QFile pdf(answerFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(messages.isEmpty());

    // A cancelled file question writes nothing.
    answerFile.clear();
    Preview().Export(QStringLiteral("PDF"));
    // The one file is from the export before; the cancelled one left nothing, not even an empty
    // file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("offer.pdf")});
}

// Pictures go one a page beside the chosen name, which the save dialog alone
// would not see: the pages of an earlier export of that name are replaced
// only when the user agrees.
TEST_F(PreviewTest, AnExportToPicturesAsksBeforeReplacingThePagesOfAnEarlierOne)
{
    // A page's file name is the chosen name plus an underscore and the page number from 1, so
    // offer.jpg puts its second page here.
    const QString earlier = File(QStringLiteral("offer_2.jpg"));
    SaveWholeFile(earlier, QByteArray("a page of last week's offer"));
    QFile page(earlier);
    answerFile = File(QStringLiteral("offer.jpg"));

    answer = mrCancel;
    Preview().Export(QStringLiteral("JPEG"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(MessageDetail(messages[0]), QDir::toNativeSeparators(earlier));
    // Refusal stops the whole export: pages 1 and 3, which clash with nothing, are not written
    // either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("offer_2.jpg")});
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), QByteArray("a page of last week's offer"));
    page.close();

    answer = mrYes;
    Preview().Export(QStringLiteral("JPEG"));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("offer_1.jpg"), QStringLiteral("offer_2.jpg"), QStringLiteral("offer_3.jpg")}));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.read(3) == QByteArray("\xFF\xD8\xFF"));

    // A name whose pages are all new is not asked about.
    answerFile = File(QStringLiteral("invoice.png"));
    Preview().Export(QStringLiteral("PNG"));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("invoice_3.png"))));
}

// A format that takes its time over each page and notes whether the
// preview's progress window is up while it writes.
class SlowFilter : public ReportExportFilter {
public:
    // Static because the export creates its own filter through the registered factory, and the
    // test never holds that object.
    static inline bool ProgressShown = false;
    QString Name() const override { return QStringLiteral("Slow"); }
    QString Extension() const override { return QStringLiteral(".txt"); }

protected:
    // Three pages at 300 ms each keep the export busy for about 0.9 seconds. The window is looked
    // for after each Progress call, and one sighting is enough, since the loop can set the flag
    // but not clear it.
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &) override
    {
        for (int i = 0; i < pages.PageCount(); ++i) {
            QThread::msleep(300);
            Progress(i + 1, pages.PageCount());
            for (QWidget *window : QApplication::topLevelWidgets())
                ProgressShown |= window->objectName() == QLatin1String("ExportProgress") && window->isVisible();
            device.write("page\n");
        }
    }
};

TEST_F(PreviewTest, ALongExportShowsItsProgress)
{
    RegisterReportExportFilter({QStringLiteral("Slow"), QStringLiteral("{Медленный}"),
                                [] { return std::make_unique<SlowFilter>(); }});
    // The form was built before the filter was registered. The signal stands for the user opening
    // the menu, by which time the new entry must be there.
    Q_EMIT Preview().ExportMenu->aboutToShow();
    answerFile = File(QStringLiteral("slow.txt"));
    Preview().ExportMenu->findChild<QAction *>(QStringLiteral("ExportSlow"))->trigger();
    EXPECT_TRUE(SlowFilter::ProgressShown);
    // Three pages of five bytes each, counting the line break: 3 * 5 = 15.
    EXPECT_EQ(QFileInfo(answerFile).size(), 15);
}

TEST_F(PreviewTest, EscapeClosesTheWindow)
{
    EXPECT_TRUE(Preview().CloseA->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace

/*
 * Drives the report designer through its actions, keys, mouse and property table, then checks the
 * template it holds, the file it saves or the pages it prepares. Each test gets a fresh fixture
 * with its own report and a temporary copy of the offer file, which Open loads through the form's
 * open action. Message and file dialogs are replaced by handlers that record the text or return
 * answerFile, so that file must be set before an action asks for it. Windows that run modally are
 * answered by a WhenModal callback, set up before the action that shows them.
 */
#include "offer_report.h"

#include "common/test_support.h"
#include "common/widget_support.h"
#include "platform/message_dialog.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_measure.h"
#include "platform/ui/report/designer_canvas.h"
#include "platform/ui/report/report_designer.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/script_run_guard.h"
#include "platform/script/script_engine.h"
#include "platform_report/page_dump.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT needs a function that returns void. If opening fails the result is
// empty.
QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// Opening with WriteOnly empties an existing file, so a shorter text leaves no old tail. The file
// is closed on return, before anyone reads it.
void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the first object of that name as a position: page, path of bands, index in the band. Such
// a position survives renaming and moving the object, but points elsewhere once an object before
// it in the band is removed. If nothing matches, the test is marked failed and an empty element
// comes back.
TemplateElement Named(const ReportTemplate &report, const QString &name)
{
    for (int page = 0; page < report.Pages.size(); ++page)
        for (const TemplateElement &band : PageBands(report, page)) {
            // Not checked for null, as the band was just listed from the same report.
            const QList<ReportObject> &objects = FindBand(report, band)->Objects;
            for (int i = 0; i < objects.size(); ++i)
                if (objects[i].Name == name)
                    return {band.Page, band.Bands, i};
        }
    ADD_FAILURE() << "no object " << name.toStdString();
    return {};
}

// The result points into the given page, so it is good for as long as that page lives. Null means
// no such object.
const PreparedObject *PreparedNamed(const PreparedPage &page, const QString &name)
{
    for (const PreparedObject &object : page.Objects)
        if (object.Name == name)
            return &object;
    return nullptr;
}

class DesignerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Takes the place of the message window: the text is kept for the test and the answer is
        // OK, so nothing waits for a user.
        previousMessage = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return int(mrOk);
        });
        // The lambda reads answerFile when it is called, so a test can change the answer between
        // two actions.
        previousFile = SetReportFileQuestion(
            [this](ReportFileMode, const QString &, const QString &, const QString &) { return answerFile; });
        fileName = folder.filePath(QStringLiteral("offer.fr3"));
        // The tests save over this file, so they work on a copy and leave the fixture as it was.
        WriteFile(fileName, FileBytes(OfferReport::TemplateFile()));
    }
    void TearDown() override
    {
        // The installed handlers hold a pointer to this fixture, which dies after the test, so the
        // former ones must be put back.
        SetMessageDialogHandler(previousMessage);
        SetReportFileQuestion(previousFile);
    }

    // The designer on the offer file, shown and active.
    std::unique_ptr<ReportDesignerForm> Open(ReportDesignerHooks hooks = {})
    {
        auto form = std::make_unique<ReportDesignerForm>(offer.Get(), std::move(hooks));
        form->show();
        form->activateWindow();
        // Keyboard focus needs an active window, and the key tests depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Has to come before the trigger, because the open action gets its file name from here.
        answerFile = fileName;
        form->OpenA->trigger();
        EXPECT_EQ(form->FileName(), fileName);
        return form;
    }
    static void SetProperty(ReportDesignerForm &form, const QString &name, const QString &value)
    {
        QTableWidget &table = *form.PropertyTable;
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.item(row, 0)->text() == name) {
                // Setting the cell text stands for the user's edit. The function returns right
                // after it, so the loop does not go on over a table the edit may have filled anew.
                table.item(row, 1)->setText(value);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no property " << name.toStdString();
    }
    // An empty result means either an empty value or no such row.
    static QString Property(const ReportDesignerForm &form, const QString &name)
    {
        for (int row = 0; row < form.PropertyTable->rowCount(); ++row)
            if (form.PropertyTable->item(row, 0)->text() == name)
                return form.PropertyTable->item(row, 1)->text();
        return {};
    }

    OfferReport offer;
    QTemporaryDir folder;
    QString fileName;
    QString answerFile;
    QStringList messages;
    MessageDialogHandler previousMessage;
    ReportFileQuestion previousFile;
};

TEST_F(DesignerTest, AMemoMovedWithTheKeysAndRetypedIsSavedAndPreparedSo)
{
    auto form = Open();
    const TemplateElement client = Named(form->Template(), QStringLiteral("Client"));
    // value(0) gives null when nothing is found, so a missing item fails at the assertion below
    // instead of reading past the list.
    form->ObjectTree->setCurrentItem(form->ObjectTree->findItems(QStringLiteral("Client (Memo)"),
                                                                   Qt::MatchExactly | Qt::MatchRecursive)
                                         .value(0));
    // Choosing in the tree must carry over to the form and to the canvas, as the keys below act on
    // the canvas selection.
    ASSERT_EQ(form->Selection(), client);
    EXPECT_EQ(form->Canvas->Selected(), client);
    EXPECT_EQ(Property(*form, QStringLiteral("Left")), QStringLiteral("36"));

    form->Canvas->setFocus();
    // Each press moves by half a millimetre, so four take Left from 36 to 38.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(form->Canvas, Qt::Key_Right);
    EXPECT_EQ(Property(*form, QStringLiteral("Left")), QStringLiteral("38"));
    // Left counts from the band, while scene rectangles count from the scene, so the band's own
    // left is taken off first.
    EXPECT_EQ(form->Canvas->SceneRectOf(client).left() -
                  form->Canvas->SceneRectOf(client.Band()).left(),
              38 * DesignerCanvas::Zoom);
    SetProperty(*form, QStringLiteral("Text"), QStringLiteral("Покупатель: [Orders.\"CLIENT\"]"));
    EXPECT_TRUE(form->Modified());
    form->SaveA->trigger();
    EXPECT_FALSE(form->Modified());

    // A second report that knows nothing but the saved file, so the result cannot come from what
    // the designer still holds in memory.
    OfferReport reloaded;
    reloaded.Get().LoadTemplateFile(fileName);
    const PreparedObject *memo = PreparedNamed(reloaded.Prepare().Page(0), QStringLiteral("Client"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text, QStringLiteral("Покупатель: ООО «Светлый дом»"));
    // The prepared rectangle is in report units and starts 10 mm further left than the band: 10 +
    // 38 = 48 mm.
    EXPECT_NEAR(memo->Rect.left(), (10 + 38) * UnitsPerMillimetre, 0.01);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DesignerTest, KeysSnapToTheGridAndShiftResizes)
{
    auto form = Open();
    const TemplateElement client = Named(form->Template(), QStringLiteral("Client"));
    form->Select(client);
    // Put off the half-millimetre grid on purpose, to tell snapping from plain adding: 36.3 + 0.5
    // = 36.8, and the nearest grid line is 37.
    SetProperty(*form, QStringLiteral("Left"), QStringLiteral("36.3"));
    struct Step {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QRectF Rect;
    };
    // The steps build on each other: each rectangle is the state after all keys so far. Plain
    // arrows change the position, arrows with Shift the size.
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, QRectF(37, 13, 110, 7)}, // 36.8 lands on the grid
        {Qt::Key_Up, Qt::NoModifier, QRectF(37, 12.5, 110, 7)},
        {Qt::Key_Left, Qt::NoModifier, QRectF(36.5, 12.5, 110, 7)},
        {Qt::Key_Down, Qt::ShiftModifier, QRectF(36.5, 12.5, 110, 7.5)},
        {Qt::Key_Left, Qt::ShiftModifier, QRectF(36.5, 12.5, 109.5, 7.5)},
    };
    form->Canvas->setFocus();
    for (const Step &step : steps) {
        QTest::keyClick(form->Canvas, step.Key, step.Modifiers);
        EXPECT_EQ(FindObject(form->Template(), client)->Rect, step.Rect) << step.Key;
    }
    // Undo goes back one edit at a time.
    form->UndoA->trigger();
    // Takes back just the last key, so the width returns from 109.5 to 110 while the height stays
    // at 7.5.
    EXPECT_EQ(FindObject(form->Template(), client)->Rect, QRectF(36.5, 12.5, 110, 7.5));
}

TEST_F(DesignerTest, TheMouseMovesAndResizesOnTheGrid)
{
    auto form = Open();
    const TemplateElement client = Named(form->Template(), QStringLiteral("Client"));
    form->Select(client);
    QWidget *viewport = form->Canvas->viewport();
    // Presses at a scene point and moves in two stages, as a real drag sends moves between press
    // and release. The distance is in viewport pixels.
    const auto drag = [&](QPointF from, QPointF by) {
        const QPoint start = form->Canvas->mapFromScene(from);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + (by / 2).toPoint());
        QTest::mouseMove(viewport, start + by.toPoint());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + by.toPoint());
    };
    // Its lower right corner resizes it: 15 pixels are 3.97 mm.
    drag(form->Canvas->SceneRectOf(client).bottomRight() - QPointF(2, 2), QPointF(15, 0));
    // 110 + 3.97 = 113.97, and the nearest half millimetre is 114. The press was two pixels inside
    // the corner, so that it hits the memo itself.
    EXPECT_EQ(FindObject(form->Template(), client)->Rect, QRectF(36, 13, 114, 7));
    // 20 pixels are 5.29 mm: the memo lands on 5.5 mm.
    drag(form->Canvas->SceneRectOf(client).center(), QPointF(20, 0));
    // 36 + 5.29 = 41.29, which is nearer to 41.5 than to 41. The size from the first drag is kept.
    EXPECT_EQ(FindObject(form->Template(), client)->Rect, QRectF(41.5, 13, 114, 7));
    EXPECT_EQ(form->Selection(), client);
    // Two drags need two undos, although each sent two mouse moves: a whole drag is one edit.
    form->UndoA->trigger();
    form->UndoA->trigger();
    EXPECT_EQ(FindObject(form->Template(), client)->Rect, QRectF(36, 13, 110, 7));
}

TEST_F(DesignerTest, ObjectsAreInsertedIntoTheSelectedBandDeletedAndBroughtBack)
{
    auto form = Open();
    const TemplateElement total = Named(form->Template(), QStringLiteral("Total"));
    form->Select(total.Band());
    const struct {
        QAction *Action;
        const char *Name;
        ReportObjectKind Kind;
    } inserts[] = {
        {form->InsertMemoA, "Memo1", ReportObjectKind::Memo},
        {form->InsertPictureA, "Picture1", ReportObjectKind::Picture},
        {form->InsertLineA, "Line1", ReportObjectKind::Line},
        {form->InsertBarcodeA, "Barcode1", ReportObjectKind::Barcode},
    };
    for (const auto &insert : inserts) {
        // Needed in every round, since each insert leaves the new object selected instead of the
        // band.
        form->Select(total.Band());
        insert.Action->trigger();
        // New objects are found by the name they get: their kind and a number.
        const TemplateElement added = Named(form->Template(), QString::fromLatin1(insert.Name));
        EXPECT_EQ(added.Band(), total.Band()) << insert.Name;
        EXPECT_EQ(form->Selection(), added) << insert.Name;
        EXPECT_EQ(FindObject(form->Template(), added)->Kind, insert.Kind) << insert.Name;
        EXPECT_FALSE(form->Canvas->SceneRectOf(added).isNull()) << insert.Name;
    }
    // Taken after the four inserts, so the undo below must bring back the deleted object and
    // nothing else.
    const ReportTemplate before = form->Template();
    form->Select(total);
    form->Canvas->setFocus();
    QTest::keyClick(form->Canvas, Qt::Key_Delete);
    // Five objects less one: the four inserted ones stay.
    EXPECT_EQ(FindBand(form->Template(), total.Band())->Objects.size(), 4);
    EXPECT_TRUE(form->ObjectTree->findItems(QStringLiteral("Total (Memo)"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    form->UndoA->trigger();
    EXPECT_EQ(form->Template(), before);
}

TEST_F(DesignerTest, AnUnchangedTemplateIsSavedBackByteForByte)
{
    const QByteArray read = FileBytes(fileName);
    // A precondition: if the writer spelled the file the same way, a designer that rewrote it on
    // saving would pass this test too.
    ASSERT_NE(WriteReportTemplate(ReadReportTemplate(read)), read) << "the file is written otherwise than the writer would";
    auto form = Open();
    // Set after Open, which puts its own file name here.
    answerFile = folder.filePath(QStringLiteral("copy.fr3"));
    form->SaveAsA->trigger();
    EXPECT_EQ(FileBytes(answerFile), FileBytes(fileName));
    EXPECT_EQ(form->FileName(), answerFile);
}

TEST_F(DesignerTest, AFileThatIsNoTemplateKeepsTheOpenOne)
{
    auto form = Open();
    const ReportTemplate before = form->Template();
    // Three ways to be wrong: another format of the same library, a template cut after 300 bytes,
    // and text that is no XML.
    const struct {
        const char *What;
        QByteArray Bytes;
    } files[] = {
        {"prepared pages", offer.Prepare().ToBytes()},
        {"cut short", FileBytes(fileName).left(300)},
        {"text", "Окна и двери"},
    };
    for (const auto &file : files) {
        // Cleared for each file, so that the count below is of this file's messages alone.
        messages.clear();
        answerFile = folder.filePath(QStringLiteral("bad.fr3"));
        WriteFile(answerFile, file.Bytes);
        form->OpenA->trigger();
        ASSERT_EQ(messages.size(), 1) << file.What;
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(ReportTemplateMessage))) << file.What;
        EXPECT_EQ(form->Template(), before) << file.What;
        // A failed open must leave the file name too, or the next save would write the old
        // template over the bad file.
        EXPECT_EQ(form->FileName(), fileName) << file.What;
    }
}

TEST_F(DesignerTest, CheckShowsTheCompileMessageAndPutsTheCursorThere)
{
    auto form = Open();
    const QString script = QStringLiteral("var Total: Integer;\nbegin\n  Total := 1 +;\nend.");
    form->ScriptEdit->setPlainText(script);
    // The template follows the editor at once, with no saving or checking in between.
    EXPECT_EQ(form->Template().Script, script);
    // A separate engine compiles the same text to give the expected message and place.
    ScriptEngine engine;
    engine.SetLines(script.split(QLatin1Char('\n')));
    ASSERT_FALSE(engine.Compile());
    ASSERT_EQ(engine.ErrorLine(), 3);

    form->CheckScriptButton->click();
    EXPECT_TRUE(form->ScriptMessage->text().contains(engine.ErrorMessage())) << form->ScriptMessage->text().toStdString();
    EXPECT_EQ(form->ScriptEdit->textCursor().blockNumber(), engine.ErrorLine() - 1);
    EXPECT_EQ(form->ScriptEdit->textCursor().positionInBlock(), engine.ErrorColumn() - 1);

    form->ScriptEdit->setPlainText(QStringLiteral("begin\nend."));
    EXPECT_TRUE(form->CheckScript());
}

TEST_F(DesignerTest, TheFunctionListShowsTheRegisteredFunctionsByCategory)
{
    ScriptEngine &engine = offer.Get().Engine();
    const auto none = [](const QString &, std::vector<ScriptValue> &) { return ScriptValue(); };
    const struct {
        const char *Signature;
        const char *Category;
        const char *Description;
    } functions[] = {
        {"function OfferTotal(Id: Integer): Double;", "Brelmox", "Сумма заказа"},
        {"function ProfileName(Code: String): String;", "Korvale", "Название профиля"},
        {"function GlassFormula(Code: String): String;", "Glarimo", "Формула стеклопакета"},
        {"function OldTotal(Id: Integer): Double;", "Deprecated", "Прежняя сумма"},
        {"procedure Beep;", "", ""},
        {"function OfferDate(Id: Integer): TDateTime;", "Brelmox", "Дата заказа"},
    };
    // Registered before the designer opens, so that they are there when its tree is filled.
    for (const auto &function : functions)
        engine.AddFunction(QString::fromUtf8(function.Signature), none, QString::fromUtf8(function.Category),
                           QString::fromUtf8(function.Description));
    auto form = Open();
    QTreeWidget &tree = *form->FunctionTree;
    QStringList categories;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        categories << tree.topLevelItem(i)->text(0);
    for (const auto &function : functions) {
        // A function without a category goes under a heading of its own, so it can still be found.
        const QString category = *function.Category ? QString::fromUtf8(function.Category) : QStringLiteral("{Без категории}");
        const QList<QTreeWidgetItem *> items =
            tree.findItems(QString::fromUtf8(function.Signature), Qt::MatchExactly | Qt::MatchRecursive);
        // Exactly one match, so a function may not appear under two categories.
        ASSERT_EQ(items.size(), 1) << function.Signature;
        EXPECT_EQ(items[0]->parent()->text(0), category) << function.Signature;
        tree.setCurrentItem(items[0]);
        EXPECT_TRUE(form->FunctionInfo->text().contains(QString::fromUtf8(function.Signature)));
        EXPECT_TRUE(form->FunctionInfo->text().contains(QString::fromUtf8(function.Description)));
    }
    for (const char *name : {"Brelmox", "Korvale", "Glarimo", "Deprecated"})
        EXPECT_TRUE(categories.contains(QLatin1String(name))) << name;
}

TEST_F(DesignerTest, TheDataTreeListsTheSourcesWithTheirFieldsAndTheVariables)
{
    UserDataSource clients(QStringLiteral("Clients"), {QStringLiteral("NAME"), QStringLiteral("PHONE")});
    offer.Get().AddDataSource(&clients);
    auto form = Open();
    // Without the recursive flag the search covers the top level alone, so this also shows that a
    // source is a root of the tree.
    const QList<QTreeWidgetItem *> found = form->DataTree->findItems(QStringLiteral("Clients"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    ASSERT_EQ(found[0]->childCount(), 2);
    // Fields keep the order in which the source was given them, so PHONE is child 1.
    EXPECT_EQ(found[0]->child(1)->text(0), QStringLiteral("PHONE"));
    EXPECT_EQ(form->DataTree->findItems(QStringLiteral("ReportName"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

TEST_F(DesignerTest, PreviewRunsTheBeginDocumentHookOnceAndShowsThePages)
{
    int begun = 0;
    ReportDesignerHooks hooks;
    hooks.BeginDoc = [&begun](Report &) { ++begun; };
    auto form = Open(hooks);
    const TemplateElement client = Named(form->Template(), QStringLiteral("Client"));
    form->Select(client);
    // Changed but not saved: the preview has to show the template as edited, not the file.
    SetProperty(*form, QStringLiteral("Text"), QStringLiteral("Клиент"));
    int shownPages = 0;
    // Set up before the trigger, which comes back when the preview has been closed. The page count
    // is copied out because the preview is not at hand afterwards.
    WhenModal([&shownPages](QWidget *modal) {
        auto *preview = modal->findChild<ReportPreview *>();
        ASSERT_NE(preview, nullptr);
        shownPages = preview->Pages()->PageCount();
        EXPECT_TRUE(DumpPages(*preview->Pages()).contains(QStringLiteral("Клиент")));
        preview->CloseA->trigger();
    });
    form->PreviewA->trigger();
    // Once per preview: a hook that ran twice would, for example, add its data sources twice.
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(shownPages, 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DesignerTest, DesigningRunsTheBeginDocumentHookFirst)
{
    UserDataSource clients(QStringLiteral("Clients"), {QStringLiteral("NAME")});
    ReportDesignerHooks hooks;
    int begun = 0;
    // Adds a source that the report does not have yet, so the tree can list it if the hook ran
    // before it was filled.
    hooks.BeginDoc = [&](Report &report) {
        ++begun;
        report.AddDataSource(&clients);
    };
    bool listed = false;
    WhenModal([&](QWidget *modal) {
        // DesignReport makes its own form, so the test reaches it as the modal window and must
        // reject it for the call to return.
        auto *form = qobject_cast<ReportDesignerForm *>(modal);
        ASSERT_NE(form, nullptr);
        listed = !form->DataTree->findItems(QStringLiteral("Clients"), Qt::MatchExactly).isEmpty();
        form->reject();
    });
    DesignReport(offer.Get(), hooks);
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(listed);
}

TEST_F(DesignerTest, ABadPropertyValueIsRefusedAndTheTemplateStays)
{
    auto form = Open();
    const TemplateElement client = Named(form->Template(), QStringLiteral("Client"));
    // The cases run on one memo and the values taken stay. A comma is accepted as decimal sign
    // here, though the template file refuses one. Left may be negative but Width may not, and a
    // name may neither start with a digit nor be Cyrillic.
    const struct {
        const char *Property;
        const char *Text;
        bool Taken;
    } cases[] = {
        {"Width", "12,5", true},  {"Width", "-1", false},   {"Width", "abc", false}, {"Left", "-3", true},
        {"Name", "Client2", true}, {"Name", "2nd", false},  {"Name", "Кл", false},   {"Bold", "true", true},
        {"Bold", "maybe", false},  {"FontSize", "0", false}, {"Font", " ", false},
    };
    for (const auto &c : cases) {
        form->Select(client);
        const ReportTemplate before = form->Template();
        messages.clear();
        SetProperty(*form, QString::fromLatin1(c.Property), QString::fromUtf8(c.Text));
        // Taken is judged by a changed template, so an accepted value has to differ from the one
        // before it.
        EXPECT_EQ(form->Template() != before, c.Taken) << c.Property << " " << c.Text;
        EXPECT_EQ(messages.size(), c.Taken ? 0 : 1) << c.Property << " " << c.Text;
        if (!c.Taken) {
            // A refused text must not stay in the cell, or the table would show something the
            // template does not hold.
            EXPECT_NE(Property(*form, QString::fromLatin1(c.Property)), QString::fromUtf8(c.Text))
                << "the table shows the kept value again";
        }
    }
    // The element still finds the memo after it was renamed to Client2, because it is a position
    // and not a name. The rectangle has the two values taken, -3 and 12.5.
    EXPECT_EQ(FindObject(form->Template(), client)->Rect, QRectF(-3, 13, 12.5, 7));
    EXPECT_TRUE(FindObject(form->Template(), client)->Font.Bold);
}

TEST_F(DesignerTest, ALoopingScriptIsStoppedAndTheDesignerStaysUsable)
{
    auto form = Open();
    form->ScriptEdit->setPlainText(QStringLiteral("var i: Integer;\nbegin\n  while True do i := i + 1;\nend."));
    // Without a step limit only the guard's window ends the run.
    offer.Get().Engine().SetStepLimit(0);
    bool pressed = false;
    WhenModal([&pressed](QWidget *modal) {
        // The modal window expected first is the guard's, not the preview.
        ASSERT_EQ(modal->objectName(), QStringLiteral("ScriptRunForm"));
        pressed = true;
        modal->findChild<QPushButton *>(QStringLiteral("AbortButton"))->click();
    });
    form->PreviewA->trigger();
    EXPECT_TRUE(pressed);
    // An aborted run is reported with one message.
    ASSERT_EQ(messages.size(), 1);

    // With a limit the loop ends by itself, so this run needs nobody to press the button and adds
    // the second message.
    offer.Get().Engine().SetStepLimit(100000);
    form->PreviewA->trigger();
    ASSERT_EQ(messages.size(), 2);
    // No window of the two stopped runs may be left, as it would block the designer.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // From here on the designer is used as usual, to show that the stopped runs left it able to
    // edit, select and preview.
    form->ScriptEdit->setPlainText(QStringLiteral("begin\nend."));
    form->Select(Named(form->Template(), QStringLiteral("Total")));
    form->InsertMemoA->trigger();
    EXPECT_EQ(form->Selection(), Named(form->Template(), QStringLiteral("Memo1")));
    int shownPages = 0;
    WhenModal([&shownPages](QWidget *modal) {
        shownPages = modal->findChild<ReportPreview *>()->Pages()->PageCount();
        modal->close();
    });
    form->PreviewA->trigger();
    // The usual three pages again, so neither the aborted script nor the added memo changed the
    // page count.
    EXPECT_EQ(shownPages, 3);
}

} // namespace

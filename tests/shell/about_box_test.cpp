/*
 * Checks the version history from the markup of a single build up to the About box that displays
 * it, and also the drag-copy cursor and the button that registers the program for automation. The
 * history tests first feed fixed memo lines to the formatting functions, then read the program's
 * own notes through a box. Version text is shared program state, so it is set before a box is
 * built and cleared afterwards.
 */
#include "shell/about_box.h"

#include "common/test_support.h"
#include "shell/program_info.h"
#include "shell_test_support.h"

#include <QCursor>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <algorithm>

TEST(History, ABuildSectionListsItsChangesTagByTag)
{
    // Skipping empty parts keeps a trailing newline in the fixture from becoming an extra, blank
    // memo line.
    const QStringList memo = QString::fromUtf8(ReadFixture(QStringLiteral("shell/history_memo.txt")))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString section;
    AddTextToHistory(section, 7, memo);
    // The build number is padded to three digits, so 7 gives 007. The \r follows the last item of
    // each colour: once after the green item, then only after the second red one.
    EXPECT_EQ(section, QStringLiteral("<h2>Сборка 007:</h2><ul>"
                                      "<li style=\"color: Green;\"> Новый отчет</li>\r"
                                      "<li style=\"color: Red;\"> Расчет: исправлено округление</li>"
                                      "<li style=\"color: Red;\"> Вход: исправлен выбор сервера</li>\r"
                                      "</ul>"));

    // Newest first; a build without a memo has no section.
    const QString page = HistoryPage(3, [&](int build) { return build == 2 ? QStringList() : memo; });
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><head><style>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1 align=\"center\">История изменений Brelmox 3.5</h1>")));
    EXPECT_LT(page.indexOf(QStringLiteral("Сборка 003")), page.indexOf(QStringLiteral("Сборка 001")));
    EXPECT_FALSE(page.contains(QStringLiteral("Сборка 002")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>")));
}

TEST(History, TheAboutBoxShowsTheVersionAndTheProgramsOwnNotes)
{
    Program().VersionText = QStringLiteral("0.1.0.0");
    TVHF holder;
    TAboutBox about;
    EXPECT_TRUE(about.PageControl1->tabText(0).endsWith(QStringLiteral(" 0.1.0.0")));
    // The box is never shown here, so isVisible() would be false regardless; isHidden() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(about.OLE->isHidden());
    // Each note carries a tag the page knows, or the page would drop it.
    const QStringList notes = holder.MemoLines(VersionHistoryCount);
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(notes.isEmpty());
    for (const QString &note : notes)
        EXPECT_TRUE(std::any_of(std::begin(HistoryTagColors), std::end(HistoryTagColors),
                                [&](const HistoryTag &tag) { return note.startsWith(QLatin1String(tag.Tag)); }))
            << note.toStdString();
    EXPECT_TRUE(about.HistoryText().contains(QStringLiteral("<h2>Сборка 034:</h2>")));
    // A failed EXPECT does not leave the test, so this reset is still reached. A second box is
    // needed to see the tab title without a version.
    Program().VersionText.clear();
    TAboutBox plain;
    EXPECT_EQ(plain.PageControl1->tabText(0), QStringLiteral("О программе"));
}

TEST(History, TheDragCopyCursorLivesFromStartToEnd)
{
    EXPECT_EQ(DragCopyCursor(), nullptr);
    {
        const DragCopyCursorScope scope;
        // ASSERT leaves the test on null, before the lines below dereference the pointer.
        ASSERT_NE(DragCopyCursor(), nullptr);
        EXPECT_EQ(DragCopyCursor()->pixmap().size(), QSize(32, 32));
        EXPECT_EQ(DragCopyCursor()->hotSpot(), QPoint(1, 1));
    }
    EXPECT_EQ(DragCopyCursor(), nullptr);
}

TEST(History, TheOleButtonRegistersTheProgramAsTheUsersAutomationServerAndSaysSo)
{
    TVHF holder;
    TAboutBox about;
    for (const bool registered : {true, false}) {
        MessageLog messages;
        QList<QStringList> started;
        // Stands in for the real launch and decides its outcome. It refers to this pass's list, so
        // each pass must assign it anew before clicking.
        about.StartProgram = [&started, registered](const QStringList &Arguments) {
            started << Arguments;
            return registered;
        };
        about.OLE->click();
        EXPECT_EQ(started, (QList<QStringList>{{QStringLiteral("/regserver")}}));
        EXPECT_EQ(messages.Texts, QStringList{registered ? QStringLiteral("Программа зарегистрирована как сервер автоматизации")
                                                         : QStringLiteral("Не удалось зарегистрировать объект автоматизации")});
    }
}

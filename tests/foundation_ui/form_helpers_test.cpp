/*
 * Checks form locking, form placement, the progress window and the incremental search in a field.
 * Locks nest and remember which controls they disabled. Placement works through the registry:
 * TFrmInf places the form when constructed and has stored its position by the time it is
 * destroyed, under a key ending in the form's object name. A second form of the same name
 * therefore opens where the first one stood.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/find_key_f.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/registry_layout_store.h"
#include "foundation/utils/registry.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

using FormHelpers = UiTest;

// The form becomes the parent and owner of the button, so callers hold a plain pointer that lives
// as long as the form.
QPushButton *AddButton(QWidget &form, const char *name)
{
    auto *button = new QPushButton(QString::fromLatin1(name), &form);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

TEST_F(FormHelpers, NestedLocksUnlockExactlyTheControlsThatWereEnabled)
{
    QWidget form;
    form.setObjectName(QStringLiteral("LockForm"));
    QPushButton *ok = AddButton(form, "ButtonOK");
    QPushButton *apply = AddButton(form, "ButtonApply");
    QPushButton *off = AddButton(form, "ButtonOff");
    // A control disabled before the lock must stay disabled after the last unlock.
    off->setEnabled(false);

    LockFormControls(&form);
    LockFormControls(&form);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    UnlockFormControls(&form);
    EXPECT_FALSE(ok->isEnabled()); // still locked once
    UnlockFormControls(&form);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(off->isEnabled());

    // Without enabled controls nothing is recorded, so the next lock records again.
    QWidget empty;
    empty.setObjectName(QStringLiteral("EmptyForm"));
    QPushButton *later = AddButton(empty, "Later");
    later->setEnabled(false);
    LockFormControls(&empty);
    // Enabling the button between the locks gives the second lock something to record; the result
    // is checked once both unlocks have run.
    later->setEnabled(true);
    LockFormControls(&empty);
    EXPECT_FALSE(later->isEnabled());
    UnlockFormControls(&empty);
    UnlockFormControls(&empty);
    EXPECT_TRUE(later->isEnabled());
}

TEST_F(FormHelpers, FormPositionComesBackAndOffScreenOpensCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With a 1920 by 1080 screen a 200 by 100 form is centred at (860, 490).
    auto centre = [&](const QWidget &form) {
        return QPoint((screen.width() - form.width()) / 2, (screen.height() - form.height()) / 2);
    };
    {
        QWidget form;
        form.setObjectName(QStringLiteral("PlacedF"));
        form.resize(200, 100);
        TFrmInf keeper(&form);
        EXPECT_EQ(form.pos(), centre(form)); // nothing kept yet
        form.move(30, 40);
    } // the keeper goes first and stores
    {
        QWidget form;
        form.setObjectName(QStringLiteral("PlacedF"));
        form.resize(200, 100);
        TFrmInf keeper(&form);
        EXPECT_EQ(form.pos(), QPoint(30, 40));
        form.show();
        // The form is hidden before the keeper is destroyed, yet the move must still reach the
        // registry as 50.
        form.move(50, 60);
        form.hide();
    }
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser,
                                     QStringLiteral("\\Software\\Qel\\Inf\\") + ProgramFileName() + QStringLiteral("\\PlacedF"),
                                     QStringLiteral("X")),
              QStringLiteral("50"));

    // X lies 100 pixels past the right edge while Y is on the screen, so one bad coordinate is
    // enough to fall back to the centre.
    SaveStringsToRegistry(RegistryCurrentUser,
                          QStringLiteral("\\Software\\Qel\\Inf\\") + ProgramFileName() + QStringLiteral("\\OffF"),
                          {{QStringLiteral("X"), QString::number(screen.width() + 100)}, {QStringLiteral("Y"), QStringLiteral("10")}});
    QWidget off;
    off.setObjectName(QStringLiteral("OffF"));
    off.resize(200, 100);
    TFrmInf keeper(&off);
    EXPECT_EQ(off.pos(), centre(off));
}

TEST_F(FormHelpers, ProgressWindowAndFieldSearch)
{
    TProgressF progress;
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Расчет"));
    EXPECT_EQ(progress.findChild<QProgressBar *>(QStringLiteral("Pr1"))->value(), 0);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);

    auto items = MakeItems({{1, QStringLiteral("Рама"), 1}, {2, QStringLiteral("Створка"), 2}, {3, QStringLiteral("стекло"), 3}});
    QString caption;
    WhenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        // Створка shares ст but not сте, so the third letter decides for record 3.
        TypeText(edit, QStringLiteral("сте"));
        EXPECT_EQ(CurrentId(*items), 3);
        TypeText(edit, QStringLiteral("ж")); // no such name: the record stays
        EXPECT_EQ(CurrentId(*items), 3);
        // Escape only closes the search; the found record stays current for the caller.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    FindKeyInField(*items, QStringLiteral("NAME"), QStringLiteral("Наименование"));
    EXPECT_EQ(caption, QStringLiteral("Поиск по полю Наименование"));
    EXPECT_EQ(CurrentId(*items), 3);
}

} // namespace

/*
 * Drives the construction size dialog through its real widgets and checks what a user would see:
 * focus, enabled inputs, sketch sizes, fitted arcs, help topics and the remembered input order.
 * Tests open a form through the fixture, turn to the tab in question, set values or send mouse and
 * key events, and read the result back from the form. The fixture points the settings paths at a
 * temporary directory that lives as long as the test.
 */
#include "designer/ui/vbm_ms.h"

#include "common/widget_support.h"
#include "foundation/utils/registry.h"
#include "platform/message_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Key = QStringLiteral("\\Software\\Qel\\Brelmox");

class MainSizeTest : public ::testing::Test {
protected:
    // FSettings is a member and so exists before this body runs, which makes its path usable here.
    // QSettings keeps a separate path for each format, and setPath does not reach objects that
    // already exist, so both calls come before a form is opened.
    MainSizeTest()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    }

    // Pending events are handled before the form is returned, so that focus and visibility have
    // settled when a test reads them.
    std::unique_ptr<TMainSizeFrm> Open()
    {
        auto form = std::make_unique<TMainSizeFrm>();
        form->show();
        QApplication::processEvents();
        return form;
    }

    static QSpinBox *Spin(TMainSizeFrm &Form, const QString &Name) { return Form.findChild<QSpinBox *>(Name); }

    QTemporaryDir FSettings;
};

TEST_F(MainSizeTest, OpensOnTheRectangleWithItsSquareSketch)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Создание конструкции"));
    EXPECT_EQ(form->ActiveTag(), 0);
    EXPECT_EQ(form->Image1->pixmap().size(), QSize(200, 200));
    EXPECT_EQ(QApplication::focusWidget(), form->RSpinEdit2);
    EXPECT_FALSE(form->Zk->isVisible());
    // The tabs carry the shapes' construction types.
    const int tags[] = {0, 3, 2, 4, 6};
    // The tag is not the page index: page 1 carries 3 and page 4 carries 6, so the list must
    // follow the order of the pages.
    for (int page = 0; page < 5; ++page) {
        form->PageControl->setCurrentIndex(page);
        EXPECT_EQ(form->ActiveTag(), tags[page]);
    }
    EXPECT_EQ(QApplication::focusWidget(), form->KSpinEdit1);
}

// The sketch is scaled to its height: 200 pixels less 20 leave 180 for 2100 millimetres, so the
// width of 1900 takes 1900 * 180 / 2100 = 162.9, rounded to 163, and 20 are added again.
TEST_F(MainSizeTest, ALeftWindowDisablesTheRightWindowsInputs)
{
    auto form = Open();
    form->PageControl->setCurrentWidget(form->TabSheet2);
    EXPECT_FALSE(form->BSpinEdit1->isEnabled());
    EXPECT_TRUE(form->BSpinEdit3->isEnabled());
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
    EXPECT_TRUE(form->BSpinEdit1->isEnabled());
    EXPECT_TRUE(form->BSpinEdit2->isEnabled());
    EXPECT_FALSE(form->BSpinEdit3->isEnabled());
    EXPECT_FALSE(form->BSpinEdit4->isEnabled());
    EXPECT_FALSE(form->findChild<QLabel *>(QStringLiteral("BSpinEdit4Label"))->isEnabled());
    // The left window and the door: 1900 by 2100 millimetres.
    EXPECT_EQ(form->Image2->pixmap().size(), QSize(163 + 20, 200));
    QTest::mouseClick(form->RadioButton3, Qt::LeftButton);
    EXPECT_TRUE(form->BSpinEdit3->isEnabled());
}

TEST_F(MainSizeTest, IntermediatePointRowsComeAndGoWithTheirCount)
{
    auto form = Open();
    form->PageControl->setCurrentWidget(form->TabSheet3);
    // These two values are set before the count, since new rows take them over as their starting
    // values; the third value of a row starts at 0.
    form->MSpinEdit1->setValue(40);
    form->MSpinEdit2->setValue(900);
    form->MSpinEdit9->setValue(2);
    for (int point : {1, 2}) {
        EXPECT_EQ(form->SpinValue(QStringLiteral("_1SP%1").arg(point)), 40);
        EXPECT_EQ(form->SpinValue(QStringLiteral("_2SP%1").arg(point)), 900);
        EXPECT_EQ(form->SpinValue(QStringLiteral("_3SP%1").arg(point)), 0);
        EXPECT_NE(form->findChild<QLabel *>(QStringLiteral("_3Label%1").arg(point)), nullptr);
    }
    EXPECT_EQ(Spin(*form, QStringLiteral("_1SP2"))->geometry().topLeft(), QPoint(160 + 102, 5));
    form->MSpinEdit9->setValue(1);
    EXPECT_NE(Spin(*form, QStringLiteral("_1SP1")), nullptr);
    EXPECT_EQ(Spin(*form, QStringLiteral("_1SP2")), nullptr);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("_1Label2")), nullptr);
    EXPECT_EQ(form->ScrollBox1->widget()->findChildren<QSpinBox *>().size(), 1 + 3);
}

TEST_F(MainSizeTest, TheTopArcIsFittedThroughTheIntermediatePoints)
{
    QStringList messages;
    // The handler collects the texts and answers at once, so no dialog waits for a user. It refers
    // to the local list, so the previous handler must be back before the test ends; the checks in
    // between are non-fatal and do not return early.
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            messages << Text;
            return int(mrOk);
        });
    auto form = Open();
    form->PageControl->setCurrentWidget(form->TabSheet3);
    // Top left (0, 1000), top right (1000, 1000): a point 500 above the
    // middle lies on the circle of radius 500.
    form->MSpinEdit7->setValue(1000);
    form->MSpinEdit8->setValue(1000);
    // Setting the count creates the row, so it must come before the lookups of _1SP1 and _2SP1,
    // which would otherwise give null.
    form->MSpinEdit9->setValue(1);
    Spin(*form, QStringLiteral("_1SP1"))->setValue(500);
    Spin(*form, QStringLiteral("_2SP1"))->setValue(1500);
    form->Button1->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form->MSpinEdit13->value(), 500);
    EXPECT_EQ(form->MSpinEdit9->value(), 0);
    EXPECT_EQ(Spin(*form, QStringLiteral("_1SP1")), nullptr);

    // Points on the chord fit no circle; nothing changes.
    form->MSpinEdit9->setValue(1);
    Spin(*form, QStringLiteral("_1SP1"))->setValue(500);
    Spin(*form, QStringLiteral("_2SP1"))->setValue(1000);
    form->Button1->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("{Невозможно провести окружность через промежуточные точки}!")});
    EXPECT_EQ(form->MSpinEdit9->value(), 1);
    EXPECT_EQ(form->MSpinEdit13->value(), 500);
    SetMessageDialogHandler(previous);
}

TEST_F(MainSizeTest, TheInputOrderComesFromTheSettingsAndGoesBack)
{
    struct Case {
        const char *Stored;
        bool HeightFirst;
        const char *Written;
    };
    // A stored "0" ticks the box; the other values here leave it clear and come back as "1", so
    // "x" and the empty text are normalised on the way out.
    for (const Case &c : {Case{"0", true, "0"}, Case{"1", false, "1"}, Case{"x", false, "1"}, Case{"", false, "1"}}) {
        SCOPED_TRACE(c.Stored);
        SaveStringToRegistry(RegistryCurrentUser, Key, QStringLiteral("Zk"), QString::fromLatin1(c.Stored));
        {
            auto form = Open();
            EXPECT_EQ(form->Zk->isChecked(), c.HeightFirst);
            // Enter walks from the first size to the second.
            QSpinBox *first = c.HeightFirst ? form->RSpinEdit1 : form->RSpinEdit2;
            QSpinBox *second = c.HeightFirst ? form->RSpinEdit2 : form->RSpinEdit1;
            first->setFocus();
            QTest::keyClick(first, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), second);
            EXPECT_TRUE(form->isVisible());
        }
        // Read after the block has destroyed the form, so that a value written as late as its
        // closing is seen.
        EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, Key, QStringLiteral("Zk")),
                  QString::fromLatin1(c.Written));
    }
}

TEST_F(MainSizeTest, F1AsksTheActiveTabsTopic)
{
    auto form = Open();
    QList<int> topics;
    form->HelpHook = [&](int Topic) { topics << Topic; };
    form->PageControl->setCurrentWidget(form->TabSheet3);
    QTest::keyClick(form.get(), Qt::Key_F1);
    form->PageControl->setCurrentWidget(form->TabSheet2);
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(topics, (QList<int>{3020300, 3020200}));
}

TEST_F(MainSizeTest, TheArchTabLimitsTheStraightHeightAndSketches)
{
    auto form = Open();
    form->PageControl->setCurrentWidget(form->TabSheet4);
    form->ASpinEdit1->setValue(1000);
    EXPECT_EQ(form->ASpinEdit3->maximum(), 1000);
    EXPECT_EQ(form->ASpinEdit3->value(), 900);
    QTest::keyClick(form->ASpinEdit2, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

using MainSizeScreenshots = MainSizeTest;

// The alias gives the screenshot a suite name of its own, so it can be filtered apart from the
// checks.
TEST_F(MainSizeScreenshots, TheArchTab)
{
    auto form = Open();
    form->PageControl->setCurrentWidget(form->TabSheet4);
    SaveScreenshot(*form, QStringLiteral("main_size.png"));
}

} // namespace

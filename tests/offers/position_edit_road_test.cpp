// Opening a stored position again from the orders window, through the
// session's loader, designer form and calculation panel on the fixture's
// embedded databases: the user changes the quantity on the panel and leaves
// by the designer's exit.

#include "stored_position_road.h"

#include "common/event_wait.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "offers/offer_commands.h"
#include "platform/dataset/data_set.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PositionEditRoad : public StoredPositionRoad {
protected:
    // "{Редактировать}" on the order's position: the panel the designer
    // opens gets one piece more, then the designer's exit is pressed and
    // the question to save answered with Answer. The texts shown.
    QStringList EditQuantityAndExit(int Answer)
    {
        SelectOrder();
        bool panelClosed = false;
        Ctrl->OnShowModal = [this, &panelClosed] {
            Road->PanelWindow->show();
            QApplication::processEvents();
            QTest::keyClick(Road->Find<QSpinBox>("SpinEditQty"), Qt::Key_Up);
            Road->PanelWindow->hide();
            panelClosed = true;
        };
        const MessageDialogHandler previous =
            SetMessageDialogHandler([this, Answer](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
                Shown << Text;
                return Type == TMsgDlgType::mtConfirmation ? Answer : int(mrOk);
            });
        QTimer exit;
        const QDeadlineTimer patience(PatientWait);
        QObject::connect(&exit, &QTimer::timeout, [&] {
            // The panel's own event processing runs this too: wait for its
            // change unless the designer never opens it.
            if (!Form->isVisible() || (!panelClosed && !patience.hasExpired()))
                return;
            exit.stop();
            if (panelClosed)
                QTest::mouseClick(Form->BitBtn8, Qt::LeftButton);
            else
                Form->done(QDialog::Rejected);
        });
        exit.start(20);
        OfferCommands(*Road->Dm, Host).EditModelAExecute();
        RoadWorld::JoinWriters();
        SetMessageDialogHandler(previous);
        EXPECT_TRUE(panelClosed) << "the designer opened no panel";
        return Shown;
    }
    int StoredQuantity() { return Road->Stored(QStringLiteral("select Q from constructions where id = ?"), {GraphicPosition}).toInt(); }
    int PositionCount() { return Road->Stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(); }
};

// The exit adds no second position: the closing asks to save the changes
// into the position opened, a Yes stores its new quantity in the same row
// and a No leaves it as it was.
TEST_F(PositionEditRoad, TheExitSavesTheChangedQuantityIntoTheSamePositionOnlyAfterYes)
{
    ASSERT_EQ(StoredQuantity(), 2);
    const QString save = TranslateText(QStringLiteral("{Сохранить изменения в заказе?}"));
    const QString add = TranslateText(QStringLiteral("{Добавить изделие в заказ?}"));
    for (const auto &[answer, quantity] : {std::pair{int(mrNo), 2}, std::pair{int(mrYes), 3}}) {
        const QStringList shown = EditQuantityAndExit(answer);
        EXPECT_EQ(shown.count(save), 1) << shown.join(u'\n').toStdString();
        EXPECT_FALSE(shown.contains(add)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(StoredQuantity(), quantity) << answer;
        EXPECT_EQ(PositionCount(), 1) << answer;
        EXPECT_EQ(Loaded, QList<int>{GraphicPosition});
        EXPECT_FALSE(Form->Logic().OrderEditMode);
    }
}

} // namespace

// The panel's order page, offscreen, by keys and clicks.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the real form on the shared calculation state, so a test can act on a widget and then look
// at the order's record or the panel's state.
class OrderPageForm : public ::testing::Test {
protected:
    OrderPageForm()
    {
        // The form is built on Calc(), so the environment and designer are bound first. The panel
        // comes from the form and can only be bound afterwards.
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindDesigner(&Designer);
        Form = std::make_unique<TCtrl>(Calc());
        Ctrl = &Form->Panel();
        Calc().BindPanel(Ctrl);
        auto *pages = Form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        // The page under test is made current before the form is shown, since a widget on a hidden
        // page can't take the focus.
        pages->setCurrentWidget(Form->findChild<QWidget *>(QStringLiteral("TabSheet7")));
        Form->show();
    }
    ~OrderPageForm() override
    {
        // The form goes first because it was built on the state that is reset next. Left to member
        // destruction, it would outlive that reset.
        Form.reset();
        ReturnCalcStateToFresh();
    }

    Field &OfferField(const char *Name)
    {
        return *Fixture.Set(QStringLiteral("offers")).FieldByName(QString::fromLatin1(Name));
    }
    // A wrong name or a widget of another type both give null. The failure is recorded with the
    // name, but the test isn't stopped here.
    template <class Widget>
    Widget *Find(const char *Name)
    {
        auto *widget = Form->findChild<Widget *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }

    CalcFixture Fixture;
    FixtureDesigner Designer;
    std::unique_ptr<TCtrl> Form;
};

} // namespace

TEST_F(OrderPageForm, WhatIsTypedAndPickedReachesTheOrder)
{
    auto *remark = Find<QLineEdit>("DBEdit7");
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("Call back"));
    // The field holds the text straight after the last key, with no Enter or change of focus.
    EXPECT_EQ(OfferField("ZREM").AsString(), QStringLiteral("Call back"));

    // The number spin's up arrow.
    const QList<QToolButton *> arrows =
        Find<QWidget>("SpinButton1")->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    // An assertion that ends the test, because arrows[0] is used next.
    ASSERT_EQ(arrows.size(), 2);
    const int number = OfferField("NONAKL").AsInteger();
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    EXPECT_EQ(OfferField("NONAKL").AsInteger(), number + 1);
    EXPECT_EQ(Find<QLineEdit>("DBEdit3")->text(), QString::number(number + 1));

    // The ready date goes into ZREADYD only.
    auto *ready = Find<QDateEdit>("DTOfferReady");
    ready->setDate(QDate(2027, 1, 20));
    // One change of date reaches both the record and the panel's state, which keeps it as ISO
    // text, and ACTDATE must stay null.
    EXPECT_EQ(OfferField("ZREADYD").AsDateTime().date(), QDate(2027, 1, 20));
    EXPECT_EQ(Form->Panel().State().ReadyDate, QStringLiteral("2027-01-20"));
    EXPECT_TRUE(OfferField("ACTDATE").IsNull());

    // The free texts are the panel's.
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("Discount"));
    EXPECT_EQ(Form->Panel().State().OfferDSC, QStringLiteral("Discount"));
}

/*
 * Checks which colour style an order or batch row gets when several rules apply. A table of cases
 * passes the manual colour, production status and order status together, and the last of them that
 * has a registered style decides.
 */
#include "offers/row_colors.h"

TEST(RowColors, TheOrderStatusWinsOverTheProductionStatusOverTheManualMark)
{
    RowColorStyles styles;
    for (int id : {1, 2, 3})
        styles.AddStyle(id, 0, 0x0000FF);
    const QVariant none;
    struct Case {
        QVariant Color, StatusNp, Status;
        QString Style;
    };
    const QList<Case> cases = {
        {1, none, none, QStringLiteral("ColorStyle1")},
        {1, 2, none, QStringLiteral("ColorStyle2")},
        {1, 2, 3, QStringLiteral("ColorStyle3")},
        {1, none, 3, QStringLiteral("ColorStyle3")},
        // a colour without a style colours nothing, so the earlier rule stays
        {1, 2, 9, QStringLiteral("ColorStyle2")},
        {0, none, none, QString()},
        {-1, none, none, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(styles.OfferRowStyle(c.Color, c.StatusNp, c.Status), c.Style)
            << c.Color.toInt() << " " << c.StatusNp.toInt() << " " << c.Status.toInt();
    EXPECT_EQ(styles.PartRowStyle(1, 3), QStringLiteral("ColorStyle3"));
    EXPECT_EQ(styles.PartRowStyle(2, none), QStringLiteral("ColorStyle2"));
    // The colour value keeps red in its low byte, so 0x0000FF comes back as QColor(255, 0, 0), not
    // as blue.
    EXPECT_EQ(styles.Find(QStringLiteral("ColorStyle1"))->Background, QColor(255, 0, 0));
}

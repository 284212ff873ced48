/*
 * Checks where a notice picture is placed in its area, fitted in mode 0 and at its natural size in
 * mode 1.
 */
#include "offers/notices/notice_layout.h"

TEST(NoticeLayout, FitShrinksALargePictureAndCentresEveryPicture)
{
    const NoticePictureLayout large = LayoutNoticePicture(QSize(800, 400), QSize(200, 200), 0);
    // The scale is 200/800, giving 200 by 100, and half of the spare 100 goes above it.
    EXPECT_EQ(large.Picture, QRect(0, 50, 200, 100));
    EXPECT_FALSE(large.ScrollBars);
    // A small picture is centred but not enlarged.
    EXPECT_EQ(LayoutNoticePicture(QSize(50, 20), QSize(200, 100), 0).Picture, QRect(75, 40, 50, 20));
    EXPECT_FALSE(LayoutNoticePicture(QSize(0, 20), QSize(200, 100), 0).Changed);
}

TEST(NoticeLayout, NaturalSizeStandsTopLeftWithScrollBars)
{
    const NoticePictureLayout natural = LayoutNoticePicture(QSize(800, 400), QSize(200, 200), 1);
    EXPECT_EQ(natural.Picture, QRect(0, 0, 800, 400));
    EXPECT_TRUE(natural.ScrollBars);
}

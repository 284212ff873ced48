/*
 * Checks the message list behind the notices: its length limit, the colour and return value for
 * each kind, and the escaping of message text.
 */
#include "offers/message_list.h"

TEST(MessageList, KeepsTheNewest1001LinesNewestFirst)
{
    MessageList list;
    // Four more than fit, so messages 1 to 4 drop out and 5 is the oldest left.
    for (int i = 1; i <= 1005; ++i)
        list.Add(QString::number(i), MessageList::Information);
    ASSERT_EQ(list.Lines().size(), 1001);
    EXPECT_EQ(list.Lines().first(), QStringLiteral("<black>1005<br>"));
    EXPECT_EQ(list.Lines().last(), QStringLiteral("<black>5<br>"));
}

TEST(MessageList, WrapsEachKindInItsColourAndOnlyWarningsAndErrorsShowTheStrip)
{
    MessageList list;
    EXPECT_TRUE(list.Add(QStringLiteral("w"), MessageList::Warning));
    EXPECT_TRUE(list.Add(QStringLiteral("e"), MessageList::Error));
    EXPECT_FALSE(list.Add(QStringLiteral("i"), MessageList::Information));
    // An unknown kind is treated like information: black, and no strip.
    EXPECT_FALSE(list.Add(QStringLiteral("x"), 7));
    EXPECT_EQ(list.Html(10), QStringLiteral("<Font Size=\"10\"><black>x<br><black>i<br><red>e<br><blue>w<br>"));
}

TEST(MessageList, ShowsMarkupInAMessageAsWritten)
{
    MessageList list;
    list.Add(QStringLiteral("a<b> & <font size=\"x\">"), MessageList::Warning);
    // Quotes stay as they are; escaping the angle brackets and the ampersand is enough to stop the
    // text from acting as tags.
    EXPECT_EQ(list.Lines().first(),
              QStringLiteral("<blue>a&lt;b&gt; &amp; &lt;font size=\"x\"&gt;<br>"));
}

/*
 * Checks how saved orders, mail attachments and letters are named and grouped. SavedOfferFileName
 * is the rule for one file, while SavedOfferFiles applies it over a whole save and remembers the
 * names it has given out, so Next has to be called in saving order. GroupOfferLetters returns
 * letters that refer to orders by their position in the list, and LetterSubject and LetterBody
 * need that same list to resolve them.
 */
#include "offers/exchange/offer_saving.h"

#include <gtest/gtest.h>

TEST(OfferSavingTest, SavedOrdersAreNamedByTheChosenNameOrByTheirNumbers)
{
    // A chosen file name equal to this text, in either case of its first letter, means that the
    // order's number names the file.
    const QString placeholder = QStringLiteral("сохранить под номером заказа");
    const struct {
        const char *Chosen;
        int Index;
        int Count;
        const char *No;
        const char *Expected;
    } cases[] = {
        {"/out/x.bxo", 1, 1, "7", "/out/x.bxo"},
        {"/out/x.bxo", 2, 3, "7", "/out/x-0002.bxo"},
        {"/out/Сохранить под номером заказа.bxo", 1, 3, "12/3\\a", "/out/12_3_a.bxo"},
        {"/out/сохранить под номером заказа.bxo", 2, 3, "", "/out/ID_42.bxo"},
    };
    // A single order keeps the chosen name, while one of several gets its index in four digits: 2
    // of 3 gives x-0002. Under the placeholder the number is used instead, and an order without
    // one falls back to its id, ID_42.
    for (const auto &c : cases)
        EXPECT_EQ(SavedOfferFileName(QString::fromUtf8(c.Chosen), placeholder, c.Index, c.Count, QString::fromUtf8(c.No), 42),
                  QString::fromUtf8(c.Expected))
            << c.Chosen << " " << c.Index;
    // Characters not allowed in Windows file names, and the tab, become one underscore each, so
    // the length of the number is kept.
    EXPECT_EQ(SavedOfferFileName(QString::fromUtf8("/out/сохранить под номером заказа.bxo"), placeholder, 1, 1,
                                 QStringLiteral("a:b*c?d\"e<f>g|h\ti"), 42),
              QStringLiteral("/out/a_b_c_d_e_f_g_h_i.bxo"));
    EXPECT_EQ(OfferAttachmentName(QStringLiteral("12/3"), 5), QStringLiteral("12_3"));
    // Only separators and the colon are replaced; the dots stay, and no extension is added.
    EXPECT_EQ(OfferAttachmentName(QStringLiteral("..\\12:3"), 5), QStringLiteral(".._12_3"));
    EXPECT_EQ(OfferAttachmentName(QString(), 5), QStringLiteral("ID_5"));
}

// An order and its copy share a number: each keeps a file of its own.
TEST(OfferSavingTest, OrdersOfOneNumberGetFilesOfTheirOwnInOneSave)
{
    const QString placeholder = QStringLiteral("сохранить под номером заказа");
    SavedOfferFiles byNumber(QStringLiteral("/out/сохранить под номером заказа.bxo"), placeholder, 5);
    QStringList names;
    for (const auto &[no, id] : {std::pair{"2", 1}, std::pair{"3", 2}, std::pair{"2", 3}, std::pair{"2", 4},
                                 std::pair{"a-7", 5}})
        names << byNumber.Next(QString::fromLatin1(no), id);
    // The first order of a number gets the plain name and repeats count from (2). The repeat need
    // not follow directly: order 3 comes between the first two.
    EXPECT_EQ(names, (QStringList{QStringLiteral("/out/2.bxo"), QStringLiteral("/out/3.bxo"), QStringLiteral("/out/2 (2).bxo"),
                                  QStringLiteral("/out/2 (3).bxo"), QStringLiteral("/out/a-7.bxo")}));
    SavedOfferFiles chosen(QStringLiteral("/out/x.bxo"), placeholder, 2);
    // Here the index that Next advances already tells the files apart, so the equal numbers add
    // nothing.
    EXPECT_EQ(chosen.Next(QStringLiteral("2"), 1), QStringLiteral("/out/x-0001.bxo"));
    EXPECT_EQ(chosen.Next(QStringLiteral("2"), 2), QStringLiteral("/out/x-0002.bxo"));
}

TEST(OfferSavingTest, LettersGroupOrdersByClientOrTakeThemAll)
{
    const QList<MailedOrder> orders{{QStringLiteral("1"), 5, {QStringLiteral("1"), QStringLiteral("A")}},
                                    {QStringLiteral("2"), 6, {QStringLiteral("2")}},
                                    {QStringLiteral("3"), 5, {QStringLiteral("3")}}};
    // Letters follow the first appearance of each client, so client 5 comes first and gathers
    // orders 0 and 2 across the order of client 6.
    const QList<OfferLetter> byClient = GroupOfferLetters(orders, false);
    ASSERT_EQ(byClient.size(), 2);
    EXPECT_EQ(byClient[0].ClientID, 5);
    EXPECT_EQ(byClient[0].Orders, (QList<int>{0, 2}));
    EXPECT_EQ(LetterSubject(orders, byClient[0]), QStringLiteral("1, 3"));
    const QString rule(43, u'-');
    // The rule stands before, between and after the orders, and the last one has no line break
    // after it.
    EXPECT_EQ(LetterBody(orders, byClient[0]), rule + "\r\n1\r\nA\r\n" + rule + "\r\n3\r\n" + rule);

    const QList<OfferLetter> one = GroupOfferLetters(orders, true);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].ClientID, 5) << "addressed to the first order's client";
    EXPECT_EQ(one[0].Orders, (QList<int>{0, 1, 2}));
}

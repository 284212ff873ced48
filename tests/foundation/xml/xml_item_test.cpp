/*
 * Checks the XML element tree and the document that owns it: lookup by name, conversion of texts
 * to numbers and back, moving, copying and merging of branches, and cleaning up. Children are
 * found without regard to case, and asking for a missing name creates it, which many of the tests
 * rely on. Number conversion depends on a process-wide decimal separator, and merging on a
 * process-wide flag and dialog handler, so tests that change these put them back. The last test
 * measures heap use while a document is refilled many times.
 */
#include "foundation/format_settings.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <functional>

namespace {

// Gives the names of the direct children in order, so one comparison covers both content and
// sequence. No children gives an empty string.
QString Names(const TXMLItem &item)
{
    QStringList names;
    for (int i = 0; i < item.Count(); ++i)
        names << item.SubItems(i)->Name();
    return names.join(QLatin1Char(','));
}

// Fixes the process-wide decimal separator for one test and restores it.
class DecimalSeparatorScope {
public:
    // The old separator is saved in the initializer, before the body sets the new one. Nested
    // scopes unwind in reverse order and so restore correctly.
    explicit DecimalSeparatorScope(QChar separator)
        : FSaved(DecimalSeparator())
    {
        SetDecimalSeparator(separator);
    }
    ~DecimalSeparatorScope() { SetDecimalSeparator(FSaved); }

private:
    QChar FSaved;
};

} // namespace

TEST(XMLItem, NamedItemIgnoresCaseAndCreatesMissingChildren)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("Root"));
    TXMLItem *price = root->New(QStringLiteral("PRICE"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("price")), price);

    // A lookup that finds nothing appends an empty child, so reading a missing value changes the
    // tree. Its empty text reads as 0.
    TXMLItem *missing = root->NamedItem(QStringLiteral("Цена"));
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(missing->AsFloat(), 0.0);
    // The second lookup must find the child just made, in another case, and not add a third.
    EXPECT_EQ(root->NamedItem(QStringLiteral("ЦЕНА")), missing);
    EXPECT_EQ(missing->Parser(), &doc);
    EXPECT_EQ(missing->Parent(), root);
}

TEST(XMLItem, LookupAmongManyChildrenFindsTheFirstOfEachName)
{
    TXMLItem root;
    // Names repeat after 5000, so nK sits at positions K and 5000 + K, and the integer stored in
    // an element is its original position.
    for (int i = 0; i < 10000; ++i)
        root.New(QStringLiteral("n%1").arg(i % 5000))->SetAsInteger(i);
    EXPECT_EQ(root.NamedItem(QStringLiteral("N4999"))->AsInteger(), 4999);
    // The search starts at 18, just past the first n17, and so finds the second at 5017.
    EXPECT_EQ(root.IndexOfName(QStringLiteral("n17"), 18), 5017);

    // The index follows renames, deletions and moves.
    root.SubItems(0)->SetName(QStringLiteral("renamed"));
    EXPECT_EQ(root.NamedItem(QStringLiteral("n0"))->AsInteger(), 5000);
    // Removes the first n1 alone; its twin with the value 5001 becomes the first match.
    root.Delete(QStringLiteral("n1"));
    EXPECT_EQ(root.NamedItem(QStringLiteral("N1"))->AsInteger(), 5001);
    root.Move(root.SubItems(9000), 0);
    // The element moved to the front pushes the renamed one from 0 to 1.
    EXPECT_EQ(root.IndexOfName(QStringLiteral("renamed")), 1);
    EXPECT_EQ(root.Count(), 9999);
}

TEST(XMLItem, NewWithoutNameTakesTheNextFreeNodeName)
{
    TXMLItem root;
    root.New(QStringLiteral("Node1"));
    root.New(QStringLiteral("Node2"));
    // Node1 and Node2 are taken by explicit names, so the generated name skips them.
    EXPECT_EQ(root.New()->Name(), QStringLiteral("Node3"));
    EXPECT_EQ(root.NCount(), 3);
    root.Clear();
    // Clear() removes the children but doesn't restart the numbering, so the next name is Node4
    // and not Node1.
    EXPECT_EQ(root.New()->Name(), QStringLiteral("Node4"));
    // A name given explicitly is used as it stands, even when a sibling already has it.
    EXPECT_EQ(root.New(QStringLiteral("Node4"))->Name(), QStringLiteral("Node4"));
    EXPECT_EQ(root.Count(), 2);
}

TEST(XMLItem, ReadsNumbersWithEitherSeparator)
{
    struct Case {
        const char *text;
        double asFloat;
        int asInteger;
        bool asBoolean;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3,5 gives 4 and -2.5 gives -2. The boolean
    // follows the rounded integer, so 0.5 is false. Upper-case NAN and INF read as 0, as does
    // 1E-400, which is too small for a double.
    const Case cases[] = {
        {"", 0, 0, false},        {"1,5", 1.5, 2, true},   {"1.5", 1.5, 2, true},
        {"2.5", 2.5, 2, true},    {"3,5", 3.5, 4, true},   {"0.5", 0.5, 0, false},
        {"NAN", 0, 0, false},     {"INF", 0, 0, false},    {"-7", -7, -7, true},
        {" 12 ", 12, 12, true},   {"1E3", 1000, 1000, true}, {"-2.5", -2.5, -2, true},
        {"+1.5", 1.5, 2, true},   {"1E-400", 0, 0, false}, {".5", 0.5, 0, false},
    };
    // Both separators must be understood whichever one is set, so that a file written under one
    // setting loads under the other.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        DecimalSeparatorScope scope(separator);
        for (const Case &c : cases) {
            TXMLItem item;
            item.SetText(QString::fromUtf8(c.text));
            EXPECT_DOUBLE_EQ(item.AsFloat(), c.asFloat) << c.text;
            EXPECT_EQ(item.AsInteger(), c.asInteger) << c.text;
            EXPECT_EQ(item.AsBoolean(), c.asBoolean) << c.text;
        }
    }
}

TEST(XMLItem, BadNumbersRaise)
{
    TXMLItem item;
    // Spaces inside a number, a second separator, a dangling exponent and overflow are errors.
    // Lower-case "nan" is one too, unlike "NAN".
    for (const char *text : {"abc", "1.2.3", "1 000", "nan", "1,5e", "--1", "1e400"}) {
        item.SetText(QString::fromUtf8(text));
        EXPECT_THROW(item.AsFloat(), EConvertError) << text;
        EXPECT_THROW(item.AsInteger(), EConvertError) << text;
        EXPECT_THROW(item.AsBoolean(), EConvertError) << text;
    }
    item.SetText(QStringLiteral("3000000000"));
    // The text is a valid number but exceeds 2147483647, so the error is one of range and not of
    // conversion.
    EXPECT_THROW(item.AsInteger(), ERangeError);
    EXPECT_EQ(item.AsInt64(), 3000000000LL);
    // The item has no children, so even index 0 is out of range.
    EXPECT_THROW(item.SubItems(0), EListError);
    EXPECT_THROW(item.Delete(-1), EListError);
}

TEST(XMLItem, WritesNumbersInTheGeneralFormat)
{
    struct Case {
        double value;
        const char *dot;
    };
    // Texts carry up to 15 significant digits. The exponent form starts at 1E15 for large numbers
    // and below 0.0001 for small ones, with no plus sign or padding zeros.
    const Case cases[] = {
        {1.5, "1.5"},          {0.1, "0.1"},          {0.00001, "1E-5"},      {0.0001, "0.0001"},
        {-0.25, "-0.25"},      {100, "100"},          {1e15, "1E15"},         {1e14, "100000000000000"},
        {1.0 / 3, "0.333333333333333"}, {123456.789, "123456.789"}, {2.5e-7, "2.5E-7"}, {0, "0"},
    };
    for (const Case &c : cases) {
        TXMLItem item;
        {
            DecimalSeparatorScope scope(QLatin1Char('.'));
            item.SetAsFloat(c.value);
            EXPECT_EQ(item.Text(), QString::fromUtf8(c.dot)) << c.value;
        }
        DecimalSeparatorScope scope(QLatin1Char(','));
        item.SetAsFloat(c.value);
        EXPECT_EQ(item.Text(), QString::fromUtf8(c.dot).replace(QLatin1Char('.'), QLatin1Char(',')));
        // Compared with the value of the text and not with c.value, because 1/3 loses digits when
        // cut to 15 places.
        EXPECT_DOUBLE_EQ(item.AsFloat(), QString::fromUtf8(c.dot).toDouble());
    }

    TXMLItem item;
    // Rounds to two places and drops trailing zeros, so 1.999 becomes 2.00 and is written as "2".
    item.SetAsFloat00(1.999);
    EXPECT_EQ(item.Text(), QStringLiteral("2"));
    item.SetAsFloat00(0.5);
    EXPECT_EQ(item.Text(), QStringLiteral("0.5"));
    // The nearest double lies slightly closer to zero than -2.675, yet the result must be -2.68,
    // as a person would round it.
    item.SetAsFloat00(-2.675);
    EXPECT_EQ(item.Text(), QStringLiteral("-2.68"));
    item.SetAsInt64(-9000000000LL);
    EXPECT_EQ(item.Text(), QStringLiteral("-9000000000"));
    item.SetAsBoolean(true);
    EXPECT_EQ(item.Text(), QStringLiteral("1"));
}

TEST(XMLItem, StructureOperations)
{
    TXMLItem root;
    root.New(QStringLiteral("A"));
    root.New(QStringLiteral("B"));
    TXMLItem *c = root.New(QStringLiteral("C"));
    root.New(QStringLiteral("a"));

    root.Move(c, 0);
    EXPECT_EQ(Names(root), QStringLiteral("C,A,B,a"));
    // The position counts in the list as it is after the move, so 3 makes C the last of four.
    root.Move(c, 3);
    EXPECT_EQ(Names(root), QStringLiteral("A,B,a,C"));
    EXPECT_EQ(root.IndexOf(c), 3);
    // Starting at 1 skips the "A" at 0 and finds "a" at 2.
    EXPECT_EQ(root.IndexOfName(QStringLiteral("A"), 1), 2);
    EXPECT_EQ(root.IndexOfName(QStringLiteral("Z")), -1);

    // Deleting a missing name creates and deletes it again: no visible change.
    root.Delete(QStringLiteral("Z"));
    EXPECT_EQ(Names(root), QStringLiteral("A,B,a,C"));

    c->New(QStringLiteral("A"))->New(QStringLiteral("A"));
    // Takes one match per level: "A" goes from the root while the later "a" stays, and the branch
    // A below C goes too, which leaves C empty.
    root.DeleteItemsByName(QStringLiteral("a"));
    EXPECT_EQ(Names(root), QStringLiteral("B,a,C"));
    EXPECT_EQ(Names(*root.SubItems(2)), QString());
}

TEST(XMLItem, CopyAddMergeAndReplace)
{
    TXMLItem source;
    source.SetName(QStringLiteral("S"));
    source.SetText(QStringLiteral("s"));
    // Params are not part of a copy, as the check on copy.Params() shows.
    source.Params() << QStringLiteral("x=1");
    source.New(QStringLiteral("A"))->SetText(QStringLiteral("1"));
    source.New(QStringLiteral("B"))->New(QStringLiteral("C"))->SetText(QStringLiteral("2"));

    TXMLItem copy;
    // CopyFrom() replaces the old children, so this one must not show up in the text.
    copy.New(QStringLiteral("old"));
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetAsString(), QStringLiteral("<S>s\r\n  <A>1</A>\r\n  <B>\r\n    <C>2</C>\r\n  </B>\r\n</S>"));
    EXPECT_TRUE(copy.Params().isEmpty());

    TXMLItem target;
    target.SetName(QStringLiteral("T"));
    target.SetText(QStringLiteral("t"));
    target.New(QStringLiteral("a"))->SetText(QStringLiteral("kept"));
    target.New(QStringLiteral("D"));
    // Merge() fills gaps and leaves what exists: the text "t" and the child a stay, while B, which
    // was missing, is added at the end with its branch.
    target.Merge(&source);
    EXPECT_EQ(target.Text(), QStringLiteral("t"));
    EXPECT_EQ(target.NamedItem(QStringLiteral("A"))->Text(), QStringLiteral("kept"));
    EXPECT_EQ(target.NamedItem(QStringLiteral("B"))->NamedItem(QStringLiteral("C"))->Text(), QStringLiteral("2"));
    EXPECT_EQ(Names(target), QStringLiteral("a,D,B"));

    // AddFrom() is the opposite in a conflict: the source's texts win, so "t" becomes "s" and
    // "kept" becomes "1". The target's own name stays.
    target.AddFrom(&source);
    EXPECT_EQ(target.Name(), QStringLiteral("T"));
    EXPECT_EQ(target.Text(), QStringLiteral("s"));
    EXPECT_EQ(target.NamedItem(QStringLiteral("A"))->Text(), QStringLiteral("1"));

    target.ReplaceAll(QStringLiteral("1"), QStringLiteral("один"));
    EXPECT_EQ(target.NamedItem(QStringLiteral("A"))->Text(), QStringLiteral("один"));
}

// Copies into another tree and within one: more names than a copy keeps at
// hand, a child list long enough for a name index, and an unnamed child,
// which the copy numbers as New does.
TEST(XMLItem, CopiesKeepEveryNameWithinAndAcrossTrees)
{
    TXMLItem source;
    source.SetName(QStringLiteral("S"));
    TXMLItem *list = source.New(QStringLiteral("List"));
    // The names N0 to N299 occur twice, while the V names are unique, so an element's one child
    // shows which of the twins it is.
    for (int i = 0; i < 600; ++i)
        list->New(QStringLiteral("N%1").arg(i % 300))->New(QStringLiteral("V%1").arg(i))->SetText(QString::number(i));
    // New() would number an empty name, so the name is taken away afterwards.
    source.New(QStringLiteral("Unnamed"))->SetName(QString());
    const QString text = source.GetAsString();

    TXMLItem other;
    other.New(QStringLiteral("N5"));
    other.CopyFrom(&source);
    EXPECT_EQ(other.GetAsString(), text);
    EXPECT_EQ(other.SubItems(1)->Name(), QString());
    // The unnamed child uses up one number during the copy, although its name remains empty.
    EXPECT_EQ(other.NCount(), 1);
    TXMLItem *copied = other.NamedItem(QStringLiteral("list"));
    EXPECT_EQ(copied->NamedItem(QStringLiteral("n299"))->NamedItem(QStringLiteral("v299"))->Text(), QStringLiteral("299"));
    // N7 sits at 7 and 307, and the search begins at 8.
    EXPECT_EQ(copied->IndexOfName(QStringLiteral("N7"), 8), 307);

    TXMLItem *within = source.New(QStringLiteral("Copy"));
    within->CopyFrom(list);
    // Emptying the original must not affect the copy in the same tree, so the two can't share
    // children.
    list->Clear();
    EXPECT_EQ(within->Count(), 600);
    EXPECT_EQ(within->SubItems(599)->Name(), QStringLiteral("N299"));
    EXPECT_EQ(within->SubItems(599)->NamedItem(QStringLiteral("V599"))->AsInteger(), 599);
}

TEST(XMLItem, AddFromGluesChildrenOfOneNameAndWarnsUnlessQuiet)
{
    TXMLItem source;
    source.SetName(QStringLiteral("S"));
    source.New(QStringLiteral("P"))->New(QStringLiteral("X"))->SetText(QStringLiteral("1"));
    // Differs from "P" in case alone, so the target treats it as the same child and both contents
    // end up under one P.
    source.New(QStringLiteral("p"))->New(QStringLiteral("Y"))->SetText(QStringLiteral("2"));

    QStringList shown;
    // The handler writes to shown, a local variable, through a reference. It must therefore be
    // replaced by the previous one before the test ends.
    const MessageDialogHandler previous = SetMessageDialogHandler(
        [&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            shown << text;
            return int(mrOk);
        });
    TXMLItem target;
    target.AddFrom(&source);
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(target.SubItems(0)->GetAsString(), QStringLiteral("<P>\r\n  <X>1</X>\r\n  <Y>2</Y>\r\n</P>"));
    ASSERT_EQ(shown.size(), 1);
    // The message ends with the path of the source element that was glued on, in its own spelling.
    EXPECT_EQ(shown[0], QStringLiteral("{Внимание! Склейка XML узлов при копировании: }S.p"));

    Flags().QuietXMLMerge = true;
    TXMLItem quiet;
    quiet.AddFrom(&source);
    // The flag is process-wide and would silence the warning in later tests if it stayed set.
    Flags().QuietXMLMerge = false;
    EXPECT_EQ(shown.size(), 1);
    SetMessageDialogHandler(previous);
}

TEST(XMLItem, GarbageCollectionKeepsBranchesAndNonZeroTexts)
{
    TXMLItem root;
    root.New(QStringLiteral("A"))->SetText(QStringLiteral("0"));
    root.New(QStringLiteral("B"));
    root.New(QStringLiteral("C"))->SetText(QStringLiteral("7"));
    root.New(QStringLiteral("D"))->New(QStringLiteral("E"))->SetText(QStringLiteral("0"));
    // Elements without children go when their text is empty or "0". D stays because it had a
    // child, even though that child is removed and leaves it empty.
    root.GarbageCollection();
    EXPECT_EQ(Names(root), QStringLiteral("C,D"));
    EXPECT_EQ(root.SubItems(1)->Count(), 0);
}

TEST(XMLItem, DeleteTempFilesRemovesNamedFilesAtAnyDepth)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.tmp"));
    const QString second = dir.filePath(QStringLiteral("b.tmp"));
    // Opening for writing creates the files, and each is closed when its QFile goes out of scope.
    for (const QString &path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TXMLItem root;
    root.New(QStringLiteral("FileName"))->SetText(first);
    root.New(QStringLiteral("X"))->New(QStringLiteral("FILENAME"))->SetText(second);
    // A path to a file that doesn't exist must not stop the clean-up or raise.
    root.New(QStringLiteral("filename"))->SetText(dir.filePath(QStringLiteral("missing")));
    root.DeleteTempFiles();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}

TEST(ECXMLParser, ClearRenamesTheRootNode)
{
    TECXMLParser doc;
    doc.Root()->New(QStringLiteral("A"));
    doc.Clear();
    // A new document's root is called "Root", so the name after Clear() tells the two states
    // apart.
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("Node"));
    EXPECT_EQ(doc.Root()->Count(), 0);
}

// A long-lived document (the calculation's messages, a server's memo) is
// cleared and refilled with names it never saw before, over and over; the
// names of elements long gone must not pile up.
TEST(ECXMLParser, DocumentRefilledWithFreshNamesStaysBounded)
{
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        // Large blocks that malloc maps separately are counted in hblkhd and not in uordblks, so
        // both are added. The signed type lets a heap that shrank give a negative difference.
        return qsizetype(info.uordblks + info.hblkhd);
    };
    constexpr int Names = 2000;
    const auto name = [](int round, int i) { return QStringLiteral("Запись%1_%2").arg(round).arg(i); };
    // Each way refills the document and gives the element it filled.
    const std::pair<const char *, std::function<TXMLItem *(TECXMLParser &, int)>> refills[] = {
        {"unnamed children", [](TECXMLParser &doc, int) {
             doc.Clear();
             for (int i = 0; i < Names; ++i)
                 doc.Root()->New()->SetText(QStringLiteral("x"));
             return doc.Root();
         }},
        {"named children", [&](TECXMLParser &doc, int round) {
             doc.Clear();
             for (int i = 0; i < Names; ++i)
                 doc.Root()->New(name(round, i));
             return doc.Root();
         }},
        {"read text", [&](TECXMLParser &doc, int round) {
             // The text starts with a byte order mark, as a UTF-8 file may.
             QString text = QStringLiteral("\uFEFF<Root>");
             for (int i = 0; i < Names; ++i)
                 text += QLatin1Char('<') + name(round, i) + QStringLiteral(">x</") + name(round, i) + u'>';
             doc.LoadFromBytes((text + QStringLiteral("</Root>")).toUtf8());
             return doc.Root();
         }},
        {"children deleted one by one", [&](TECXMLParser &doc, int round) {
             // This way keeps the document and empties one list from its end, so names must be
             // given up on single deletions and not just on Clear(). The first round creates the
             // list.
             TXMLItem *list = doc.Root()->NamedItem(QStringLiteral("List"));
             while (list->Count() > 0)
                 list->Delete(list->Count() - 1);
             for (int i = 0; i < Names; ++i)
                 list->New(name(round, i));
             return list;
         }},
    };
    constexpr int Rounds = 60;
    for (const auto &[way, refill] : refills) {
        SCOPED_TRACE(way);
        TECXMLParser doc;
        qsizetype settled = 0;
        const TXMLItem *list = nullptr;
        for (int round = 0; round < Rounds; ++round) {
            list = refill(doc, round);
            // The baseline is taken after the fifth round, when buffers and tables have had time
            // to reach their working size. If names piled up, the 55 rounds that follow would add
            // several megabytes, far beyond the limit of 256 KB.
            if (round == 4)
                settled = heapInUse();
        }
        // Each round's names alone take well over 100 KB.
        EXPECT_LT(heapInUse() - settled, 256 * 1024);
        // Names taken in the places of forgotten ones read right.
        ASSERT_EQ(list->Count(), Names);
        // Unnamed children have generated names, so this check applies to the other three ways.
        if (list->SubItems(0)->Name().startsWith(QStringLiteral("Запись"))) {
            EXPECT_EQ(list->SubItems(Names - 1)->Name(), name(Rounds - 1, Names - 1));
            // The upper-case form is checked too, since a stale one left in a reused place would
            // break lookups.
            EXPECT_EQ(list->SubItems(0)->UpperName(), name(Rounds - 1, 0).toUpper());
        }
    }
}

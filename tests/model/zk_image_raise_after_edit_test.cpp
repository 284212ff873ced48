// A raise after an edit gives exactly the model that a raise without any
// remembered state gives: the same elements, texts and order on every level.
//
// The reference is the edited model loaded into a fresh image with the level
// caches from the edited level up emptied, so that every block from there
// runs from scratch, while the levels below, which the edit cannot reach,
// stay as they were (raising them again would undo an edit of a derived
// level such as a sash).

#include "model_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr double Cell = 600;

// An n x n grid of fields under an arched top: imposts between the fields,
// each row's vertical imposts drawn within the row, opening and fixed sashes
// in turn, a vertical glazing bar in every field.
void BuildGrid(TZkImage &Image, int N)
{
    LoadTestConfig(Image);
    const double side = N * Cell;
    AddFrame(Image, {{0, side, 2 * side}, {side, side}, {side, 0}, {0, 0}});
    TXMLItem *imposts = LevelList(Image, 1, QStringLiteral("Lines"));
    for (int k = 1; k < N; ++k)
        AddModelLine(imposts, 0, k * Cell, side, k * Cell);
    for (int row = 0; row < N; ++row) {
        for (int k = 1; k < N; ++k)
            AddModelLine(imposts, k * Cell, row * Cell, k * Cell, (row + 1) * Cell);
    }
    for (int i = 0; i < N * N; ++i)
        SetSashCodeAt(Image, 2, i, i % 2 == 0 ? 9 : 16);
    TXMLItem *bars = LevelList(Image, 6, QStringLiteral("Lines"));
    for (int row = 0; row < N; ++row) {
        for (int k = 0; k < N; ++k) {
            const double x = k * Cell + Cell / 2;
            AddModelLine(bars, x, row * Cell + 100, x, (row + 1) * Cell - 100);
        }
    }
}

void Shift(TXMLItem *Item, const char *Name, double By)
{
    TXMLItem *field = Item->NamedItem(QString::fromLatin1(Name));
    field->SetAsFloat(field->AsFloat() + By);
}

// An edit made on its level, as the editor makes it.
struct Edit {
    const char *Name;
    int Level;
    std::function<void(TZkImage &)> Apply;
};

const Edit Edits[] = {
    {"frame vertex", 0,
     [](TZkImage &Image) {
         Shift(LevelList(Image, 0, QStringLiteral("Conturs"))->SubItems(0)->SubItems(2), "X", 7);
     }},
    // The last vertical impost of the first row, both ends.
    {"impost", 1,
     [](TZkImage &Image) {
         TXMLItem *lines = LevelList(Image, 1, QStringLiteral("Lines"));
         TXMLItem *line = nullptr;
         for (int i = 0; i < lines->Count(); ++i) {
             TXMLItem *candidate = lines->SubItems(i);
             if (candidate->NamedItem(QStringLiteral("X1"))->AsFloat()
                 == candidate->NamedItem(QStringLiteral("X2"))->AsFloat())
                 line = candidate;
         }
         ASSERT_NE(line, nullptr);
         Shift(line, "X1", 25);
         Shift(line, "X2", 25);
         Image.UpdateLineXYbyCoors(lines->IndexOf(line), 1);
     }},
    {"sash vertex", 2,
     [](TZkImage &Image) {
         TXMLItem *sash = LevelList(Image, 2, QStringLiteral("Conturs"))->SubItems(0);
         Shift(sash->SubItems(0), "Y", -30);
         Shift(sash->SubItems(1), "Y", -30);
     }},
};

// The path of the first element where the trees differ, empty when none does.
QString FirstDifference(const TXMLItem *A, const TXMLItem *B, const QString &Path)
{
    const QString here = Path + QLatin1Char('/') + A->Name();
    if (A->Name() != B->Name())
        return here + QStringLiteral(" (named ") + B->Name() + QLatin1Char(')');
    if (A->Text() != B->Text())
        return here + QStringLiteral(": ") + A->Text() + QStringLiteral(" against ") + B->Text();
    if (A->Params() != B->Params())
        return here + QStringLiteral(" (attributes)");
    for (int i = 0; i < A->Count() && i < B->Count(); ++i) {
        const QString at = here + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        const QString difference = FirstDifference(A->SubItems(i), B->SubItems(i), at);
        if (!difference.isEmpty())
            return difference;
    }
    if (A->Count() != B->Count())
        return here + QStringLiteral(": %1 children against %2").arg(A->Count()).arg(B->Count());
    return QString();
}

} // namespace

TEST(ZkImageRaiseAfterEdit, GivesTheModelOfARaiseFromScratch)
{
    for (const int n : {1, 3, 6}) {
        for (const Edit &edit : Edits) {
            if (n == 1 && edit.Level == 1)
                continue; // a single field has no impost
            SCOPED_TRACE(std::to_string(n * n) + " fields, " + edit.Name);
            TZkImage warm;
            BuildGrid(warm, n);
            warm.SetLevel(9);
            // A raise from the edit's level with nothing changed first, so
            // that whatever the raise keeps from one time to the next is there.
            warm.SetLevel(edit.Level);
            warm.SetLevel(9);
            const QString before = warm.Root()->GetAsString();
            warm.SetLevel(edit.Level);
            edit.Apply(warm);
            const QByteArray edited = warm.Data()->SaveToBytes();
            warm.SetLevel(9);
            ASSERT_NE(warm.Root()->GetAsString(), before);

            TZkImage cold;
            cold.Data()->LoadFromBytes(edited);
            for (int level = edit.Level; level <= 6; ++level)
                cold.LevelItem(level)->NamedItem(QStringLiteral("Cache"))->SetText(QString());
            cold.SetLevel(9);
            for (int level = 0; level <= 6; ++level)
                EXPECT_EQ(cold.BlockRuns(level), level >= edit.Level ? 1 : 0) << level;

            EXPECT_EQ(FirstDifference(warm.Root(), cold.Root(), QString()).toStdString(), "");
        }
    }
}

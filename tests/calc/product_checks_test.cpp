// Refusals on the product's model before its profiles are calculated:
// overlapping and inside-out frames, construction types, element counts and
// vertices lying on each other.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/product/product_checks.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class ProductChecksTest : public ::testing::Test {
protected:
    ProductChecksTest() { Raise("base_window"); }
    ~ProductChecksTest() override { Calc().ProductImage = nullptr; }

    void Raise(const char *Model)
    {
        FImage = Fixture.RaiseModel(QString::fromLatin1(Model));
        Calc().ProductImage = FImage.get();
    }

    TXMLItem *LevelChild(int Level, const char *Name) const
    {
        return FImage->LevelItem(Level)->NamedItem(QString::fromLatin1(Name));
    }
    TXMLItem *Frames() const { return LevelChild(1, "Conturs"); }

    // Writes the vertices into the frame, as many as given.
    static void WriteFrame(TXMLItem *Frame, const ConturPoints &Points)
    {
        Frame->Clear();
        for (std::size_t i = 0; i < Points.size(); ++i) {
            TXMLItem *vertex = Frame->New(QStringLiteral("V%1").arg(i));
            vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(Points[i].X);
            vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(Points[i].Y);
            vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(Points[i].R);
        }
    }
    void AddFrame(const ConturPoints &Points) const
    {
        WriteFrame(Frames()->New(QStringLiteral("Added")), Points);
    }

    CalcFixture Fixture;
    std::unique_ptr<TZkImage> FImage;
};

const QString CalcErrorMark = QStringLiteral("calculation error: ");

// The text the check raised as the user reads it, marked when it came as the
// calculation error; empty when the check passed.
QString Refusal(const std::function<void()> &Check)
{
    try {
        Check();
    } catch (const EMathError &e) {
        return CalcErrorMark + TranslateText(e.Message());
    } catch (const Exception &e) {
        return TranslateText(e.Message());
    }
    return QString();
}

QString Translated(const char *Text)
{
    return TranslateText(QString::fromUtf8(Text));
}

QString CalcError(const char *Text)
{
    return CalcErrorMark + Translated(Text);
}

const char *const Overlap = "{Наложение рам друг на друга}! {Модель необходимо перестроить}!";
const char *const InsideOut = "{Рама вывернута наизнанку}! {Модель необходимо перестроить}!";

// The base frame (0..1200 x 0..1400) moved onto the box, in its own turning sense.
ConturPoints Boxed(const ConturPoints &Base, double X1, double Y1, double X2, double Y2)
{
    ConturPoints points = Base;
    for (ConturVertex &v : points) {
        v.X = X1 + v.X / 1200 * (X2 - X1);
        v.Y = Y1 + v.Y / 1400 * (Y2 - Y1);
    }
    return points;
}

TEST_F(ProductChecksTest, FramesThatOverlapOrTurnInsideOutAreRefused)
{
    struct Case {
        const char *Name;
        std::vector<double> Second; // box of a second frame; empty: none
        bool Reverse;               // the base frame's vertices in reverse order
        const char *Refusal;        // nullptr: passes
    };
    const std::vector<Case> cases = {
        {"one frame", {}, false, nullptr},
        {"a lower frame beside it", {1200, 0, 2000, 1000}, false, nullptr},
        {"a frame across its right half", {600, 0, 1800, 1400}, false, Overlap},
        {"a frame across its left half", {-600, 0, 600, 1400}, false, Overlap},
        // No edge of the first frame lies in the second; only the inside shows it.
        {"a frame wholly inside it", {300, 300, 900, 900}, false, Overlap},
        {"a frame turned inside out", {}, true, InsideOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Raise("base_window");
        const ConturPoints base = ReadContur(Frames()->SubItems(0));
        ASSERT_EQ(base.size(), 4u);
        if (!c.Second.empty())
            AddFrame(Boxed(base, c.Second[0], c.Second[1], c.Second[2], c.Second[3]));
        if (c.Reverse)
            WriteFrame(Frames()->SubItems(0), {base.rbegin(), base.rend()});
        EXPECT_EQ(Refusal(CheckFrameContours), c.Refusal ? CalcError(c.Refusal) : QString());
    }
}

TEST_F(ProductChecksTest, ConstructionTypesMustMatchThePanelBox)
{
    const QString every = Translated("{Необходимо указать тип конструкции каждой конструкции в изделии}!");
    const QString notHere = Translated(
        "{В данном режиме нельзя указывать типы конструкций}! {Включите опцию в параметрах изделия}!");
    struct Case {
        bool SeveralTypes;
        const char *TypeName; // of the frame; nullptr: no entry at all
        QString Refusal;
    };
    const std::vector<Case> cases = {
        {false, nullptr, QString()},
        {false, "", QString()},
        {false, "Окно", notHere},
        {true, "Окно", QString()},
        {true, "", every},
        {true, nullptr, every},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.SeveralTypes << " " << (c.TypeName ? c.TypeName : "(none)"));
        TXMLItem *types = LevelChild(1, "ConstrTypes");
        types->Clear();
        if (c.TypeName)
            types->NamedItem(QStringLiteral("S0"))
                ->NamedItem(QStringLiteral("Name"))
                ->SetText(QString::fromUtf8(c.TypeName));
        const QString refusal = Refusal([&] { CheckConstructionTypes(c.SeveralTypes); });
        EXPECT_EQ(refusal, c.Refusal);
    }
}

TEST_F(ProductChecksTest, ElementCountsMustAgreeWithTheModel)
{
    const QString refusal = CalcError("{Ошибка расчета элементов конструкции}! {Модель необходимо перестроить}!");
    struct Case {
        const char *Model;
        const char *Level;   // the list that loses its last child; nullptr: none
        const char *List;
        QString Refusal;
    };
    const std::vector<Case> cases = {
        {"base_window", nullptr, nullptr, QString()},
        {"impost_window", nullptr, nullptr, QString()},
        {"shtulp_window", nullptr, nullptr, QString()},
        {"impost_window", "1", "ResultL1", refusal},
        {"base_window", "5", "Conturs", refusal},
        {"impost_window", "6", "Conturs", refusal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Model << " " << (c.List ? c.List : ""));
        Raise(c.Model);
        if (c.List) {
            TXMLItem *list = LevelChild(QString::fromLatin1(c.Level).toInt(), c.List);
            ASSERT_GT(list->SubItemCount(), 0);
            list->Delete(list->SubItemCount() - 1);
        }
        EXPECT_EQ(Refusal(CheckElementCounts), c.Refusal);
    }
}

TEST_F(ProductChecksTest, FrameVerticesCloserThanTwoAreRefused)
{
    const QString refusal = CalcError("{Наложение вершин рам друг на друга}! {Модель необходимо перестроить}!");
    struct Case {
        double Length; // of a new first edge of the frame
        double R;      // of that edge
        QString Refusal;
    };
    const std::vector<Case> cases = {
        {1.9, 0, refusal},
        {2.0, 0, QString()},
        // An arc is measured along its bow: over a chord of 1.9 a tight one is longer than 2.
        {1.9, 1.0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << " R " << c.R);
        Raise("base_window");
        ConturPoints frame = ReadContur(Frames()->SubItems(0));
        const ConturVertex a = frame[0];
        const ConturVertex b = frame[1];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        // A vertex c.Length along the first edge, which now ends there.
        const ConturVertex split{a.X + (b.X - a.X) * c.Length / length,
                                 a.Y + (b.Y - a.Y) * c.Length / length, a.R};
        frame[0].R = c.R;
        frame.insert(frame.begin() + 1, split);
        WriteFrame(Frames()->SubItems(0), frame);
        EXPECT_EQ(Refusal(CheckFrameVertices), c.Refusal);
    }
}

} // namespace

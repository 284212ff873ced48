/*
 * Checks the model of the current product and throws at the first thing that does not add up; the
 * checks return nothing and store nothing, so a normal return is the sign of success. Model lists
 * come through LevelList, where an absent list counts as empty. The geometry and count checks end
 * in RefuseModel, which adds the request to rebuild the model, while the check of construction
 * types throws an Exception with its own text.
 */
#include "calc/product/product_checks.h"

#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/matlist/group_margins.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

namespace {

const QString RebuildModel = QStringLiteral(" {Модель необходимо перестроить}!");

// A list of the model's level; an absent list reads as empty.
const TXMLItem *LevelList(int Level, const char *Name)
{
    // One shared empty item stands in for an absent list, so callers can loop and count without
    // testing for null.
    static const TXMLItem Empty;
    const TXMLItem *list = FindItem(Calc().Product().LevelItem(Level), ModelName(Name));
    return list ? list : &Empty;
}

int CountOf(int Level, const char *Name)
{
    return LevelList(Level, Name)->SubItemCount();
}

[[noreturn]] void RefuseModel(const char *Text)
{
    RaiseCalcError(TranslateText(QString::fromUtf8(Text) + RebuildModel));
}

} // namespace

void CheckFrameContours()
{
    const TXMLItem *frames = LevelList(1, "Conturs");
    const int count = frames->SubItemCount();
    for (int i = 0; i < count; ++i) {
        // Starting at i + 1 visits each pair once. The two tests below are not symmetric, so a has
        // to stay the earlier frame.
        for (int j = i + 1; j < count; ++j) {
            const TXMLItem *a = frames->SubItems(i);
            const TXMLItem *b = frames->SubItems(j);
            // The edge middles miss a later frame drawn wholly inside an
            // earlier one; its inner point does not.
            if (ProductContours().AnyEdgeMidIn(a, b) || ProductContours().InConturByPoint(b, a))
                RefuseModel("{Наложение рам друг на друга}!");
        }
    }
    // Orientation is looked at after all pairs have passed, so a product with both faults is
    // refused for the overlap.
    for (int i = 0; i < count; ++i) {
        if (ConturAngleSum(frames->SubItems(i)) < 0)
            RefuseModel("{Рама вывернута наизнанку}!");
    }
}

void CheckConstructionTypes(bool SeveralTypesAllowed)
{
    const TXMLItem *types = LevelList(1, "ConstrTypes");
    for (int i = 0; i < CountOf(1, "Conturs"); ++i) {
        const TXMLItem *type = FindItem(types, SKey(i));
        // A missing entry and an entry with an empty name both count as unnamed.
        const bool named = type && !Txt(type, mn::NAME).isEmpty();
        if (!named && SeveralTypesAllowed)
            throw Exception(QStringLiteral("{Необходимо указать тип конструкции каждой конструкции в изделии}!"));
        if (named && !SeveralTypesAllowed)
            throw Exception(QStringLiteral(
                "{В данном режиме нельзя указывать типы конструкций}! {Включите опцию в параметрах изделия}!"));
    }
}

void CheckElementCounts()
{
    const int frames = CountOf(1, "Conturs");
    const int lines1 = CountOf(1, "Lines");
    const int lines3 = CountOf(3, "Lines");
    // Every frame is one field and every bar divides off one more, except
    // aligned bars at position 0; skipped contours make no field.
    int aligned = 0;
    for (const int level : {1, 3}) {
        const TXMLItem *lines = LevelList(level, "Lines");
        for (int i = 0; i < lines->SubItemCount(); ++i) {
            const TXMLItem *line = lines->SubItems(i);
            aligned += Int(line, mn::AlType) >= 1 && Int(line, mn::AlPos) == 0;
        }
    }
    const int skipped = Int(Calc().Product().LevelItem(1), ModelName("SkipConturs"));
    // One frame with one bar on level 1 and one on level 3 expects 3 fields: levels 5 and 6 must
    // then hold 3 contours each, or 2 each if one of the bars is aligned at position 0.
    const int expected = frames + lines1 + lines3;
    const bool consistent = CountOf(1, "ResultL1") == lines1 && CountOf(3, "ResultL3") == lines3
                            && aligned + CountOf(5, "Conturs") + skipped == expected
                            && aligned + CountOf(6, "Conturs") + skipped == expected;
    if (!consistent)
        RefuseModel("{Ошибка расчета элементов конструкции}!");
}

void CheckFrameVertices()
{
    const TXMLItem *frames = LevelList(1, "Conturs");
    for (int c = 0; c < frames->SubItemCount(); ++c) {
        const ConturPoints frame = ReadContur(frames->SubItems(c));
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const ConturVertex &v = frame[i];
            // The remainder joins the last vertex to the first and so closes the outline; v.R
            // belongs to the edge that leaves v.
            const ConturVertex &w = frame[(i + 1) % frame.size()];
            if (SegmentLength(v.X, v.Y, w.X, w.Y, v.R) < 2)
                RefuseModel("{Наложение вершин рам друг на друга}!");
        }
    }
}

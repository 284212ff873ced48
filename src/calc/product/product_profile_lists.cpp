/*
 * Walks the contour edges and lines of the product model level by level and records their
 * configuration data in documents held by CalcState. Both public functions share one traversal,
 * which passes each element the filter admits to a callback; the callback fetches the element's
 * configuration record from the model and stores what its list needs. The target documents are
 * emptied first, so a repeated run starts from nothing. The two profile lists are sorted and
 * grouped after the last level, while the article list merges repeats as it is filled.
 */
#include "calc/product/product_profile_lists.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <functional>

namespace {

// These numbers are written to ConfigO2 and serve as a sort and group key, so changing them
// changes the stored lists.
enum ProfileKind { ConturEdge = 1, Bar = 2 };

struct ProfileFilter {
    bool Edges = true;
    bool Lines = true;
    bool OpeningSashesOnly = false; // edges of sash levels 2 and 4
};

// Calls Visit with every contour edge (its starting vertex) and every line
// of the level that the filter lets through.
void ForEachProfile(int Level, const ProfileFilter &Filter,
                    const std::function<void(const TXMLItem *Item, ProfileKind Kind)> &Visit)
{
    const TXMLItem *level = Calc().Product().LevelItem(Level);
    if (const TXMLItem *conturs = Filter.Edges ? FindItem(level, mn::Conturs) : nullptr) {
        const bool sashLevel = Filter.OpeningSashesOnly && (Level == 2 || Level == 4);
        const TXMLItem *codes = FindItem(level, mn::SashCodes);
        for (int k = 0; k < conturs->SubItemCount(); ++k) {
            // A contour and its code are paired by index, SKey(k) naming the code of contour k.
            // Outside levels 2 and 4 the test is skipped, so frame edges pass even with
            // OpeningSashesOnly set.
            if (sashLevel && !IsOpeningSashCode(FieldInteger(codes ? FindItem(codes, SKey(k)) : nullptr)))
                continue;
            const TXMLItem *contur = conturs->SubItems(k);
            for (int v = 0; v < contur->SubItemCount(); ++v)
                Visit(contur->SubItems(v), ConturEdge);
        }
    }
    if (const TXMLItem *lines = Filter.Lines ? FindItem(level, mn::Lines) : nullptr) {
        for (int i = 0; i < lines->SubItemCount(); ++i)
            Visit(lines->SubItems(i), Bar);
    }
}

void AddEntry(TXMLItem *List, const TXMLItem *Record, int Level, ProfileKind Kind)
{
    const QString configName = Txt(Record, ModelName("ConfigName"));
    TXMLItem *entry = List->New(configName);
    entry->NamedItem(QStringLiteral("ConfigName"))->SetText(configName);
    entry->NamedItem(QStringLiteral("Name"))->SetText(Txt(Record, ModelName("Name")));
    entry->NamedItem(QStringLiteral("ConfigO1"))->SetText(QString::number(Level));
    entry->NamedItem(QStringLiteral("ConfigO2"))->SetText(QString::number(Kind));
}

void SortAndGroup(TXMLItem *List)
{
    List->Sort(QStringLiteral("ConfigO1;ConfigO2;ConfigName"));
    List->Group(QStringLiteral("ConfigO1;ConfigO2;ConfigName;Name"), QString(), QString(), QString(),
                QString());
}

} // namespace

void FillProductProfileLists()
{
    CalcState &state = Calc();
    TXMLItem *product = state.ProductProfiles.Root();
    TXMLItem *offer = state.KomPredProfiles.Root();
    product->Clear();
    offer->Clear();
    const bool offerTakesAll =
        state.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("AllKomPredProfiles"))->AsBoolean();
    const TZkImage &image = state.Product();
    for (const int level : {1, 2, 3, 4}) {
        ProfileFilter filter;
        // Level 1 gives edges and lines, levels 2 and 4 edges alone, level 3 lines alone.
        filter.Edges = level != 3;
        filter.Lines = level == 1 || level == 3;
        filter.OpeningSashesOnly = true;
        ForEachProfile(level, filter, [&](const TXMLItem *Item, ProfileKind Kind) {
            const TXMLItem *record = image.GetConfigRecord(Item);
            AddEntry(product, record, level, Kind);
            if (offerTakesAll || Int(record, ModelName("ConfigCount")) >= 2)
                AddEntry(offer, record, level, Kind);
        });
    }
    SortAndGroup(product);
    SortAndGroup(offer);
}

void FillUsedArticles()
{
    CalcState &state = Calc();
    TXMLItem *used = state.UsedArticlesDoc.Root();
    used->Clear();
    const TZkImage &image = state.Product();
    for (int level = 0; level <= 4; ++level) {
        // The default filter also admits sashes that do not open, unlike the profile lists.
        ForEachProfile(level, ProfileFilter(), [&](const TXMLItem *Item, ProfileKind) {
            // The ID is the child's name, so ten edges with article 57 leave one child.
            const QString id = QString::number(Int(image.GetConfigRecord(Item), ModelName("Articuls_ID")));
            used->NamedItem(id)->SetText(id);
        });
    }
}

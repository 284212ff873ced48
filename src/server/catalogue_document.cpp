/*
 * Builds the catalogue part of an upload document from the tables of a TDMC and a few settings. A
 * static table pairs each item name with the data set that fills it, and one loop loads them all.
 * Picture removal and sorting follow the loop because they work on the loaded rows; the fixed
 * lamination sides and the settings are added last.
 */
#include "server/catalogue_document.h"

#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

#include <iterator>

namespace {

// Set is a pointer to a TDMC member, so this one constant table serves whichever module the caller
// passes.
struct CatalogueList {
    const char *Item;
    DataSet *TDMC::*Set;
};

const CatalogueList CatalogueLists[] = {
    {"ProfSys", &TDMC::Profsys},   {"FurnSys", &TDMC::Furn},       {"PaneTypes", &TDMC::PaneTypes},
    {"ConstrTypes", &TDMC::ConstrTypes}, {"UTypes", &TDMC::utypes}, {"LamTypes", &TDMC::LamTypes},
    {"FDecors", &TDMC::fdecors},   {"Articuls", &TDMC::articuls},  {"Pricl", &TDMC::pricl},
    {"Rassh", &TDMC::Rassh},       {"Inners", &TDMC::Inners},      {"Kompl", &TDMC::kompl},
    {"Komplcat", &TDMC::KOMLCAT},
};

// Pictures stay out of the document: the remote side does not show them.
const char *const CataloguePictureItems[] = {"img", "img_blob", "dsc_img", "dsc_img_blob"};

// The lamination sides, as translation keys for the remote side to translate.
const char *const LaminationSideNames[] = {"{Наружная}", "{Внутренняя}", "{Двухсторонняя}", "{В массе}"};

constexpr int SeparateMountingSetting = 3;
constexpr int FirstDiscountGroupSetting = 1001;
constexpr int DiscountGroups = 9;

} // namespace

void WriteCatalogueLists(TXMLItem &Root, TDMC &Module, const SettingsValues &Values)
{
    for (const CatalogueList &list : CatalogueLists) {
        const QString name = QString::fromLatin1(list.Item);
        TXMLItem *item = Root.NamedItem(name);
        // Added before the check for an open table, so this entry is sent even when the lamination
        // table itself is missing.
        if (name == QLatin1String("LamTypes"))
            item->New()->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Белый"));
        DataSet &set = *(Module.*list.Set);
        // A table the catalogue lacks goes as an empty list.
        if (!set.Active())
            continue;
        // Rows hidden by a filter would otherwise be missing from the upload.
        SaveFilterState(set, false);
        LoadFromDataSet(*item, set);
    }
    for (const char *picture : CataloguePictureItems)
        Root.DeleteItemsByName(QString::fromLatin1(picture));
    Root.NamedItem(QStringLiteral("Kompl"))->Sort(QStringLiteral("NAME"));

    TXMLItem *sides = Root.NamedItem(QStringLiteral("LamNames"));
    // The position in the array becomes the item name, L0 to L3, so reordering the names changes
    // what each number means.
    for (int i = 0; i < int(std::size(LaminationSideNames)); ++i)
        sides->NamedItem(QStringLiteral("L") + QString::number(i))->SetText(QString::fromUtf8(LaminationSideNames[i]));
    TXMLItem *settings = Root.NamedItem(QStringLiteral("RParams"));
    settings->NamedItem(QStringLiteral("DM"))->SetAsBoolean(Values.Flag(SeparateMountingSetting));
    // Group and setting numbers run in step: R1 reads setting 1001 and R9 reads 1009.
    for (int group = 1; group <= DiscountGroups; ++group)
        settings->NamedItem(QStringLiteral("R") + QString::number(group))
            ->SetText(Values.Text(FirstDiscountGroupSetting + group - 1));
}

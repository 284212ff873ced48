/*
 * Fills the PConfig and SConfig sections of the product model with pane and sash names, pane types
 * and pictures. ApplyKomplPaneOverrides empties both sections and rebuilds the names from the
 * additional items; StorePaneNamesInConfig may replace those names and adds the glass data;
 * AddDrawingsInOpenings appends pictures to the same pane nodes. The order matters: a later
 * clearing of PConfig would drop whatever the other steps had already put there.
 */
#include "calc/stages/pane_overrides.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Item types of curkompl that name a pane or a sash in PAR1.
constexpr int PaneCaptionItem = 4;
constexpr int PaneStarItem = -1;
constexpr int SashConfigItem = 3;
constexpr int SashConfigItem2 = 5;
constexpr int FilmItem = 6;
constexpr int PaneBoundItem = 9;

// The count is the highest pane number the items may name; without a contour list it is 0.
int GlassContourCount()
{
    const TXMLItem *conturs = FindItem(Calc().Product().LevelItem(6), mn::Conturs);
    return conturs ? conturs->Count() : 0;
}

QString Text(DataSet &Items, const char *Name)
{
    return Items.FieldByName(QString::fromLatin1(Name))->AsString();
}

[[noreturn]] void RefuseItem(DataSet &Items)
{
    throw Exception(
        QStringLiteral("{Ошибка расчета коплектующих}. {Проверьте правильность установки комплектующих}!\r\r%s"),
        {Text(Items, "NAME")});
}

double Par1(DataSet &Items)
{
    // Rounds instead of truncating, so a stored 2.9999 still names pane 3.
    return std::nearbyint(Items.FieldByName(QStringLiteral("PAR1"))->AsFloat());
}

// PAR1 of the current item as an index of the pane tables; an item whose
// number the tables cannot hold is refused by its name, not by a bare range
// error.
int PaneNumber(DataSet &Items)
{
    const double n = Par1(Items);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too; the conversion to int is then always in range.
    if (!(n >= 0 && n <= CalcState::MaxPane))
        RefuseItem(Items);
    return int(n);
}

TXMLItem *PaneConfig(TXMLItem *PConfig, int n)
{
    return PConfig->NamedItem(QStringLiteral("P") + QString::number(n));
}

TXMLItem *ModelSection(const char *Name)
{
    return Calc().Product().Root()->NamedItem(QString::fromLatin1(Name));
}

} // namespace

void ApplyKomplPaneOverrides()
{
    CalcState &state = Calc();
    const int panes = GlassContourCount();
    state.ResetAt(CalcResetPoint::PaneTexts);
    TXMLItem *sashes = ModelSection("SConfig");
    sashes->Clear();
    DataSet &items = state.Environment().curkompl();
    for (items.First(); !items.Eof(); items.Next()) {
        const int type = items.FieldByName(QStringLiteral("TIP"))->AsInteger();
        switch (type) {
        case PaneCaptionItem:
        case PaneStarItem:
        case FilmItem: {
            const int n = PaneNumber(items);
            // A star item may name a pane beyond the contours: its caption is kept in the table,
            // but the loop at the end does not write it to the model.
            if (type != PaneStarItem && n > panes)
                RefuseItem(items);
            // Captions replace each other, so the last item wins, while film suffixes accumulate:
            // caption "A" with two films becomes "A/FL/FL".
            if (type == PaneCaptionItem)
                state.PaneCaptions[n] = Text(items, "MAT");
            else if (type == PaneStarItem)
                state.PaneCaptions[n] = QStringLiteral("*");
            else
                state.PaneOverrideSuffixes[n] += QStringLiteral("/FL");
            break;
        }
        case PaneBoundItem:
            // This item is only checked against the pane count; nothing is stored from it here.
            if (Par1(items) > panes)
                RefuseItem(items);
            break;
        case SashConfigItem:
        case SashConfigItem2: {
            // A sash in a sash has a negative number.
            const int sash = items.FieldByName(QStringLiteral("PAR1"))->AsInteger();
            // The sign stays in the node name: PAR1 of -2 addresses node S-2, apart from S2.
            TXMLItem *name =
                sashes->NamedItem(QStringLiteral("S") + QString::number(sash))->NamedItem(QStringLiteral("Name"));
            name->SetText(AddStrValue(name->Text(), Text(items, "SConfig"), QStringLiteral(", ")));
            break;
        }
        default:
            break;
        }
    }
    // Names are written only after all items are read, so a film may come before or after the
    // caption of its pane.
    TXMLItem *config = ModelSection("PConfig");
    config->Clear();
    for (int i = 1; i <= panes; ++i)
        PaneConfig(config, i)->NamedItem(QStringLiteral("Name"))
            ->SetText(state.PaneCaptions[i] + state.PaneOverrideSuffixes[i]);
}

void StorePaneNamesInConfig()
{
    CalcState &state = Calc();
    TXMLItem *config = ModelSection("PConfig");
    // With this setting on, the names built from the items are discarded, and only panes of kinds
    // 2 to 4 get a Name, taken from the calculated pane record.
    if (state.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("PrintSPanelRealName"))->AsBoolean()) {
        config->Clear();
        const int panes = GlassContourCount();
        for (int n = 1; n <= panes; ++n) {
            const int kind = GetPaneKind(n);
            if (kind >= 2 && kind <= 4)
                PaneConfig(config, n)->NamedItem(QStringLiteral("Name"))->SetText(state.CalcPanes[n].name);
        }
    }
    // Zeroing PaneCount makes the loop below write nothing, and the change stays in the shared
    // state for whatever runs afterwards.
    if (state.VirtualConstruction || state.Panel().State().CheckBoxVirtual) {
        state.PaneCount = 0;
        state.LineModel.SetCConturS(0);
    }
    for (int n = 1; n <= state.PaneCount; ++n) {
        TXMLItem *pane = PaneConfig(config, n);
        pane->NamedItem(QStringLiteral("PName"))->SetText(state.CalcPanes[n].name);
        pane->NamedItem(QStringLiteral("PType"))->SetAsInteger(state.CalcPanes[n].PaneType);
    }
}

void AddDrawingsInOpenings()
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    DataSet &goods = *DMr->t_parts;
    TXMLItem *config = ModelSection("PConfig");
    const TXMLItem *objects = Calc().DrawInOpeningXML.Root();
    for (int i = 0; i < objects->Count(); ++i) {
        TXMLItem *object = objects->SubItems(i);
        // Locate moves the goods table to the object's record, so it must succeed before IMG is
        // read; objects without a record are skipped.
        if (!goods.Locate(QStringLiteral("ID"), object->NamedItem(QStringLiteral("ID"))->AsInteger()))
            continue;
        const QByteArray picture = goods.FieldByName(QStringLiteral("IMG"))->AsBytes();
        if (picture.isEmpty())
            continue;
        TXMLItem *drawings = PaneConfig(config, object->NamedItem(QStringLiteral("NOP"))->AsInteger())
                                 ->NamedItem(QStringLiteral("Draw"));
        // The picture goes into the copy, so the source object stays unchanged; calling this again
        // without clearing PConfig would append the drawings twice.
        TXMLItem *copy = AppendCopy(drawings, object);
        copy->NamedItem(QStringLiteral("IMG"))->SetText(StreamToHex(picture));
    }
}

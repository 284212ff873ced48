/*
 * Turns a stored ID list into a column of check boxes and back again. IdListRecords reads the
 * candidates of a kind, LoadIdList works out names, captions, positions and ticks, and
 * LoadIdListInScrollBox makes the widgets. IdListFromForm computes the boxes anew, finds the
 * widgets by name, copies their ticks and lets ReadIdList form the string. Both directions must
 * therefore use the same kind and the same candidates.
 */
#include "catalogue/ui/id_list_boxes.h"

#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStyle>

namespace {

// Walks the shared data set itself: its cursor finishes at the end, and ByID leaves it ordered by
// ID. An inactive data set gives no rows.
QList<IdListRow> Rows(DataSet &Data, const char *Value, const char *Caption, bool ByID)
{
    QList<IdListRow> rows;
    if (!Data.Active())
        return rows;
    if (ByID)
        Data.SetIndexFieldNames(QStringLiteral("ID"));
    // The field pointers are fetched once and read the current record, so each Next changes what
    // AsString returns.
    const Field *id = Data.FieldByName(QStringLiteral("ID"));
    const Field *value = Data.FieldByName(QString::fromLatin1(Value));
    const Field *caption = Data.FieldByName(QString::fromLatin1(Caption));
    for (Data.First(); !Data.Eof(); Data.Next())
        rows.append({id->AsString(), value->AsString(), caption->AsString()});
    return rows;
}

// These rows carry only a value, with ID and caption empty, because the query returns distinct
// values and not single records.
QList<IdListRow> Thicknesses()
{
    QList<IdListRow> rows;
    FbStatement query(DMC->Module().IBTransactionG(),
                      QStringLiteral("select distinct W from PANETYPES where not (W is null) order by W"));
    query.Execute();
    while (query.Fetch())
        rows.append({QString(), query.Value(0).toString(), QString()});
    return rows;
}

// Boxes as wide as their caption: system lists and the lamination sets.
bool WidthByCaption(IdListKind Kind, int Row)
{
    switch (Kind) {
    case IdListKind::ProfSys:
    case IdListKind::FurnSys:
        return true;
    // Row 0 is the All box and candidate i is row i + 1. Here the candidates follow their captions
    // and the All box follows the viewport; for LamSides the All box and the first candidate
    // follow their captions.
    case IdListKind::LamCodes:
    case IdListKind::LamPositions:
        return Row > 0;
    case IdListKind::LamSides:
        return Row <= 1;
    default:
        return false;
    }
}

// The candidates as the boxes show them; the second mass choice is the
// lamination in the mass.
QList<IdListRow> ShownCandidates(IdListKind Kind)
{
    return IdListCandidates(Kind, IdListRecords(Kind), TranslateText(QStringLiteral("{в массе}")));
}

IdListBoxes Candidates(IdListKind Kind)
{
    // No list is needed, since IdListFromForm overwrites every tick.
    return LoadIdList(Kind, ShownCandidates(Kind), QString(), false);
}

} // namespace

QList<IdListRow> IdListRecords(IdListKind Kind)
{
    if (!DMC)
        return {};
    switch (Kind) {
    case IdListKind::ProfSys:
        return Rows(*DMC->profsys_copy, "ID", "ProfName", false);
    case IdListKind::ConstrTypes:
    case IdListKind::ConstrTypePositions:
        return Rows(*DMC->ConstrTypes, "ID", "NAME", true);
    case IdListKind::FurnSys:
        return Rows(*DMC->Furn, "ID", "FURN", false);
    case IdListKind::SealCodes:
    case IdListKind::SealPositions:
        // The value is not the ID here: it comes from U, and for LamTypes from CODE, while the
        // rows are still ordered by ID.
        return Rows(*DMC->utypes, "U", "NAME", true);
    case IdListKind::LamCodes:
    case IdListKind::LamPositions:
        return Rows(*DMC->LamTypes, "CODE", "NAME", true);
    case IdListKind::PaneThicknesses:
        return Thicknesses();
    // These kinds have no records, so IdListCandidates receives an empty list and has to supply
    // any choices itself.
    case IdListKind::MassColours:
    case IdListKind::LamSides:
        break;
    }
    return {};
}

void LoadIdListInScrollBox(QWidget *Form, QScrollArea *Box, IdListKind Kind, bool OfferAll, const QString &List)
{
    QWidget *content = Box->widget();
    if (!content) {
        content = new QWidget;
        Box->setWidget(content);
    }
    const IdListBoxes boxes = LoadIdList(Kind, ShownCandidates(Kind), List, OfferAll);
    const QFontMetrics metrics = Form->fontMetrics();
    int bottom = 0;
    const auto place = [&](const IdListBox &Item, int Row) {
        auto *box = new QCheckBox(Item.Caption, content);
        box->setObjectName(Item.Name);
        box->setChecked(Item.Checked);
        box->setVisible(Item.Visible);
        // A caption 90 pixels wide with a 13 pixel indicator gives 90 + 20 + 13 = 123. The other
        // boxes in a 200 pixel viewport get 180, which leaves 10 on either side.
        const int width = WidthByCaption(Kind, Row) ? metrics.horizontalAdvance(Item.Caption) + 20 + box->style()->pixelMetric(QStyle::PM_IndicatorWidth)
                                                    : Box->viewport()->width() - 20;
        box->setGeometry(10, Item.Top, width, 18);
        // Tracks the lowest edge, hidden boxes included: a last box at 50 is 18 high and makes the
        // content 70 high.
        bottom = std::max(bottom, Item.Top + 20);
    };
    place(boxes.All, 0);
    for (int i = 0; i < boxes.Candidates.size(); ++i)
        place(boxes.Candidates.at(i), i + 1);
    content->setMinimumSize(Box->viewport()->width(), bottom);
    // The boxes are placed by hand without a layout, so the content must keep the size computed
    // here for the area to scroll over it.
    Box->setWidgetResizable(false);
    content->resize(content->minimumSize());
}

QString IdListFromForm(const QWidget *Form, IdListKind Kind, const std::optional<QString> &AllMarker,
                       const std::optional<QString> &NoneMarker)
{
    IdListBoxes boxes = Candidates(Kind);
    // Searches the whole form, not one scroll box. A candidate without a widget, such as a record
    // added after loading, counts as unticked.
    const auto checked = [Form](const QString &Name) {
        const auto *box = Form->findChild<QCheckBox *>(Name);
        return box && box->isChecked();
    };
    boxes.All.Checked = checked(boxes.All.Name);
    for (IdListBox &box : boxes.Candidates)
        box.Checked = checked(box.Name);
    return ReadIdList(Kind, boxes, AllMarker, NoneMarker);
}

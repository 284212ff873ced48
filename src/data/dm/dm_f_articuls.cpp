// Profile articles that fit the construction being loaded, the accessories of
// the current construction, the result sets of a calculation and the
// pictures of the module's data sets.

#include "data/dm/dm_f.h"

#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/short_picture.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>

namespace {

// A comma list holds a value when ","+list+"," holds ","+value+",".
bool Holds(const QString &List, const QString &Value)
{
    // Wrapping both sides in commas makes the match cover whole entries: "1,12" becomes ",1,12,",
    // which contains ",12," but not ",2,". Blanks count as characters, so "1, 2" does not hold 2
    // unless the blanks were removed first, as Parts does.
    const QString list = QLatin1Char(',') + List + QLatin1Char(',');
    return list.contains(QString(QLatin1Char(',') + Value + QLatin1Char(',')));
}

// Empty, "a" (any) or holding the value.
bool AdmitsAny(const QString &List, int Value)
{
    // "a" works as a wildcard only when it is the whole list; inside a longer list it is an
    // ordinary entry.
    return List.isEmpty() || List == QLatin1String("a") || Holds(List, QString::number(Value));
}

// The parts of a text split at "-", blanks removed; the last part keeps the rest.
QStringList Parts(const QString &Text, int Count)
{
    // With a count of 3, "1-2-3-4" gives "1", "2" and "3-4", while "5" gives "5" and two empty
    // parts. The result has exactly Count entries, so callers may index it without checking its
    // size.
    QStringList parts = Text.split(QLatin1Char('-'));
    while (parts.size() > Count)
        parts[Count - 1] += QLatin1Char('-') + parts.takeAt(Count);
    while (parts.size() < Count)
        parts << QString();
    for (QString &part : parts)
        part.remove(QLatin1Char(' '));
    return parts;
}

// A selector that is not installed yields -1. A list of ordinary positions from 0 up does not hold
// that, so a filled condition then rejects the article while an empty one still passes.
int Position(const std::function<int()> &Selector)
{
    return Selector ? Selector() : -1;
}

// Pairs an element type code with its caption, in braces, as handed to TranslateText. GetTipName
// searches the table from the top, so codes may have gaps and need no order, but a code entered
// twice would show only its first caption.
struct TipCaption {
    int Code;
    const char *Caption;
};
constexpr TipCaption TipCaptions[] = {
    {0, "{рама}"},
    {1, "{импост в раме}"},
    {3, "{штапик в створке}"},
    {4, "{штапик в раме}"},
    {5, "{штульп}"},
    {6, "{импост в створке}"},
    {7, "{порог}"},
    {8, "{штапик сендвича в раме}"},
    {11, "{штапик сенвдича в створке}"},
    {12, "{штапик остекления}"},
    {13, "{штапик сендвича}"},
    {14, "{импост}"},
    {15, "{штапик сендвича 32мм}"},
    {16, "{штапик сендвича 40мм}"},
    {20, "{рама верх}"},
    {50, "{штульп вместо створки}"},
    {202, "{створка}"},
    {203, "{створка в створке}"},
    {210, "{створка верх}"},
    {211, "{створка низ}"},
};

// The price-group setting named by a negative DEMONT code; 0 for "always 0".
constexpr int PriceGroupSettings[] = {1001, 1003, 0, 1002, 1004, 1005, 1006, 1007, 1008, 1009};

} // namespace

// Connects the data sets to their handlers. Changes to curkompl and curarticuls end in CalcChange,
// so posting or deleting there drops the calculated state, whereas kompl refuses deletion
// altogether.
void TDM::InstallCatalogueHandlers()
{
    articuls->SetOnFilterRecord([this](DataSet &DS) { return articulsFilterRecord(DS); });
    kompl->Events().BeforePost = [this](DataSet &DS) { komplBeforePost(DS); };
    kompl->Events().BeforeDelete = [this](DataSet &DS) { komplBeforeDelete(DS); };
    kompl->Events().OnCalcFields = [this](DataSet &DS) { komplCalcFields(DS); };
    curkompl->Events().BeforePost = [this](DataSet &DS) { curkomplBeforePost(DS); };
    curkompl->Events().BeforeDelete = [this](DataSet &) { CalcChange(); };
    curkompl->Events().OnCalcFields = [this](DataSet &DS) { curkomplCalcFields(DS); };
    curarticuls->Events().BeforePost = [this](DataSet &) { CalcChange(); };
    curarticuls->Events().BeforeDelete = [this](DataSet &) { CalcChange(); };
    // The copies are separate data sets, so refreshing the main table does not reach them;
    // reopening makes them read the data again.
    t_pricl->Events().AfterRefresh = [this](DataSet &) { ReopenDS(*t_pricl_copy); };
    t_rassh->Events().AfterRefresh = [this](DataSet &) { ReopenDS(*t_rassh_copy); };
    // The buffers share the numbering handler with the result sets, so rows inserted into any of
    // the four get their NO in the same way.
    for (DataSet *results : {constructions_calculation, constructions_calculationU, calculation_buffer,
                             calculationU_buffer})
        results->Events().BeforePost = [this](DataSet &DS) { constructions_calculationBeforePost(DS); };
    // The two constructions_calculation sets are in this list and in the one above. That works
    // because the first loop fills BeforePost and this one fills only the three After events, so
    // neither replaces the other's handler.
    for (DataSet *written : {panes, spanels, nopanes, panesU, spanelsU, noPanesU, constructions_calculation,
                             constructions_calculationU, constructions_panes, constructions_spanels,
                             constructions_nopanes}) {
        DataSetEvents &events = written->Events();
        events.AfterOpen = events.AfterPost = events.AfterDelete = [this](DataSet &DS) { OptDsEdit(DS); };
    }
}

// Decides whether an article is offered while a model is being loaded; at other times every record
// passes. Older conditions are packed into PARENT1 and PARENT2 as comma lists separated by "-" and
// compared with list positions, while newer ones sit in ID columns. Where an ID column is filled,
// it replaces the matching packed part.
bool TDM::articulsFilterRecord(DataSet &DataSet)
{
    if (!Hooks().ModelLoadActive || !Hooks().ModelLoadActive())
        return true;
    const auto text = [&DataSet](const char *name) { return DataSet.FieldByName(QLatin1String(name))->AsString(); };
    const QStringList first = Parts(text("PARENT1"), 3);
    const QStringList second = Parts(text("PARENT2"), 4);
    const QString constrTypes = text("CONSTRTYPES_ID");
    const QString colors = text("Colors_ID");
    const QString gaskets = text("UTypes_ID");
    const QString article = text("ARTICUL");
    // Raised from inside the filter, so it breaks off the operation that is filtering instead of
    // merely hiding the article.
    if (ConstrTypeRejected && constrTypes.isEmpty())
        throw EDatabaseError(QStringLiteral("{Основной профиль содержит устаревшие фильтры по типам конструкции}: %s"),
                             {article});
    // Unlike AdmitsAny, this gives "a" no special meaning, since the packed lists hold positions
    // only.
    const auto matches = [](const QString &List, int Value) {
        return List.isEmpty() || Holds(List, QString::number(Value));
    };
    const int constrTypePosition = Position(Hooks().ConstrTypesIndex);
    const int glassPosition = Position(Hooks().GlassUnitIndex);
    const QString glassName = Hooks().GlassUnitText ? Hooks().GlassUnitText() : QString();
    // The selected glazing is known here only by its text, so its ID and width are looked up by
    // name. If the name is not found, articles that demand a certain ID or width are rejected and
    // those with empty parts still pass.
    const QVariant glassID = panetypes->Lookup(QStringLiteral("NAME"), glassName, QStringLiteral("ID"));
    // The width column is optional; without it glassWidth stays empty and any width condition
    // fails.
    const Field *widthField = panetypes->FindField(QStringLiteral("W"));
    const QString glassWidth =
        widthField ? panetypes->Lookup(QStringLiteral("NAME"), glassName, QStringLiteral("W")).toString() : QString();

    // For PARENT1 "0,2-1-" with construction type position 2 and lamination position 1, all three
    // parts pass; at type position 1 the first part fails. If CONSTRTYPES_ID is filled, that first
    // part is skipped and the ID test further down decides. The third part must be empty or
    // contain 0.
    bool accepted = (first[0].isEmpty() || !constrTypes.isEmpty() || matches(first[0], constrTypePosition)) &&
                    (first[1].isEmpty() || !colors.isEmpty() || matches(first[1], Position(Hooks().LaminationIndex))) &&
                    matches(first[2], 0) && matches(second[0], glassPosition) &&
                    (second[1].isEmpty() || (glassID.isValid() && Holds(second[1], glassID.toString()))) &&
                    (second[2].isEmpty() || (!glassWidth.isEmpty() && Holds(second[2], glassWidth))) &&
                    (second[3].isEmpty() || !gaskets.isEmpty() || matches(second[3], Position(Hooks().GasketIndex)));
    const bool several = Hooks().SeveralConstrTypes && Hooks().SeveralConstrTypes();
    // When several construction types are in play there is no single current ID to compare with,
    // so the ID list is not applied.
    if (!several)
        accepted = accepted && AdmitsAny(constrTypes, CurrentConstrTypeID());
    // PARENTID has no "empty means any" rule: the current profile system must be listed. An
    // article whose PARENTID is "-" therefore fails here as well as being reported below.
    accepted = accepted && AdmitsAny(gaskets, CurrentUTypeID()) && AdmitsAny(colors, CurrentColorID()) &&
               Holds(text("PARENTID"), QString::number(CurrentProfSysID()));
    if (text("PARENTID") == QLatin1String("-"))
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral(
                                        "{В таблице артикулов позиция \"%s\" не совместимая по параметрам с новой программой}!")),
                                    {article}),
                   TMsgDlgType::mtError, mbOK);
    const int tip = DataSet.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger();
    // The range test comes first so that the hook is only asked about codes from 0 to 255. Without
    // a hook no article is admitted during a model load.
    const bool admitted = tip >= 0 && tip <= 255 && Hooks().ElementTypeAdmitted && Hooks().ElementTypeAdmitted(tip);
    return accepted && admitted && DataSet.FieldByName(QStringLiteral("PAR6"))->AsInteger() != 1;
}

QString TDM::GetTipName(int Tip)
{
    for (const TipCaption &caption : TipCaptions)
        if (caption.Code == Tip)
            return TranslateText(QString::fromUtf8(caption.Caption));
    return QString();
}

// Reverses GetTipName by trying codes upwards, so the lowest code wins where captions are equal.
// Name must be the translated caption, because that is what GetTipName returns. The limit of 1000
// has to stay above the highest code in the table, now 211.
int TDM::GetTipByName(const QString &Name)
{
    for (int code = 0; code <= 1000; ++code)
        if (GetTipName(code) == Name)
            return code;
    return -1;
}

void TDM::komplBeforePost(DataSet &DataSet)
{
    DataSet.FieldByName(QStringLiteral("MONT"))->SetAsInteger(0);
}

void TDM::komplBeforeDelete(DataSet &)
{
    // The catalogue's accessories are deleted in the catalogue only.
    throw EAbort(QString());
}

// Turns a negative DEMONT into a price group name: -1 reads setting 1001, and -3 hits the 0 entry
// and gives the fixed text. Values from 0 up or below -10 leave the name untouched. The bound of
// 10 equals the length of PriceGroupSettings and must change with it.
void TDM::komplCalcFields(DataSet &DataSet)
{
    Field *name = DataSet.FindField(QStringLiteral("RGroupName"));
    const int code = -DataSet.FieldByName(QStringLiteral("DEMONT"))->AsInteger();
    if (!name || code < 1 || code > 10)
        return;
    const int setting = PriceGroupSettings[code - 1];
    name->SetAsString(setting == 0 ? QStringLiteral("всегда 0") : Values().Text(setting));
}

void TDM::curkomplBeforePost(DataSet &DataSet)
{
    for (const char *name : {"PAR1", "PAR2", "PAR3"}) {
        Field *parameter = DataSet.FieldByName(QLatin1String(name));
        // A zero parameter is stored as null, so "not given" has one form. This runs before PAR1
        // is computed below, so a computed zero is kept.
        if (!parameter->IsNull() && parameter->AsFloat() == 0)
            parameter->Clear();
    }
    const int kind = DataSet.FieldByName(QStringLiteral("AlType"))->AsInteger();
    // For TIP 1 with AlType above 1 the quantity follows PAR1. Type 2 first computes it: an
    // AlTypeValue of 50 and a model value of 1200 give 1250. Higher types copy PAR1 as entered.
    if (DataSet.FieldByName(QStringLiteral("TIP"))->AsInteger() == 1 && kind > 1) {
        Field *first = DataSet.FieldByName(QStringLiteral("PAR1"));
        if (kind == 2)
            first->SetAsFloat(DataSet.FieldByName(QStringLiteral("AlTypeValue"))->AsFloat() +
                              (Hooks().LastModelXG ? Hooks().LastModelXG() : 0.0));
        DataSet.FieldByName(QStringLiteral("UQTY"))->SetAsString(first->AsString());
    }
    CalcChange();
}

// Common exit for edits that make the calculated results out of date; without the hook it does
// nothing.
void TDM::CalcChange()
{
    if (Hooks().ClearCalculatedState)
        Hooks().ClearCalculatedState();
}

void TDM::curkomplCalcFields(DataSet &DataSet)
{
    // The row number is written only where NO is a calculated field; a stored NO keeps its value.
    if (Field *number = DataSet.FindField(QStringLiteral("NO")); number && number->Kind() == FieldKind::Calculated)
        number->SetAsInteger(DataSet.RecNo());
    Field *description = DataSet.FindField(QStringLiteral("CurDsc"));
    if (!description)
        return;
    const auto text = [&DataSet](const char *name) { return DataSet.FieldByName(QLatin1String(name))->AsString(); };
    // Builds the description in the order UQTY*UPRMSQTY // UDSC // UPRMS.
    QString value = AddStrValue(text("UQTY"), text("UPRMSQTY"), QStringLiteral("*"));
    value = AddStrValue(value, text("UDSC"), QStringLiteral(" // "));
    description->SetAsString(AddStrValue(value, text("UPRMS"), QStringLiteral(" // ")));
}

// Narrows the article list to the element type of the current article, so the choice offered
// follows the row selected.
void TDM::ds_curarticulsDataChange()
{
    if (!curarticuls->Active() || curarticuls->IsEmpty())
        return;
    const int tip = curarticuls->FieldByName(QStringLiteral("PARENTTIP"))->AsInteger();
    {
        // The block ends before the caption hook is called, so the controls are live again by
        // then, and the guard also restores them if setting the filter throws.
        articuls->DisableControls();
        const auto enable = qScopeGuard([this] { articuls->EnableControls(); });
        articuls->SetFilter(QStringLiteral("PARENTTIP = ") + QString::number(tip));
        articuls->SetFiltered(true);
    }
    if (Hooks().ModelLoadActive && Hooks().ModelLoadActive() && Hooks().ShowArticleCaption)
        Hooks().ShowArticleCaption(GetTipName(tip));
}

// Self is the handler put back at the end, whatever was installed before, so each caller passes
// itself. While it is out, posts made by Operation cannot start the dialog again. Target must
// outlive the call.
void TDM::RunAccessoryDialog(DataSet &Target, void (TDM::*Self)(DataSet &), const std::function<void()> &Operation)
{
    // Out while the dialog posts, back afterwards (also after a failure).
    Target.Events().AfterPost = nullptr;
    const auto restore = qScopeGuard([this, &Target, Self] {
        Target.Events().AfterPost = [this, Self](DataSet &DS) { (this->*Self)(DS); };
    });
    if (Operation)
        Operation();
}

void TDM::CurkomplDoChangeKompl(DataSet &DataSet)
{
    RunAccessoryDialog(DataSet, &TDM::CurkomplDoChangeKompl, Hooks().AccessoryChangeKompl);
}

void TDM::CurkomplDoLastKompl(DataSet &DataSet)
{
    RunAccessoryDialog(DataSet, &TDM::CurkomplDoLastKompl, Hooks().AccessoryLastKompl);
}

void TDM::constructions_calculationBeforePost(DataSet &DataSet)
{
    // Only new rows are numbered: with a RecordCount of 4 the row gets 5. Edited rows keep their
    // NO.
    if (DataSet.State() == DataSetState::Insert)
        DataSet.FieldByName(QStringLiteral("NO"))->SetAsInteger(DataSet.RecordCount() + 1);
}

// Marks the data set through its tag, after opening as well as after posting and deleting.
void TDM::OptDsEdit(DataSet &DataSet)
{
    DataSet.SetTag(-1);
}

// Rewrites a stored picture as BMP only if that is strictly smaller. An empty blob, an unreadable
// picture or a failed save leaves the field as it was.
void TDM::RepackIMG(Field &Blob)
{
    const QByteArray stored = Blob.AsBytes();
    if (stored.isEmpty())
        return;
    QImage picture;
    if (!LoadWholePicture(picture, StoredPictureBytes(stored)))
        return;
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (picture.save(&buffer, "BMP") && bitmap.size() < stored.size())
        Blob.SetValue(bitmap);
}

QByteArray TDM::ExpandBlob(const Field &Blob)
{
    const QByteArray stored = Blob.AsBytes();
    try {
        // Data that will not decompress is returned as stored, so plain and compressed blobs can
        // share a column. The caller cannot tell which case it got.
        return DecompressBytes(stored, MaxArticleBlob);
    } catch (const Exception &) {
        return stored;
    }
}

// Empties the listed fields in each record with the given CID. FieldNames is separated by
// semicolons, and blanks around a name are allowed. The cursor is left at the end, not at its
// former record.
void TDM::ClearImgByCID(DataSet &DataSet, int CID, const QString &FieldNames)
{
    const QStringList names = FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    DataSet.DisableControls();
    const auto enable = qScopeGuard([&DataSet] { DataSet.EnableControls(); });
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        if (DataSet.FieldByName(QStringLiteral("CID"))->AsInteger() != CID)
            continue;
        DataSet.Edit();
        for (const QString &name : names)
            DataSet.FieldByName(name.trimmed())->Clear();
        DataSet.Post();
    }
    // Merges the whole change log, so the cleared fields do not stay behind as pending changes;
    // other edits waiting in this data set are merged too.
    DataSet.MergeChangeLog();
}

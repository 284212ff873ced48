/*
 * Holds the working data of one product calculation and empties it in portions. Reset prepares the
 * lists, counts and cell texts before a calculation, and ResetAt empties further parts at named
 * points along the way. Tables such as the sashes and panes are emptied by zeroing their count
 * alone, so records past the count are stale. The environment, panel, designer and model are plain
 * pointers the state does not own, and their accessors throw while one is null.
 */
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"

#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

namespace {

// Run by the constructor and again after each clearing of CalcXML, so that the document starts
// under the same root name both times.
void NameCalcXML(TECXMLParser &CalcXML)
{
    CalcXML.Root()->SetName(QStringLiteral("CurrInfo"));
}

} // namespace

CalcState::CalcState()
{
    NameCalcXML(CalcXML);
}

CalcState::~CalcState() = default;

CalcEnvironment &CalcState::Environment() const
{
    if (!FEnvironment)
        throw EDatabaseError(QStringLiteral("{Расчет не связан с наборами данных}"));
    return *FEnvironment;
}

CalcPanel &CalcState::Panel() const
{
    if (!FPanel)
        throw EDatabaseError(QStringLiteral("{Расчет не связан с панелью расчета}"));
    return *FPanel;
}

ModelDesigner &CalcState::Designer() const
{
    if (!FDesigner)
        throw EDatabaseError(QStringLiteral("{Расчет не связан с окном конструктора}"));
    return *FDesigner;
}

TZkImage &CalcState::Product() const
{
    if (!ProductImage)
        throw EDatabaseError(QStringLiteral("{Нет модели изделия}"));
    return *ProductImage;
}

void CalcState::AddCalcMessage(const QString &Text)
{
    CalcMessageList.Root()->New()->NamedItem(QStringLiteral("NAME"))->SetText(Text);
}

// With Letter "R", n 3 and Copy 2, the item R/3/Q becomes 2; a second call for the same piece
// overwrites the number.
void CalcState::SetCountItem(const QString &Letter, int n, int Copy)
{
    CellCounts.Root()
        ->NamedItem(Letter)
        ->NamedItem(QString::number(n))
        ->NamedItem(QStringLiteral("Q"))
        ->SetAsInteger(Copy);
}

// The counter is raised before conversion, so the first name after an Elements reset uses 1, and
// 36 gives the digits 10. Names repeat after that reset unless the prefix changes.
QString CalcState::NextElementName()
{
    QString counter;
    IntToBase36(1, counter, ++ElementCounter);
    return ElementNamePrefix + counter;
}

SashSideRecord &CalcState::AppendSashSide(const QString &Element, int NOS)
{
    // Indexing comes before any change, so a full table throws with the count and the lookup set
    // untouched. The first entry lands at index 1.
    SashSideRecord &entry = SashSideList[SashSideCount + 1];
    // The Elements reset zeroes only the count, so this slot may still hold distances and points
    // of an earlier side.
    entry = SashSideRecord();
    entry.Element = Element;
    entry.NOS = NOS;
    ++SashSideCount;
    FSashSides.insert({Element, NOS});
    return entry;
}

void CalcState::Reset()
{
    CellCounts.Clear();
    for (MaterialList *list : {&ProductList, &GlassList, &SashList, &AdditionsList, &KomPredList, &InstallationList,
                               &CalcSpisok, &LineModelListA, &LineModelListB, &LineModelListC})
        list->Reset();
    PaneCount = 0;
    OpeningResizeCount = 0;
    ConstrCount = 0;
    SashCount = 0;
    ConstrRNPK = 0;
    // A net item never takes its size from an earlier calculation.
    ItemNetHeight = 0;
    ItemNetWidth = 0;
    ProductHasTSash = false;
    CalcMessageList.Clear();
    UsedBeadsDoc.Clear();
    CalcCacheXML.Clear();
    RCells.Fill(QString());
    SCells.Fill(QString());
}

void CalcState::ResetAt(CalcResetPoint Point)
{
    switch (Point) {
    case CalcResetPoint::FrameCellZero:
        RCells[0].clear();
        break;
    case CalcResetPoint::Messages:
        CalcMessageList.Clear();
        ManDataDoc.Clear();
        break;
    case CalcResetPoint::CalculationDocument:
        CalcXML.Clear();
        NameCalcXML(CalcXML);
        MinCrossingDistance = 1000;
        break;
    case CalcResetPoint::GlobalVariables:
        GlobalVarNames.clear();
        GlobalVarValues.clear();
        break;
    case CalcResetPoint::UsedArticles:
        UsedArticlesDoc.Clear();
        break;
    case CalcResetPoint::Panes:
        PaneCount = 0;
        OpeningResizeCount = 0;
        DrawInOpeningXML.Clear();
        PaneContours.Clear();
        LineModel.SetCConturS(0);
        break;
    // FSashSides is emptied together with SashSideCount; otherwise HasSashSide would still report
    // sides that are no longer counted.
    case CalcResetPoint::Elements:
        OperationsXML.Clear();
        OperationElements.clear();
        MachiningElementMarks.clear();
        MachiningList.Reset();
        ProductProfiles.Clear();
        KomPredProfiles.Clear();
        ProfilePieces.clear();
        ProfilePieceCount = 0;
        SashSideCount = 0;
        FSashSides.clear();
        ElementCounter = 0;
        break;
    case CalcResetPoint::PaneTexts:
        PaneCaptions.Fill(QString());
        PaneOverrideSuffixes.Fill(QString());
        break;
    case CalcResetPoint::PaneSizeConstructions:
        PaneSizeConstrList.Reset();
        break;
    case CalcResetPoint::ProfileRows:
        ProfileRowsDoc.Clear();
        break;
    case CalcResetPoint::Sashes:
        SashCount = 0;
        SashList.Reset();
        break;
    // Unlike the Panes point, this keeps PaneCount, the resize requests and the pane contours.
    case CalcResetPoint::DrawingPanes:
        LineModel.SetCConturS(0);
        break;
    case CalcResetPoint::ProductRows:
        ProductList.Reset();
        break;
    case CalcResetPoint::WindowUnits:
        WindowUnitList.Reset();
        break;
    case CalcResetPoint::ManData:
        ManDataDoc.Clear();
        break;
    case CalcResetPoint::GlazingBarLines:
        LineModel.SetLinedCount(0);
        break;
    case CalcResetPoint::ProfileStage:
        ImpostScratchDoc.Clear();
        break;
    case CalcResetPoint::StageNames:
        StageNamesDoc.Clear();
        break;
    case CalcResetPoint::Additions:
        AdditionsList.Reset();
        break;
    case CalcResetPoint::Registry:
        CalcElements.ClearTexts();
        ElementProps.Clear();
        break;
    }
}

// The state is built on the first call, and later calls return the same object, so changes made
// through one reference are seen by every caller.
CalcState &Calc()
{
    static CalcState state;
    return state;
}

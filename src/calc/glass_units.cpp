/*
 * Works out the glazing-bar figures of a pane and raises the prices of glass units that are small,
 * big or not rectangular. CalcPaneSprossDivision reads the model's bar lines and writes its
 * results into the pane's entry of CalcPanes. ApplyPaneSizeRules reads that entry's size and
 * multiplies the prices in GlassList in place. It must therefore run once per unit, after the
 * unit's rows are added and before those of the next one, or the factors would apply twice or to
 * foreign rows.
 */
#include "calc/glass_units.h"

#include "calc/calc_environment.h"
#include "calc/calc_state.h"
#include "calc/glazing_bar_split.h"
#include "calc/group_margins.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// A line without a configuration record is a bar without a name.
QString ConfigName(TXMLItem *Config)
{
    return Config ? Config->NamedItem(QStringLiteral("Name"))->Text() : QString();
}

// The bar type by its name in the catalogue of glazing bars.
void FindBarType(TPaneSize &Pane, TXMLItem *Config)
{
    Pane.SprossName = ConfigName(Config);
    Pane.S_ORID = Config ? Config->NamedItem(QStringLiteral("OR_ID"))->AsInteger() : 0;
    // When the catalogue knows the name, its OR_ID replaces the one from the configuration. The
    // field is read from the current record of t_inners, so this must directly follow the
    // successful search.
    if (FindGlazingBarType(Pane, Pane.SprossName))
        Pane.S_ORID = Calc().Environment().t_inners().FieldByName(QStringLiteral("OR_ID"))->AsInteger();
}

} // namespace

void CalcPaneSprossDivision(int n, const TXMLItem *Pane)
{
    CalcState &state = Calc();
    TPaneSize &pane = state.CalcPanes[n];
    const ConturPoints contour = ReadContur(Pane);
    double xl = 0, yl = 0, xr = 0, yr = 0;
    GetConturBounds(contour, xl, yl, xr, yr, false);
    // Everything is reset first, so a pane without bars ends with one field and zeros. For one bar
    // with two free ends and a second bar ending on it, CS becomes 3, TC 3 and XC 1.
    pane.SLength = 0;
    pane.TC = 0;
    pane.XC = 0;
    pane.ShprossR = false;
    pane.SprossName.clear();
    pane.CS = 1;
    pane.SN = 0;
    pane.SID = 0;

    // Ends that meet another bar, merged by their coordinates.
    std::set<std::pair<double, double>> junctions;
    const TXMLItem *lines = state.Product().LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    for (int i = 0; i < lines->SubItemCount(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        const SegmentEnds ends = ReadSegmentEnds(line);
        pane.ShprossR = pane.ShprossR || ends.R > 0;
        double mx = 0, my = 0;
        // The middle of the bar, on the arc for an arched one, decides which pane it belongs to,
        // since its ends may lie right on the contour.
        GetArcMidPoint(ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R, mx, my);
        if (!PointInContur(contour, mx, my))
            continue;
        const double pw = Num(line, QStringLiteral("PW"));
        const double ph = Num(line, QStringLiteral("PH"));
        // PW and PH are compared with the pane's present extent; zero in either skips the check. A
        // difference of up to 5 is tolerated: 600 against 604 passes, 600 against 606 gives the
        // warning, and the calculation goes on.
        if (pw != 0 && ph != 0 && (std::abs(pw - (xr - xl)) > 5 || std::abs(ph - (yr - yl)) > 5))
            state.AddCalcMessage(TranslateText(QStringLiteral(
                "{Внимание}! {Изменился размер стеклопакета после разбивки шпроссами}! {Разбивку необходимо проверить}!")));
        TXMLItem *config = state.Product().GetConfigRecord(line);
        // FindBarType sets SprossName, so the first bar passes the comparison below and later ones
        // are measured against it.
        if (pane.SprossName.isEmpty())
            FindBarType(pane, config);
        if (pane.SprossName != ConfigName(config))
            RaiseCalcError(TranslateText(QStringLiteral("{Стеклопакет разбит различными шпроссами}! {Расчет невозможен}!")));
        // Each length is rounded before it is added: three bars of 333.4 give 999, not 1000.
        pane.SLength += int(std::lrint(SegmentLength(ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R)));
        ++pane.CS;
        if (Num(line, mn::T1) != 0)
            junctions.insert({ends.X1, ends.Y1});
        else
            ++pane.TC;
        if (Num(line, mn::T2) != 0)
            junctions.insert({ends.X2, ends.Y2});
        else
            ++pane.TC;
    }
    // Bars meeting at one point count once, but only if their coordinates are exactly equal.
    pane.XC = int(junctions.size());
}

namespace {

// Changes the rows in place, so successive calls multiply. Without rows after FirstRow nothing
// happens.
void RaiseRowPrices(int FirstRow, double Factor)
{
    MaterialList &list = Calc().GlassList;
    for (int i = FirstRow + 1; i <= list.Last; ++i) {
        list.Rows[size_t(i)].prize *= Factor;
        list.Rows[size_t(i)].inprize *= Factor;
    }
}

} // namespace

double ApplyPaneSizeRules(int n, int FirstRow, int Vertices)
{
    CalcState &state = Calc();
    const CalcSettings &settings = state.Environment().Settings();
    const TPaneSize &pane = state.CalcPanes[n];
    const double area = pane.w * pane.h / 1000000;
    const double smallArea = settings.Float(29);
    const double bigArea = settings.Float(34);
    double K = 1;
    // Rectangles get size factors only, each applied to the rows as soon as its condition holds.
    // With setting 59 at 1.2, a pane small by area and by sides has its prices raised by 1.44.
    if (state.PaneIsRectangle[n]) {
        const double smin = std::min(pane.w, pane.h);
        const double smax = std::max(pane.w, pane.h);
        const auto [i1, i2] = settings.Integers(42);
        const auto [j1, j2] = settings.Integers(43);
        // Factors below 1 never lower a price; several that hold multiply.
        const auto apply = [&](double Factor) {
            Factor = std::max(Factor, 1.0);
            K *= Factor;
            RaiseRowPrices(FirstRow, Factor);
        };
        if (area < smallArea)
            apply(settings.Float(59));
        // Both pairs are ordered, so neither the pane's orientation nor the order in the setting
        // matters. With limits 300 and 500, a pane of 250 by 450 qualifies and one of 250 by 500
        // does not.
        if (std::min(i1, i2) > smin && std::max(i1, i2) > smax)
            apply(settings.Float(59));
        if (area > bigArea)
            apply(settings.Float(60));
        if (smin > std::min(j1, j2) && smax > std::max(j1, j2))
            apply(settings.Float(60));
        return K;
    }
    TXMLItem *config = state.Environment().GlobalConfigDoc().Root();
    const auto configFloat = [&](const char *Name) { return config->NamedItem(QString::fromLatin1(Name))->AsFloat(); };
    // Other vertex counts, and configured factors below 1, fall back to setting 49. An arched pane
    // then gets at least KArcPane.
    double k = Vertices == 3 ? configFloat("K3Ugols") : Vertices == 4 ? configFloat("K4Ugols") : 0;
    if (k < 1)
        k = settings.Float(49);
    if (pane.Arka)
        k = std::max(k, configFloat("KArcPane"));
    // Here a size factor is assigned, not multiplied, and may be below 1.
    if (settings.Flag(10012)) {
        if (area < smallArea)
            K = settings.Float(59);
        if (area > bigArea)
            K = settings.Float(60);
    }
    // The shape and size factors are applied in one go and only as a raise: 1.5 and 0.8 give 1.2,
    // and 0.8 is returned.
    if (k * K > 1)
        RaiseRowPrices(FirstRow, k * K);
    return K;
}

#pragma once

#include "foundation/xml/ecxml_parser.h"
#include "offers/model_params.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class OfferCommandHost;
class TDM;

// The selector texts of one parameter panel that an order may require to be
// the same for all of its positions.
struct PanelSelectors {
    QString ProfSys;
    QString FurnSys;
    QString ConstrType;
    QString Lamination;
    QString Seal;
};

// The calculation panels of the bulk change, one per distinct parameter set,
// and the dialog they are edited in.
class ParamPanels {
public:
    virtual ~ParamPanels() = default;
    // The session's current panel, which the loader has just calculated a
    // position into, is kept as the next panel and a fresh one takes its
    // place; the first kept panel also edits the discounts and options.
    virtual void KeepPanel(bool First) = 0;
    // The first panel's box of order option ID shows "mixed".
    virtual void MarkMixedOption(const QString &ID) = 0;
    virtual int Count() const = 0;
    virtual PanelSelectors Selectors(int Index) const = 0;
    // Shows the panels to the user; true on OK.
    virtual bool Edit() = 0;
    // Makes panel Index the session's current panel with the first panel's
    // discounts, mounting values and boxes, and writes its model.
    virtual void WriteModel(int Index, TECXMLParser &Model) = 0;
    // The first panel's order options the user left not mixed: ID → checked.
    virtual QMap<QString, bool> ChosenOptions() const = 0;
};

// "{Изменить скидки, опции, параметры заказа}": the positions of the selected
// orders are gathered by parameter set, each set is edited in a panel of
// its own (the discounts, mounting values and options once for all), and
// the orders are recalculated with the loader replacing each position's
// set by its edited one.
class OfferParamsChange {
public:
    // OfferOptionIDs: the IDs of the order options, in list order.
    OfferParamsChange(TDM &DM, OfferCommandHost &Host, QStringList OfferOptionIDs);

    // The recalculation of the selected orders (OfferRecalc's, both
    // switches off) once the sets are edited.
    std::function<void(const QString &CMAKE)> RecalcSelOffers;

    void ChOfferParamsA(ParamPanels &Panels);

    const DistinctModelsDoc &DistinctModels() const { return FDistinct; }
    TXMLItem *EditedModels() { return FEdited.Root(); }

private:
    void CollectSets(ParamPanels &Panels);
    void CheckUniform(const ParamPanels &Panels) const;
    void WriteEditedModels(ParamPanels &Panels);
    void LocateRemembered(int OrderID, int PositionID);

    TDM &FDM;
    OfferCommandHost &FHost;
    QStringList FOfferOptionIDs;
    ModelParams FParams;
    DistinctModelsDoc FDistinct;
    TECXMLParser FEdited;
};

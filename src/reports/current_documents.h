#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QString>

#include <functional>

class DataSet;

// The stored documents of the position the main data module stands on, as
// templates and scripts read them: its commercial offer (CurrOffer), its
// calculation information (CurrInfo, root "CurrInfo") and its construction
// model (CurrModel, root "BrelmoxModelFile"); and the older loaders that
// fill the flat report data sets from the current calculation.
//
// A blob that does not read raises the blob reader's error and leaves the
// document as it was.
class CurrentDocuments {
public:
    CurrentDocuments();

    TECXMLParser CurrOffer;
    // The calculation's own document: a recalculation writes it, a quick
    // restore reads its sections back from it.
    TECXMLParser &CurrInfo;
    TECXMLParser CurrModel;

    // The warning shown once for each offer item without quantity and
    // description; unset, the message box.
    std::function<void(const QString &Text)> ShowWarning;
    // The calculation panel's offer action; unset, the pricing panel's KomPred.
    std::function<void()> KomPred;
    void RunKomPred();

    // The position's stored values are checked first, then its OFFER is
    // loaded and checked against the order: the offcut checksum and the
    // client's region only warn (in WARNINGS), an ID that belongs to another
    // order or position raises. Prices are zeroed for a user who may not
    // see them.
    void LoadCurrOfferToXML();
    // INFO, with the position's POS written in.
    void LoadCurrInfoToXML();
    // MODEL, with POS written in; the profile system, fittings and seal data
    // sets are moved onto the model's. A null MODEL raises.
    void LoadCurrModelToXML();

    // The calculation's two current material lists appended to Set.
    static void LoadCurrSpisokInCU(DataSet &Set);
    // The offer composed again and constructions_calculationU refilled.
    void GetCurrOffer();
    // A global formula variable of the position: from the calculation when
    // it holds this position ("NOT FOUND" for a name it does not have),
    // otherwise from the stored Params of INFO.
    QString GetGlobalParamValue(const QString &Name);

    // DPanes and DStvorki from the calculation's panes and CurrInfo's sashes.
    void LoadPSInDataSets();
    // DKOMPL from the additions of the position.
    static void LoadKomplInDataSets();
    // DDATA: the lines of both material lists of material group type I (and
    // subtype J when J > 0), merged.
    static void LoadMatInDataSets(int I, int J = 0);

private:
    // The INFO of the position read afresh into CurrInfo.
    void ReadInfo();
};

// The prices of an offer document zeroed for a user who may not see them:
// the position's totals and each line's prices and discount.
void ZeroOfferPrices(TXMLItem *Root);

// The manual data text (Base64 of the scrambled, compressed document) into
// Document; a text that does not decode raises and leaves Document as it was.
void DecodeManDataToXML(TECXMLParser &Document, const QString &Text);

// The documents of the session's report host.
CurrentDocuments &CurrentPositionDocuments();

#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Field;

// One generated editor of an accessory's user parameter, as the form shows
// it: a text field (ZType 1 whole number, 3 decimal number, 4 text) or a
// drop-down list (ZType 2) with the values of its entries beside it.
struct KuParamEditor {
    QString Name;
    QString Caption; // the translated DSC, else the name
    int ZType = 0;
    bool Visible = false; // a parameter without DSC is kept but not shown
    QString Text;         // the text field
    QStringList Captions; // the list's entries
    QList<double> Values;
    int Selected = -1;
};

// The user parameters (KU parameters) of the accessory being installed: the
// definitions of the catalogue record (ParamDefsDoc), the working values
// (ParamValuesDoc) and one editor per parameter of type 1 to 4. List
// entries may carry a condition over the values of earlier parameters,
// written as their names in square brackets.
class KuParams {
public:
    // The catalogue's definitions and the line's stored values; both empty
    // without definitions. A blob that does not read raises naming the
    // accessory; a value that does not convert raises with its message.
    void Load(const Field &Definitions, const Field &Stored, const QString &AccessoryName);

    // Builds the editors from the documents; later runs refresh values and
    // list entries.
    void UpdateKUParams();
    // An editor was changed and left: its values become the working values,
    // and the lists follow them. Ignored while the editors are rebuilt.
    void KUParamChange();
    bool KUParamsUpdating() const { return FUpdating; }
    // Writes the first mi editors into XML. A number editor holding text
    // that is no number raises EConvertError.
    void SaveKuParamsToXML(TECXMLParser &XML, int mi) const;
    // On OK: every editor into the definitions, and the line's parameter
    // text composed from them (UPRMS).
    QString Compose();
    // The definitions (with the chosen values once composed, what the line
    // stores) and the working values.
    TECXMLParser &ParamDefsDoc() { return FDefs; }
    TECXMLParser &ParamValuesDoc() { return FValues; }

    std::vector<KuParamEditor> &Editors() { return FEditors; }
    bool Empty() const { return FEditors.empty(); }
    bool AnyVisible() const;

private:
    void Build(int Index, TXMLItem *Definition, KuParamEditor &Editor);
    void FillList(int Index, TXMLItem *Definition, KuParamEditor &Editor, double Saved);

    TECXMLParser FDefs;
    TECXMLParser FValues;
    std::vector<KuParamEditor> FEditors;
    bool FUpdating = false;
};

// A number typed by the user, "," or "." as the decimal separator; a text
// that is no number raises EConvertError.
double AccessoryNumber(const QString &Text);
// The shortest text of a number ("2", "2.5").
QString AccessoryNumberText(double Value);

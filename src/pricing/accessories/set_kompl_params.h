#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class DataSet;
class TXMLItem;

// The parameters of the older one-addition dialog TSetKomplF over the
// current catalogue record, the grid of three it lays them out in, and the
// accessory line they make. The form only shows the editors.
class SetKomplParams {
public:
    // The editor kinds (ZType); other kinds are not shown.
    enum Kind { WholeNumber = 1, List = 2, Decimal = 3 };

    // One shown parameter: its item of the parameter document.
    struct Parameter {
        TXMLItem *Item = nullptr;
        QString Name;
        Kind Type = WholeNumber;
        QString Values;  // the default, or the list's lines
        int ZResult = 0; // 1: into UDSC after " x ", 2: into UQTY after "*"
    };

    // What the user chose for one parameter.
    struct Choice {
        QString Value;
        int Index = -1; // the list entry
    };

    // The grid: cells of 167 by 56 pixels from (16, 16); the editor 19
    // pixels below its label, both 145 wide.
    static constexpr int CellWidth = 167;
    static constexpr int CellHeight = 56;
    static constexpr int Margin = 16;
    static constexpr int EditorOffset = 19;
    static constexpr int FieldWidth = 145;
    static constexpr int Columns = 3;

    // Reads the parameter document of Catalogue's current record (its
    // KUParams; none when empty).
    explicit SetKomplParams(DataSet &Catalogue);

    const std::vector<Parameter> &Parameters() const { return FParameters; }
    // The label's place of the parameter at that position; the position
    // after the last one is the quantity's.
    static QPoint LabelPlace(int Position);
    static QPoint EditorPlace(int Position) { return LabelPlace(Position) + QPoint(0, EditorOffset); }
    // How much the form and its parameter panel grow.
    int ExtraHeight() const { return (int(FParameters.size()) / Columns + 1) * CellHeight; }
    // The editors' starting values: a whole number (0 when it is none), the
    // list's lines, a decimal as "0.0" (empty when it is none).
    static int WholeNumberValue(const Parameter &P);
    static QStringList ListEntries(const Parameter &P);
    static QString DecimalText(const Parameter &P);

    // Appends the line to Lines: NAME, the chosen values with UDSC and UQTY
    // of their ZResult, COL, the parameter document in KUParams and the
    // catalogue copy; posts it. Choices run parallel to Parameters.
    void PostLine(DataSet &Lines, const std::vector<Choice> &Choices, int Quantity);

private:
    DataSet &FCatalogue;
    TECXMLParser FDoc;
    std::vector<Parameter> FParameters;
};

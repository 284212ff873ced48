#pragma once

#include <QString>
#include <QStringList>

#include <array>

class TXMLItem;
class TZkImage;

// The state and rules of the profile dialog of a contour bar or a line: the
// profile lists by line type, the joints the chosen profile allows, and the
// write-back into the edited item's configuration record. The commands set it
// up, the dialog shows and edits it, and Apply writes it after OK.
class BarProperties {
public:
    // The joint at one end of the bar: Choice 0 keeps the default, otherwise
    // 1 (45/45), 2 (90/90 vertical whole) or 4 (90/90 horizontal whole);
    // Tenon adds 8. Allowed holds the bits of the profile's TT.
    struct Joint {
        int Choice = 0;
        bool Tenon = false;
        int Allowed = 15;
    };
    static constexpr int ConnectorCount = 8;
    // The range of AddSize when it counts accessory lines.
    static constexpr int AccessoryCountMin = 1;
    static constexpr int AccessoryCountMax = 1000;

    explicit BarProperties(TZkImage &Image);

    TZkImage &Image() const { return FImage; }

    // Set up by the command before the dialog shows.
    TXMLItem *FSelectObject = nullptr; // the vertex or line edited, may be none
    TXMLItem *Config = nullptr;        // the configuration root of the lists
    std::array<QString, 3> CName;      // list names of impost, left and right shtulp
    QString FDefLineName;              // profile preselected without an edited item
    QStringList Connectors;            // connector entries, the empty one first
    bool ShowLineType = true;
    bool ShowSize = true;
    bool ShowJoints = true;
    bool ShowConnectors = true;
    bool ShowApplyToContour = false;
    // Accessory lines: AddSize is a count of 1 .. 1000, and the fictitious
    // element, the overall sizes and the fixed overall size are not offered.
    bool AccessoryMode = false;

    // The values the dialog edits.
    int LineType = 0; // 0 impost, 1 shtulp left, 2 shtulp right
    QStringList Names;
    int BarIndex = -1;
    int UCIndex = -1; // the default entry's index, -1 without one
    bool Skip = false;
    bool JointsEnabled = true;
    std::array<Joint, 2> Joints;
    int FixSize = 0;
    int AddSize = 0;
    bool ZeroW = false;
    int FixGabar = 0;
    int SL = 0;
    int SLA = 0;
    std::array<int, ConnectorCount> S{};
    bool ApplyToContour = false;

    // The edited item's configuration record and the chosen list record.
    TXMLItem *ConfigRec() const;
    TXMLItem *MConfigRec() const { return FMConfigRec; }

    // Loads the list of the line type and the edited record's values.
    void Show();
    // Another line type: its list is loaded as on showing.
    void SetLineType(int Type);
    // Another profile chosen (BarNameChange).
    void SetBarIndex(int Index);
    // The text of the chosen entry.
    QString BarName() const;
    // What the list of the line type lacks when it offers no profile: the
    // kind of profile and where the catalogue editor sets it (a translation
    // key); empty while there is a profile to choose.
    QString MissingProfiles() const;
    // Whether a line type the dialog offers has a profile to choose.
    bool OffersProfiles() const;
    // Why OK is refused (a translation key), empty when it is not.
    QString Validate() const;
    // Writes the accepted choice into the edited item, with an undo copy.
    void Apply();

private:
    // The list of the line type under Config, or nullptr.
    const TXMLItem *List() const;
    void LoadList();
    void BarNameChange();

    TZkImage &FImage;
    TXMLItem *FMConfigRec = nullptr;
};

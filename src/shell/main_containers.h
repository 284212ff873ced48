#pragma once

#include "calc/stages/pane_size.h"
#include "foundation/xml/ecxml_parser.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

// The working containers of the construction calculation that the session
// shares through the model-selection window, which owns them for the
// session. The windows and engines that use them give their elements their
// meaning.
struct MainWorkContainers {
    MainWorkContainers();

    TECXMLParser IDSInfo; // root "IDSInfo"
    // Model snapshots of the designer window's cancel command, in pairs.
    std::vector<std::pair<QByteArray, QByteArray>> ModelStreams;
    // The order in which the calculation panel lists main profiles by their
    // parent profile type.
    QStringList ProfileTypeOrder;
    // The offer values of the report host.
    std::array<QStringList, 10> OfferLists;
    // Pictures of the calculation engine and the report drawings.
    std::array<std::vector<QImage>, 2> Images;
    // Report drawings and records of the save-record writer.
    QList<void *> Pointers;
    // The classic line model of the designer windows and calculation panel.
    std::array<std::vector<QStringList>, 4> LineModelLists;
    // Lists of the calculation engine and calculation panel.
    std::array<QStringList, 15> CalcLists;
    TECXMLParser CalcDoc;
};

// The session's glass-pane size array.
std::vector<TPaneSize> &SessionPaneSizes();
// Makes room for the session's panes: an array of fewer than 11 entries
// becomes 101 long with its first entry empty.
void PrepareSessionPaneSizes();

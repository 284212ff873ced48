#pragma once

// The key triple of the regions' coefficient trees (column DATA of REGIONS):
// the catalogue editor writes them with it and the main data module reads
// them with it. Changing it makes every stored tree unreadable.
constexpr int RegionsStartKey = 0x4C1B;
constexpr int RegionsMultKey = 0x6D35;
constexpr int RegionsKey = 0x2E93;

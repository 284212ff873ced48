#pragma once

#include <QString>

#include <functional>

class DataSet;
class QObject;

// What the catalogue configurator shows at the moment, as the catalogue data
// module's filters and prices read it. An ID of 0 selects nothing.
struct ConfiguratorValues {
    int ArticulsProfSysID = 0;    // profile system of the main profiles grid
    int ArticulsConstrTypeID = 0; // construction type of the main profiles grid
    int PriclProfSysID = 0;       // profile system of the special profiles grid
    int RasshProfSysID = 0;       // profile system of the extenders grid
    int PaneTypesProfSysID = 0;   // profile system of the glass units grid
    int GoodsCurrencyID = 0;      // currency selector of the objects grid
    int GoodsMarginID = 0;        // margin selector of the objects grid
    QString GoodsSearchText;
    QString KomplSearchText;
    QString PaneTypesSearchText;
    bool ShowAllGoods = false; // all objects regardless of the folder
    bool ShowAllKompl = false; // all additions regardless of the folder
    bool PricesByCurrency = false; // the price mode's second choice
    // The base-rate text of the settings; its value is the base currency value.
    QString BaseRateText = QStringLiteral("1");
    // The base currency value as the configurator works it out; it raises
    // when its text is no formula. Unset, BaseRateText is read (1 when it is
    // no formula).
    std::function<double()> BaseCurValue;
};

// The calls of the catalogue data module into the layers above it, installed
// by the working session (TDMC::Hooks()); a hook left unset leaves its value
// at the default above, its names empty, or does nothing.
struct DMCHooks {
    // The configurator's current values (TConfigF).
    std::function<ConfiguratorValues()> Configurator;
    // The configurator's name helpers: profile-system names of a comma list of
    // IDs, and names of a data set's records ("Все" when the list equals Marker).
    std::function<QString(const QString &IDS)> GetPSNamesFromIDS;
    std::function<QString(DataSet &DS, const QString &NameField, const QString &Marker, const QString &IDS)>
        GetNamesFromIDS;
    // The main data module's caption of a profile element type (GetTipName).
    std::function<QString(int Tip)> GetTipName;
    // The calculation data module reopens a catalogue data set for its table
    // with the columns the calculation needs (OptReOpenDS). The objects come
    // here when their plain query failed: closed, on "dsp_goods_m", without
    // fields when that query made none, so the filler gives them the fields
    // the calculation reads (those of t_parts). Unset, the data set opens on
    // its provider's plain query.
    std::function<void(DataSet &Data, const QString &TableName)> ReopenCalcDataSet;
    // The main data module, whose data sets RefreshDMDataSet refreshes.
    std::function<QObject *()> MainDataModule;
};

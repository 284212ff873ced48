#pragma once

#include <QString>

#include <array>

// The price settings of the calculation data module: the price mode and
// currency rates of the settings group "Расчет цены", the price-group
// coefficients, and the margins by model type and construction type of the
// current construction. The purchase discounts and margins of the price
// groups are the calculation state's.
struct PriceSettings {
    static constexpr int MaxModelTip = 10;
    static constexpr int MaxConstrType = 100;

    int PriceMode = 0; // 1 by currencies, 2 from goodp_o5 and goodp_i, else prepared
    std::array<double, 3> CurrencyRates{100, 100, 100};
    std::array<double, 6> PriceGroupCoefs{100, 100, 100, 100, 100, 100}; // groups 1..6
    std::array<double, MaxModelTip + 1> ModelMargins{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int ModelTip = 0; // the designer mode of the product, as its calculation starts
    std::array<double, MaxConstrType + 1> ConstrTypePriceCoefs = Ones();
    int F = 0; // the product variable F of the construction being walked

    // Selling and purchase price of a row of category redid mod 100 from its
    // base price. A category without prices (11..99, or a negative redid), or
    // a model type or construction type outside its table, raises ERangeError
    // naming Object.
    void TransPrices(double &Price, double &InPrice, int redid, const QString &Object) const;

private:
    static std::array<double, MaxConstrType + 1> Ones()
    {
        std::array<double, MaxConstrType + 1> ones;
        ones.fill(1);
        return ones;
    }
};

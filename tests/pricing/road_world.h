#pragma once

#include "calc_fixture.h"

#include "data/settings/access_passwords.h"
#include "foundation/xml/ecxml_parser.h"
#include "pricing/ui/ctrl_f.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ModelDesigner;
class PricingPanel;
class TBRSRV;
class TDM;
class TXMLItem;

// tests/fixtures/pricing/road.values.xml
class RoadValues {
public:
    RoadValues();
    TXMLItem *Section(const char *Name);
    double Number(const char *Section_, const char *Name);

private:
    TECXMLParser FDocument;
};

// The user at the password prompt: types the stored password (none is
// stored) and notes the operations asked for.
class PasswordTyper : public AccessPasswordPrompt {
public:
    PasswordTyper();
    ~PasswordTyper() override;
    PasswordTyper(const PasswordTyper &) = delete;
    PasswordTyper &operator=(const PasswordTyper &) = delete;

    bool Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept) override;

    QList<int> Asked;
};

// The road's world: the calculation fixture with road_catalogue.xml, in its
// sets and its databases; on those databases the order 1 of the client
// "Клиент дороги" with the margin GI1 10, the nine tables of the writer
// switched on, the system's MONTP 5, the final formula [P]*1.2, and the
// working session's main data module started, whose orders, positions and
// clients the calculation reads; and the panel's window offscreen, which the
// road's user drives by keys and clicks.
class RoadWorld {
public:
    explicit RoadWorld(CalcFixture &Fixture);
    ~RoadWorld();
    RoadWorld(const RoadWorld &) = delete;
    RoadWorld &operator=(const RoadWorld &) = delete;

    // The orders window starts a new calculation of the order 1, with
    // Designer as the designer window.
    void StartNewCalc(ModelDesigner &Designer);
    // The sill the road's user adds: its length in mm, and whether it
    // follows the construction's width ("{По ширине}").
    struct SillChoice {
        int Length = 1300;
        bool AlignedToWidth = false;
    } Sill;
    // The road's user on the panel: the system and the glass unit as listed,
    // 2 pieces, RR1 10, RR3 5, mounting ticked and the sill; what the
    // designer's calculate command and the offer then price.
    void FillInPanel();
    // Waits for the writers an add or a save started.
    static void JoinWriters();

    PricingPanel &Panel() { return PanelWindow->Panel(); }
    template <class Widget>
    Widget *Find(const char *Name)
    {
        auto *widget = PanelWindow->findChild<Widget *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }
    // A value committed in the orders database.
    QVariant Stored(const QString &Sql, const QVariantList &Params = {});

    CalcFixture &Fixture;
    std::unique_ptr<FixtureCalculation> Calculation;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TCtrl> PanelWindow;
    PasswordTyper Passwords;

private:
    void StartSession();
    void AddSill();
};

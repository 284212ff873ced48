#pragma once

#include <QTabWidget>

#include <array>

class DataSet;
class DataSource;
class QCheckBox;
class QGroupBox;
class QLabel;
class DBEdit;

// The client card that the clients picker shows beside its list: the
// current client of the clients data set on four pages (general with the
// default discounts, settings, description, margins).
class ClientCard : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int Groups = 9;

    // Clients: the data set the card shows (null: the card stays empty).
    explicit ClientCard(DataSet *Clients, QWidget *Parent = nullptr);

    // Names the nine discount groups (empty: the group is not used and its
    // controls are hidden); a name labels the discount and margin of its
    // group and the clients' field RS<i>, which is shown then.
    void LabelDiscounts(const std::array<QString, Groups> &Names);
    // Hides the discounts and the margins, with the margins' page, from a
    // user barred from prices.
    void HidePriceGroups();

    QGroupBox *GroupBoxDiscounts;
    QGroupBox *GroupBoxMargins;
    std::array<QLabel *, Groups> RL{};
    std::array<DBEdit *, Groups> E{};
    std::array<QLabel *, Groups> IL{};
    std::array<DBEdit *, Groups> I{};

private:
    DataSet *FClients;
    DataSource *FSource;
};

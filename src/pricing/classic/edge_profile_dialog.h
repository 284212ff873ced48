#pragma once

#include "pricing/panel_controls.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The extender dialog RasprF or the special-profile dialog PricprF as the
// runs see it: the profile names of slots 1 to 3, the length and the user's
// answer. Both live as long as the program; the form shows one while it
// exists.
class EdgeProfileDialog {
public:
    // "{Установить}", "{Убрать}", "{Пропустить}" (or the dialog closed).
    enum class Answer { Set, Remove, Skip };
    static constexpr int HelpTopic = 3030400;

    // MaxProfiles: how many profiles the lists hold.
    explicit EdgeProfileDialog(int MaxProfiles);
    EdgeProfileDialog(const EdgeProfileDialog &) = delete;
    EdgeProfileDialog &operator=(const EdgeProfileDialog &) = delete;

    PanelControls Controls;
    PanelComboBox ComboBox1{Controls, QStringLiteral("ComboBox1")};
    PanelComboBox ComboBox2{Controls, QStringLiteral("ComboBox2")};
    PanelComboBox ComboBox3{Controls, QStringLiteral("ComboBox3")};
    // The length; 0 means by the size of the edge.
    PanelSpinEdit SpinEdit1;
    // Slot 1..3's list.
    PanelComboBox &Slot(int j);

    // The special profiles' default placement by list position (1: the
    // first entry of ComboBox1), filled with the lists.
    std::array<int, 1002> NDEF{};

    // Empties the lists and NDEF; slots 2 and 3 begin with an empty entry.
    void ClearLists();
    // Lists a profile in all three slots and answers its position in
    // ComboBox1; past the lists' capacity a range error, the profiles
    // listed so far kept.
    int AddProfile(const QString &Name);
    // Selects the first entry of each list (FormCreate).
    void SelectFirst();

    // FormShow sets the length to 0; the form then answers. Without a form
    // the edge is skipped.
    Answer ShowModal();
    std::function<Answer()> OnShowModal;

private:
    int FMaxProfiles;
};

// The two dialogs of the program.
EdgeProfileDialog &RasprF();
EdgeProfileDialog &PricprF();

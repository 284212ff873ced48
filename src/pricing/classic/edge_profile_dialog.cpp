/*
 * Holds the state of the program's two profile dialogs and passes the question on to whatever is
 * hooked into OnShowModal. The lists are cleared first and then filled profile by profile, so a
 * name at index 0 of slot 1 stands at index 1 of slots 2 and 3, behind their empty entry. The
 * length is reset before each question.
 */
#include "pricing/classic/edge_profile_dialog.h"

#include "platform/errors.h"

#include <limits>

EdgeProfileDialog::EdgeProfileDialog(int MaxProfiles)
    : SpinEdit1(Controls, QStringLiteral("SpinEdit1"), std::numeric_limits<int>::min(),
                std::numeric_limits<int>::max(), 0)
    , FMaxProfiles(MaxProfiles)
{
    ClearLists();
}

PanelComboBox &EdgeProfileDialog::Slot(int j)
{
    return j == 1 ? ComboBox1 : j == 2 ? ComboBox2 : ComboBox3;
}

void EdgeProfileDialog::ClearLists()
{
    NDEF.fill(0);
    ComboBox1.SetItems({});
    ComboBox2.SetItems({QString()});
    ComboBox3.SetItems({QString()});
}

int EdgeProfileDialog::AddProfile(const QString &Name)
{
    // Checked before a list changes, so a refused name leaves the three lists in step.
    if (ComboBox1.Count() >= FMaxProfiles)
        throw ERangeError(QStringLiteral("{Слишком много профилей в списке}: %d"), {QString::number(FMaxProfiles + 1)});
    for (int j = 1; j <= 3; ++j)
        Slot(j).SetItems(Slot(j).Items() + QStringList{Name});
    return ComboBox1.Count();
}

void EdgeProfileDialog::SelectFirst()
{
    for (int j = 1; j <= 3; ++j)
        Slot(j).SetItemIndex(0);
}

EdgeProfileDialog::Answer EdgeProfileDialog::ShowModal()
{
    SpinEdit1.SetValue(0);
    return OnShowModal ? OnShowModal() : Answer::Skip;
}

EdgeProfileDialog &RasprF()
{
    static EdgeProfileDialog dialog(101);
    return dialog;
}

EdgeProfileDialog &PricprF()
{
    // With 1001 profiles the last position is 1001, which is also the last index of NDEF.
    static EdgeProfileDialog dialog(1001);
    return dialog;
}

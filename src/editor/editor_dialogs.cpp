/*
 * Connects the editor's prompt interfaces to modal dialogs. Each Ask builds a fresh dialog, runs
 * it and returns true only when it was accepted. InstallEditorDialogs registers one long-lived
 * object per prompt, and the commands reach the dialogs through those pointers.
 */
#include "editor/editor_dialogs.h"

#include "editor/core/editor_prompts.h"
#include "editor/div_params_f.h"
#include "editor/query_size_f.h"
#include "editor/set_bar_properties_f.h"
#include "editor/set_constr_type_f.h"
#include "editor/stp_shtlp.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class BarPropertiesDialog : public BarPropertiesPrompt {
public:
    // No values are copied back here, unlike in the prompts below; the dialog is given Properties
    // itself.
    bool Ask(BarProperties &Properties) override
    {
        TSetBarPropertiesF dialog(Properties);
        return dialog.exec() == QDialog::Accepted;
    }
};

class QuerySizeDialog : public QuerySizePrompt {
public:
    bool Ask(SizeQuery &Query) override
    {
        TQuerySizeF dialog(Query.Current, Query.Max);
        // Cancelling returns before the assignment, so Query.Result keeps its earlier value.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Query.Result = dialog.Value();
        return true;
    }
};

class ConstrTypeDialog : public ConstrTypePrompt {
public:
    bool Ask(ConstrTypeChoice &Choice) override
    {
        TSetConstrTypeF dialog;
        // Names go in before the index is set, because an empty combo box has no entry to select.
        dialog.CTypeName->addItems(Choice.Names);
        dialog.CTypeName->setCurrentIndex(Choice.Index);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Choice.Index = dialog.CTypeName->currentIndex();
        return true;
    }
};

class DivParamsDialog : public DivParamsPrompt {
public:
    bool Ask(DivParams &Params) override
    {
        TDivParamsF dialog;
        dialog.MatComboBox->addItems(Params.Materials);
        // indexOf gives -1 for a material not in the list, and max turns that into 0, the first
        // entry. Accepting then writes that first material back, even if the user never touched
        // the box.
        dialog.MatComboBox->setCurrentIndex(std::max(0, int(Params.Materials.indexOf(Params.Material))));
        dialog.QH->setValue(Params.QH);
        dialog.QV->setValue(Params.QV);
        dialog.QL->setValue(Params.QL);
        (Params.RBMax ? dialog.RBMax : dialog.RBMin)->setChecked(true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Params is written only after acceptance, so a cancelled dialog changes none of its
        // fields.
        Params.Material = dialog.MatComboBox->currentText();
        Params.QH = dialog.QH->value();
        Params.QV = dialog.QV->value();
        Params.QL = dialog.QL->value();
        Params.RBMax = dialog.RBMax->isChecked();
        return true;
    }
};

} // namespace

void InstallEditorDialogs(std::function<void(int Topic)> ShowHelp)
{
    // The setters below receive addresses, so the prompts are static and outlive this call.
    // Calling again registers the same objects and replaces only the help hook.
    static BarPropertiesDialog barProperties;
    static QuerySizeDialog querySize;
    static ConstrTypeDialog constrType;
    static DivParamsDialog divParams;
    static StpShtlpPrompt shtulp;
    // With the default argument the hook is an empty std::function, which must be tested before it
    // is called.
    shtulp.HelpHook = std::move(ShowHelp);
    SetBarPropertiesPrompt(&barProperties);
    SetQuerySizePrompt(&querySize);
    SetConstrTypePrompt(&constrType);
    SetDivParamsPrompt(&divParams);
    SetShtulpPrompt(&shtulp);
}

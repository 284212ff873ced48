/*
 * Registers two dialogs with the work session through one template, which makes each form, gives
 * it the help hook and destroys it on release.
 */
#include "shell/edge_profile_forms_session.h"

#include "pricing/ui/pricpr_f.h"
#include "pricing/ui/raspr_f.h"
#include "shell/help_key.h"
#include "shell/work_session.h"

#include <memory>

namespace {

// Each form type has its own static pointer, empty until its factory's create function runs.
template <class Form>
std::unique_ptr<Form> &Instance()
{
    static std::unique_ptr<Form> form;
    return form;
}

template <class Form>
SessionFactory FactoryOf()
{
    return {[] {
                Instance<Form>() = std::make_unique<Form>();
                Instance<Form>()->HelpHook = ShowHelpTopic;
            },
            [] { Instance<Form>().reset(); },
            {}};
}

} // namespace

void RegisterEdgeProfileForms(WorkSession &Session)
{
    Session.SetFactory(SessionSlot::RasprF, FactoryOf<TRasprF>());
    Session.SetFactory(SessionSlot::PricprF, FactoryOf<TPricprF>());
}

#include "shell/designer_forms_session.h"

#include "designer/ui/vbm_ms.h"
#include "shell/help_key.h"
#include "shell/work_session.h"

void RegisterDesignerForms(WorkSession &Session)
{
    Session.SetFactory(SessionSlot::MainSizeFrm, {[] {
                                                      MainSizeFrm = new TMainSizeFrm;
                                                      MainSizeFrm->HelpHook = ShowHelpTopic;
                                                      SetMainSizeDialog(MainSizeFrm);
                                                  },
                                                  [] {
                                                      delete MainSizeFrm;
                                                      MainSizeFrm = nullptr;
                                                  },
                                                  {}});
}

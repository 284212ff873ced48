#pragma once

class WorkSession;

// The designer windows' dialogs of the session: the new-construction dialog
// (slot MainSizeFrm), which the graphic editor shows through its interface.
void RegisterDesignerForms(WorkSession &Session);

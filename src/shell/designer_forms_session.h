#pragma once

class ModelDesigner;
class WorkSession;

// The designer windows of the session: the designer window (slot Form1),
// which the main form and the calculation work through, and the
// new-construction dialog (slot MainSizeFrm), which the graphic editor shows
// through its interface.
void RegisterDesignerForms(WorkSession &Session);

// The session's designer window as the calculation sees it; none outside a session.
ModelDesigner *SessionDesigner();

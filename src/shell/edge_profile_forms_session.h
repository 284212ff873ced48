#pragma once

class WorkSession;

// The extender and special-profile dialogs of the session (slots RasprF and
// PricprF): made with the construction forms, they answer the classic
// runs' questions until they are freed.
void RegisterEdgeProfileForms(WorkSession &Session);

#pragma once

// The orders window as the session's working window: made last with its
// requests to the session answered, and freed again.
void CreateOrdersWindow();
void FreeOrdersWindow();

// The login's selection form of the orders window, made at login and freed
// with it.
void CreateSelectionForm();
void FreeSelectionForm();

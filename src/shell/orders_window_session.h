#pragma once

// The orders window as the session's working window: made last with its
// requests to the session answered, and freed again.
void CreateOrdersWindow();
void FreeOrdersWindow();

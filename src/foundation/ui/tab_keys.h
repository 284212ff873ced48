#pragma once

class QTabWidget;

// Ctrl+Tab and Ctrl+Shift+Tab in Tabs step through the pages a user can
// see, passing over hidden and disabled ones.
void StepOverHiddenTabs(QTabWidget *Tabs);

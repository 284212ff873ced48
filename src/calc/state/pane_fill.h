#pragma once

// The pane-fill switch of the drawings (the process flag DisablePanesFill)
// takes the user configuration's "DisablePanesFill"; a missing or empty item
// turns it off. Run when a calculation starts.
void LoadDisablePanesFill();

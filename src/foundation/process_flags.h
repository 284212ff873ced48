#pragma once

// Process-wide mode flags, false at start; set by start-up, the login and the
// working session, read across the system.
struct ProcessFlags {
    bool AutomationMode = false; // started by automation or with "regserver"
    bool ServiceMode = false;    // running as the order server worker
    bool AutomationStarted = false; // started by COM automation ("regserver" alone does not set it)
    bool QuietXMLMerge = false;
    bool ServerOfferLoad = false;
    bool SessionByAutomation = false;
    bool SessionStarted = false;
    bool ConnectOnly = false;
    // Object prices: the catalogue data module opens the price tables only
    // while set; the automation that updates purchase prices sets it.
    bool ObjectPrices = false;
    // Glass is drawn unfilled (the user configuration's DisablePanesFill,
    // loaded when a calculation starts).
    bool DisablePanesFill = false;
    // A termination signal (a shutdown, a logout) ends the process: windows
    // close through their closing steps without asking the user.
    bool EndingBySignal = false;
};

ProcessFlags &Flags();

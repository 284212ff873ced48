#pragma once

class TDM;
class TDMr;

// The working session's data modules for the automation calls; each raises
// a database error when the session has not created it.
TDM &MainModule();
TDMr &CalcModule();

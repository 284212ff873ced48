#pragma once

class WorkSession;

// The report form of the session (slot ReportsF) and what it serves: the
// "RunReport" task, the report commands of the model-selection window and
// the orders window's standard reports.
void RegisterReportsForm(WorkSession &Session);

#pragma once

class WorkSession;

// The report form of the session (slot ReportsF) and what it serves: the
// "RunReport" task, the report commands of the model-selection window and
// the orders window's standard reports.
void RegisterReportsForm(WorkSession &Session);

// Standard report NO of a report action, marked as the current one while it
// runs; a report without a template raises, naming it. Nothing without the
// report form.
void RunStandardReport(int NO);

#pragma once

class DataSet;

// Stores the positions' pending changes and reads the current row again. A
// position the database refuses (another office holding it, a position
// another user deleted) ends the save with "{Позиция не сохранена в
// заказе}!" and the refusal's text, before any record, log line or writer
// follows it.
void ApplyPosition(DataSet &Positions);

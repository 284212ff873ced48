#pragma once

#include <QString>

// The note of an order import under way: the ID of the local order it makes,
// written before anything of that order is stored and removed once the
// order is whole (its result kept). A worker stopped in between leaves the
// note, and the next round takes that order back.
class ImportJournal {
public:
    explicit ImportJournal(QString FileName);

    // Raises EFileError when the note cannot be written.
    void Begin(int OrderID);
    void End();
    // The order of an import cut short; 0 when there is none.
    int Left() const;

private:
    QString FFileName;
};

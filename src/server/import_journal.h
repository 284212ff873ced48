#pragma once

#include <QString>

// The note of an order import under way: the ID of the local order it makes
// and the served order it is made for, written before anything of that
// order is stored and removed once the order is whole (its result kept). A
// worker stopped in between leaves the note, and the next round takes that
// order back.
class ImportJournal {
public:
    struct Import {
        int OrderID = 0;
        int Slot = 0;
        QString Guid;
    };

    explicit ImportJournal(QString FileName);

    // Raises EFileError when the note cannot be written.
    void Begin(const Import &Started);
    void End();
    // The import cut short; false when there is none.
    bool Left(Import &CutShort) const;

private:
    QString FFileName;
};

#pragma once

#include <QString>

#include <array>
#include <memory>

class QFile;

// The numbered text files of scripts, slots 1 to 10, shared by every script
// of the run: lines end in CR LF and text is stored in the ANSI code page.
// One slot either writes or reads. Every write reaches the file at once, and
// the slots still open are closed with the object, so a script that forgets
// to close loses no lines.
class TextFileSlots {
public:
    static constexpr int Count = 10;

    TextFileSlots();
    ~TextFileSlots();
    TextFileSlots(const TextFileSlots &) = delete;
    TextFileSlots &operator=(const TextFileSlots &) = delete;

    // A slot number outside 1..10 raises ERangeError before any file is
    // touched; failures of the files raise EFileError.
    void OpenToWrite(int slot, const QString &fileName, bool append);
    void Write(int slot, const QString &text);
    void WriteLn(int slot, const QString &text);
    void OpenToRead(int slot, const QString &fileName);
    // The rest of the current line; reading past the end raises.
    QString ReadLn(int slot);
    // An integer after blanks; the rest of its line is skipped.
    int ReadLnInteger(int slot);
    bool Eof(int slot);
    // Closing a closed slot does nothing.
    void Close(int slot);
    void CloseAll();

    // The default text form of a real: scientific, 15 digits, right-aligned
    // in 23 characters (" 1.00000000000000E+0000").
    static QString RealText(double value);

private:
    enum class Mode { Closed, Write, Read };
    struct Slot {
        std::unique_ptr<QFile> file;
        Mode mode = Mode::Closed;
    };
    Slot &At(int slot);
    QFile &Reading(int slot);
    QFile &Writing(int slot);

    std::array<Slot, Count> FSlots;
};

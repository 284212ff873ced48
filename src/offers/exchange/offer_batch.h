#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The kinds of file a load batch takes, by extension (case aside).
enum class OfferFileKind { Exchange, Older, Model, Other };
OfferFileKind KindOfOfferFile(const QString &FileName);

// One batch of offer files: in ascending order of their full names, each
// goes to the reader of its kind with the batch's shared answer and client
// choice; other files are skipped, and the answer No to all stops the batch.
// A reader's exception ends the batch and reaches the caller.
class OfferBatch {
public:
    using Reader = std::function<void(const QString &FileName, int &Answer, int &ClientID)>;
    Reader Exchange; // ".bxo", ".bxu"
    Reader Older;    // ".bro"
    std::function<void(const QString &FileName)> Model; // ".brm"
    std::function<void(const QString &FileName)> Skipped; // any other file
    std::function<void(const QString &Folder)> Folder; // of the first file, before any is read

    // NeverPick: the client picker is never shown (the readers get -1).
    void Run(QStringList Files, bool NeverPick) const;
};

// A model file of a batch (".brm", compressed or plain) opened as a new
// construction through OffersHooks().LoadModelDocument, with its check item
// emptied. A file that cannot be read raises EFileError; one that holds no
// model, the reader's error.
void LoadModelFile(const QString &FileName);

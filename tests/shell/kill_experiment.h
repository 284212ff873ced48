#pragma once

#include <QMap>
#include <QString>

// Kills of a process that posts constructions with model blobs (the start
// helper's "constructions" mode) at random moments, each followed by a check
// of the whole orders database: the engine's read-only validation and a
// reading of every row and blob. Between the kills the database's own
// validation tool (gfix) may run on the file, and the file's write mode, page
// buffers and the processes' lock folder vary.
struct KillSettings {
    enum class Validation {
        None,
        // "gfix -v -full" after each kill.
        Between,
        // "gfix -mend" after each kill: validation that repairs.
        Mend,
        // "gfix -v -full" at a random moment while the next writer has the database.
        WhileWriting,
    };

    QString Name;
    Validation Validate = Validation::None;
    bool ForcedWrites = true;
    // Page buffers written into the file; 0 keeps the engine's default.
    int Buffers = 0;
    // All processes share one lock folder; otherwise each has its own.
    bool SharedLockFolder = false;
};

struct KillFigures {
    int Kills = 0;
    // Checks that found the database damaged; the next kill starts on a fresh copy.
    int Damaged = 0;
    // Validation runs the engine refused because the writer had the file, and
    // writers refused because a validation had it.
    int ValidationsRefused = 0;
    int WritersRefused = 0;
    // Each distinct message of a check, a validation or a refused writer, with
    // how often it came.
    QMap<QString, int> Messages;
};

class KillExperiment {
public:
    // Folder: a data folder where a session of User has started; each run
    // works on copies of its databases.
    KillExperiment(QString helper, QString folder, QString user);

    // Whether the database's command-line tools are installed.
    static bool ToolsFound();

    // Kills writers until Kills of them were killed while writing, each at a
    // random moment within Window milliseconds of its first post.
    KillFigures Run(const KillSettings &settings, int kills, int window) const;

private:
    QString FHelper;
    QString FFolder;
    QString FUser;
};

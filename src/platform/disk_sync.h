#pragma once

#include <QString>

#include <functional>

// Flushes a file or folder to the disk, so that a rename or a change of
// write mode that follows cannot outlive a power loss without the data it
// stands for. Raises EFileError when it cannot.
void SyncToDisk(const QString &Path);
// Flushes the folder that holds Path (after a rename in it).
void SyncFolderOf(const QString &Path);

// Tests install a handler that records the flushes instead; returns the
// previous one so they can restore it. An empty handler flushes.
using DiskSyncHandler = std::function<void(const QString &Path)>;
DiskSyncHandler SetDiskSyncHandler(DiskSyncHandler Handler);

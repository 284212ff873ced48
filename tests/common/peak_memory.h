#pragma once

// The process's peak resident memory, for benchmarks and for tests that
// bound what a piece of work holds at once.

#include <QFile>

#include <malloc.h>

// Starts a new peak of the process's resident memory from what it holds now,
// the heap's free pages handed back first (Linux: clear_refs).
inline void ResetPeakMemory()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak of the process's resident memory since ResetPeakMemory, in
// megabytes (VmHWM); 0 where the system does not tell it.
inline double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

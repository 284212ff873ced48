#pragma once

// The process's peak memory, for benchmarks and for tests that bound what a
// piece of work holds at once.

#include <QFile>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define BRELMOX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELMOX_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef BRELMOX_ADDRESS_SANITIZER

#include <atomic>
#include <cstddef>

// AddressSanitizer keeps freed blocks in its quarantine, so the resident
// peak tells more of the quarantine than of the work: the peak of the live
// heap, counted by the sanitizer's allocation hooks, stands in for it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void *, size_t),
                                              void (*Free)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *Block);
}

namespace PeakMemoryDetail {

inline std::atomic<qint64> Live{0};
inline std::atomic<qint64> Peak{0};

inline void Allocated(const volatile void *, size_t Size)
{
    const qint64 live = Live.fetch_add(qint64(Size)) + qint64(Size);
    qint64 peak = Peak.load();
    while (live > peak && !Peak.compare_exchange_weak(peak, live)) {
    }
}

inline void Freed(const volatile void *Block)
{
    Live.fetch_sub(qint64(__sanitizer_get_allocated_size(Block)));
}

} // namespace PeakMemoryDetail

// Starts a new peak from what the heap holds now.
inline void ResetPeakMemory()
{
    static const int installed =
        __sanitizer_install_malloc_and_free_hooks(PeakMemoryDetail::Allocated, PeakMemoryDetail::Freed);
    Q_UNUSED(installed);
    PeakMemoryDetail::Peak = PeakMemoryDetail::Live.load();
}

// The peak of the live heap in megabytes, counted from the first reset; it
// means something only against the figure read right after a reset.
inline double PeakMemoryMB()
{
    return double(PeakMemoryDetail::Peak.load()) / (1 << 20);
}

#else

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

#endif

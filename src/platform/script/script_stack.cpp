#include "platform/script/script_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

// AddressSanitizer keeps a shadow of each stack; it must hear of every switch
// between the caller's stack and ours, or it takes the other stack's frames
// for overflows and cannot clean up behind an exception.
#if defined(__SANITIZE_ADDRESS__)
#define BRELMOX_ASAN_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELMOX_ASAN_STACKS 1
#endif
#endif
#ifdef BRELMOX_ASAN_STACKS
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The part of the stack's top kept resident between runs; the rest is handed
// back after each run, so one deep recursion does not hold its memory.
constexpr std::size_t KeptResident = std::size_t(1) << 20;

struct StackCall {
    const std::function<void(const char *)> *work = nullptr;
    const char *lowest = nullptr;
    std::exception_ptr error;
    ucontext_t caller;
    const void *callerBottom = nullptr; // the caller's stack, for the sanitizer
    std::size_t callerSize = 0;
};

// Told before a switch to the stack at bottom; fakeStack keeps the frames
// the sanitizer moved off the stack being left (null: that stack ends).
void SwitchingTo([[maybe_unused]] void **fakeStack, [[maybe_unused]] const void *bottom,
                 [[maybe_unused]] std::size_t size)
{
#ifdef BRELMOX_ASAN_STACKS
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

// Told after a switch; gives back the bottom and size of the stack left.
void Switched([[maybe_unused]] void *fakeStack, [[maybe_unused]] const void **bottomOld,
              [[maybe_unused]] std::size_t *sizeOld)
{
#ifdef BRELMOX_ASAN_STACKS
    __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
#endif
}

// One stack a thread, mapped at its first run and kept: mapping it for every
// run would cost more than a short script.
class ThreadStack {
public:
    ~ThreadStack()
    {
        if (FBase)
            munmap(FBase, FSize);
    }

    bool Reserve(std::size_t size)
    {
        if (FBase && FSize >= size)
            return true;
        if (FBase)
            munmap(FBase, FSize);
        FBase = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (FBase == MAP_FAILED) {
            FBase = nullptr;
            return false;
        }
        FSize = size;
        mprotect(FBase, Page(), PROT_NONE); // a guard page below the stack
        return true;
    }

    void Release()
    {
        if (FSize > Page() + KeptResident)
            madvise(static_cast<char *>(FBase) + Page(), FSize - Page() - KeptResident, MADV_DONTNEED);
    }

    void *Base() const { return FBase; }
    std::size_t Size() const { return FSize; }
    const char *Lowest() const { return static_cast<const char *>(FBase) + Page(); }
    std::size_t UsableSize() const { return FSize - Page(); }

    StackCall *Current = nullptr; // the run on this stack, if one is running

private:
    static std::size_t Page() { return std::size_t(sysconf(_SC_PAGESIZE)); }

    void *FBase = nullptr;
    std::size_t FSize = 0;
};

thread_local ThreadStack threadStack;

void Enter()
{
    StackCall *call = threadStack.Current;
    Switched(nullptr, &call->callerBottom, &call->callerSize);
    try {
        (*call->work)(call->lowest);
    } catch (...) {
        call->error = std::current_exception();
    }
    // Back to the caller through uc_link; this stack's run is over.
    SwitchingTo(nullptr, call->callerBottom, call->callerSize);
}

} // namespace

void RunOnOwnStack(std::size_t size, const std::function<void(const char *lowest)> &work)
{
    ThreadStack &stack = threadStack;
    if (stack.Current) {
        // A run started from inside another goes on deeper on the same stack.
        work(stack.Current->lowest);
        return;
    }
    if (!stack.Reserve(size)) {
        work(nullptr);
        return;
    }
    StackCall call;
    call.work = &work;
    call.lowest = stack.Lowest();
    ucontext_t context;
    getcontext(&context);
    context.uc_stack.ss_sp = stack.Base();
    context.uc_stack.ss_size = stack.Size();
    context.uc_link = &call.caller;
    makecontext(&context, Enter, 0);
    stack.Current = &call;
    void *fakeStack = nullptr;
    SwitchingTo(&fakeStack, stack.Lowest(), stack.UsableSize());
    swapcontext(&call.caller, &context);
    Switched(fakeStack, nullptr, nullptr);
    stack.Current = nullptr;
    stack.Release();
    if (call.error)
        std::rethrow_exception(call.error);
}

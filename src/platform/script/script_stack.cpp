#include "platform/script/script_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

namespace {

struct StackCall {
    const std::function<void(const char *)> *work = nullptr;
    const char *lowest = nullptr;
    std::exception_ptr error;
    ucontext_t caller;
};

thread_local StackCall *currentCall = nullptr;

void Enter()
{
    StackCall *call = currentCall;
    try {
        (*call->work)(call->lowest);
    } catch (...) {
        call->error = std::current_exception();
    }
}

} // namespace

void RunOnOwnStack(std::size_t size, const std::function<void(const char *lowest)> &work)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    void *stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED) {
        work(nullptr);
        return;
    }
    mprotect(stack, page, PROT_NONE); // a guard page below the stack
    StackCall call;
    call.work = &work;
    call.lowest = static_cast<const char *>(stack) + page;
    ucontext_t context;
    getcontext(&context);
    context.uc_stack.ss_sp = stack;
    context.uc_stack.ss_size = size;
    context.uc_link = &call.caller;
    makecontext(&context, Enter, 0);
    StackCall *outer = currentCall;
    currentCall = &call;
    swapcontext(&call.caller, &context);
    currentCall = outer;
    munmap(stack, size);
    if (call.error)
        std::rethrow_exception(call.error);
}

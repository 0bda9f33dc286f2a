#include "runtime/coro_posix.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

// The sanitizers follow a switch of stacks only when told of it.
#if defined(__SANITIZE_ADDRESS__)
#define KYX_CORO_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define KYX_CORO_TSAN 1
#endif
#if KYX_CORO_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if KYX_CORO_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// The context switch for x86-64 System V: the callee-saved registers and the stack pointer are
// all a called function must preserve, so the switch pushes rbp, rbx, r12-r15, stores rsp into
// the record `save_to` points at, loads the new rsp, pops the same six and returns into the
// resumed context. x87 control word and MXCSR are shared by the thread's fibers.
//
// A new fiber's first switch pops a prepared frame whose return address is coro_entry: it
// passes the record (r13) to the start routine (r12) on a 16-byte aligned stack.
extern "C" void coro_swap(void** save_to, void* new_sp);
extern "C" void coro_entry();

asm(R"(
    .text
    .p2align 4
    .globl coro_swap
    .hidden coro_swap
    .type coro_swap, @function
coro_swap:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size coro_swap, .-coro_swap

    .p2align 4
    .globl coro_entry
    .hidden coro_entry
    .type coro_entry, @function
coro_entry:
    .cfi_startproc
    .cfi_undefined rip
    movq %r13, %rdi
    andq $-16, %rsp
    callq *%r12
    ud2
    .cfi_endproc
    .size coro_entry, .-coro_entry
)");

namespace coro {
namespace {

thread_local Fiber* g_current = nullptr;
thread_local Fiber g_thread = {};
thread_local Fiber* g_switched_from = nullptr;  // the context that made the last switch

void prepare() {
    if (g_current) return;
    g_current = &g_thread;
#if KYX_CORO_TSAN
    g_thread.tsan_fiber = __tsan_get_current_fiber();
#endif
}

// AddressSanitizer must know which stack is in use, or it takes the frames of one for overflows
// of the other; `fake_stack` keeps the leaving context's own frames for use after return. The
// thread sanitizer keeps a context per fiber.
void before_switch(Fiber* to, void** fake_stack) {
#if KYX_CORO_ASAN
    __sanitizer_start_switch_fiber(fake_stack, to->stack_low, to->stack_size);
#else
    (void)fake_stack;
#endif
#if KYX_CORO_TSAN
    __tsan_switch_to_fiber(to->tsan_fiber, 0);
#else
    (void)to;
#endif
}

// In the resumed context: the switch is complete, and the stack of the context that switched
// here is learned (a thread's is known only so).
void after_switch(void* fake_stack) {
#if KYX_CORO_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, &g_switched_from->stack_low, &g_switched_from->stack_size);
#else
    (void)fake_stack;
#endif
}

std::size_t page_size() {
    static const std::size_t size = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
    }();
    return size;
}

// Start routine of every fiber. Should the entry ever return, the fiber hands control to the
// thread's own context, and does so again each time it is resumed.
void run(void* record) noexcept {
    auto* f = static_cast<Fiber*>(record);
    after_switch(nullptr);
    f->entry(f->arg);
    for (;;) switch_to(&g_thread);
}

}  // namespace

void init_thread() { prepare(); }

void* create(void (*entry)(void*), void* arg, std::size_t stack_size) {
    prepare();
    const std::size_t page = page_size();
    const std::size_t usable = (stack_size + page - 1) / page * page;
    if (usable < page || usable > SIZE_MAX - page) return nullptr;
    const std::size_t mapped = usable + page;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
    if (base == MAP_FAILED) return nullptr;
    if (mprotect(base, page, PROT_NONE) != 0) {
        munmap(base, mapped);
        return nullptr;
    }
    auto* f = new (std::nothrow) Fiber{};
    if (!f) {
        munmap(base, mapped);
        return nullptr;
    }
    f->stack = base;
    f->mapped = mapped;
    f->entry = entry;
    f->arg = arg;
    f->stack_low = static_cast<char*>(base) + page;
    f->stack_size = usable;
#if KYX_CORO_TSAN
    f->tsan_fiber = __tsan_create_fiber(0);
#endif

    // Initial frame, lowest address first: r15, r14, r13 (record), r12 (start routine), rbx,
    // rbp, the return address coro_entry, and 8 bytes that keep the entry call aligned.
    auto top = (reinterpret_cast<std::uintptr_t>(base) + mapped) & ~std::uintptr_t{15};
    auto* frame = reinterpret_cast<void**>(top - 64);
    std::memset(frame, 0, 64);
    frame[2] = f;
    frame[3] = reinterpret_cast<void*>(&run);
    frame[6] = reinterpret_cast<void*>(&coro_entry);
    f->saved_sp = frame;
    return f;
}

void destroy(void* fiber) {
    auto* f = static_cast<Fiber*>(fiber);
    if (!f || f == &g_thread || !f->stack) return;
#if KYX_CORO_ASAN
    // Frames left on the stack leave their guards in the shadow, which would outlive the mapping.
    ASAN_UNPOISON_MEMORY_REGION(f->stack, f->mapped);
#endif
#if KYX_CORO_TSAN
    __tsan_destroy_fiber(f->tsan_fiber);
#endif
    munmap(f->stack, f->mapped);
    delete f;
}

void switch_to(void* target) {
    prepare();
    auto* t = static_cast<Fiber*>(target);
    if (!t || t == g_current) return;
    Fiber* from = g_current;
    g_current = t;
    g_switched_from = from;
    void* fake_stack = nullptr;
    before_switch(t, &fake_stack);
    coro_swap(&from->saved_sp, t->saved_sp);
    after_switch(fake_stack);
}

void* current() {
    prepare();
    return g_current;
}

}  // namespace coro

#include "runtime/coro_posix.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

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

void prepare() {
    if (!g_current) g_current = &g_thread;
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
    munmap(f->stack, f->mapped);
    delete f;
}

void switch_to(void* target) {
    prepare();
    auto* t = static_cast<Fiber*>(target);
    if (!t || t == g_current) return;
    Fiber* from = g_current;
    g_current = t;
    coro_swap(&from->saved_sp, t->saved_sp);
}

void* current() {
    prepare();
    return g_current;
}

}  // namespace coro

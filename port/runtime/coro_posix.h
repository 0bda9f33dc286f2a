// Stackful fibers on one thread. A fiber runs until it switches to another; the machine runs
// each CPU program on one and switches back to the caller of run_frame when a budget is spent.
// Handles are opaque pointers; all state is per thread and nothing is locked.
#pragma once

#include <cstddef>

namespace coro {

// The record behind a handle.
struct Fiber {
    void* saved_sp;       // where the stack pointer was saved at the last switch away (first field)
    void* stack;          // lowest address of the mapping (guard page included); null for a thread
    std::size_t mapped;   // bytes mapped, guard page included
    void (*entry)(void*);
    void* arg;
    // For a sanitized build: the usable stack (learned at the first switch away, for a thread)
    // and the thread sanitizer's context of the fiber.
    void const* stack_low;
    std::size_t stack_size;
    void* tsan_fiber;
};

// Prepares the calling thread for fibers (idempotent).
void init_thread();

// A new suspended fiber that runs entry(arg) on a stack of stack_size bytes; null when the stack
// cannot be mapped. The stack has an inaccessible guard page below it.
void* create(void (*entry)(void*), void* arg, std::size_t stack_size);

// Frees a fiber's stack without unwinding it; null and the thread's own record are ignored.
void destroy(void* fiber);

// Suspends the running context and resumes `target`; returns when something switches back.
void switch_to(void* target);

// The running fiber, or the thread's own record when no fiber runs.
void* current();

}  // namespace coro

/*
 * Checks fiber switching on x86-64: what survives a switch, what happens when an entry returns,
 * and how stacks are aligned, guarded and refused. A test creates a fiber with a 64 KB stack,
 * switches into it and regains control when the fiber switches to the host's handle or its entry
 * returns. The handle must be stored where the fiber can reach it, in a global or static, before
 * the first switch.
 */
#include "runtime/coro_posix.h"

#include "support/sanitized.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <thread>

// The host side of the register test: loads known values into rbx, rbp and r12-r15, switches to
// the fiber through coro_probe_switch_to, then stores what the six registers hold afterwards.
extern "C" __attribute__((used)) void coro_probe_switch_to(void* target) {
    coro::switch_to(target);
}
extern "C" void coro_probe(void* target, std::uint64_t* out);

// The target stays in rdi for the call. The out pointer is kept on the stack because rsi need not
// survive a call and the six saved registers hold patterns. Six pushes and the 8 bytes below them,
// with the return address, make 64 bytes, so the stack is 16-byte aligned at the call.
asm(R"(
    .text
    .p2align 4
    .type coro_probe, @function
coro_probe:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    movq %rsi, (%rsp)
    movabsq $0x1111111111111111, %rbx
    movabsq $0x2222222222222222, %rbp
    movabsq $0x3333333333333333, %r12
    movabsq $0x4444444444444444, %r13
    movabsq $0x5555555555555555, %r14
    movabsq $0x6666666666666666, %r15
    callq coro_probe_switch_to
    movq (%rsp), %rax
    movq %rbx, 0(%rax)
    movq %rbp, 8(%rax)
    movq %r12, 16(%rax)
    movq %r13, 24(%rax)
    movq %r14, 32(%rax)
    movq %r15, 40(%rax)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size coro_probe, .-coro_probe
)");

namespace {

void* g_back = nullptr;

// Clobbers every callee-saved register, then switches back to the host.
void clobbering_fiber(void*) {
    for (;;) {
        // Fills five of the six probed registers with ones, so a switch that failed to restore
        // them would show in regs. The clobber list stops the compiler from keeping its own values
        // there.
        asm volatile(
            "movq $-1, %%rbx\n\t"
            "movq $-1, %%r12\n\t"
            "movq $-1, %%r13\n\t"
            "movq $-1, %%r14\n\t"
            "movq $-1, %%r15\n\t"
            :
            :
            : "rbx", "r12", "r13", "r14", "r15");
        coro::switch_to(g_back);
    }
}

TEST(Fibers, CalleeSavedRegistersSurviveASwitch) {
    coro::init_thread();
    g_back = coro::current();
    void* f = coro::create(clobbering_fiber, nullptr, 64 * 1024);
    ASSERT_NE(f, nullptr);
    std::uint64_t regs[6] = {};
    coro_probe(f, regs);
    EXPECT_EQ(regs[0], 0x1111111111111111u);
    EXPECT_EQ(regs[1], 0x2222222222222222u);
    EXPECT_EQ(regs[2], 0x3333333333333333u);
    EXPECT_EQ(regs[3], 0x4444444444444444u);
    EXPECT_EQ(regs[4], 0x5555555555555555u);
    EXPECT_EQ(regs[5], 0x6666666666666666u);
    coro::destroy(f);
}

int g_runs = 0;
void returning_entry(void* arg) {
    ++g_runs;
    *static_cast<int*>(arg) += 1;
}

TEST(Fibers, AnEntryThatReturnsComesBackEveryTime) {
    int value = 0;
    g_runs = 0;
    void* f = coro::create(returning_entry, &value, 64 * 1024);
    ASSERT_NE(f, nullptr);
    coro::switch_to(f);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(value, 1);
    // Switching to a finished fiber must come straight back without running the entry again, so
    // the count stays at 1.
    coro::switch_to(f);
    EXPECT_EQ(g_runs, 1);
    coro::destroy(f);
}

TEST(Fibers, ThreadContextAndTrivialCalls) {
    std::thread([] {
        void* self = coro::current();
        EXPECT_NE(self, nullptr);
        coro::switch_to(self);  // returns at once
        coro::destroy(nullptr);
        coro::destroy(self);  // the thread's own record is ignored
        EXPECT_EQ(coro::current(), self);

        // The thread's context can be resumed from a fiber.
        static thread_local void* host;
        // A lambda used as a plain function pointer cannot capture, so the handle travels through
        // a thread_local, which the fiber sees because it runs on the same thread.
        host = self;
        int out = 0;
        void* f = coro::create([](void* o) {
            *static_cast<int*>(o) = 7;
            coro::switch_to(host);
        }, &out, 64 * 1024);
        coro::switch_to(f);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(coro::current(), self);
        coro::destroy(f);
    }).join();
}

TEST(Fibers, CreationFailureIsReported) {
    // Both sizes must give null, the second even though adding anything to SIZE_MAX wraps round to
    // a small number.
    EXPECT_EQ(coro::create(returning_entry, nullptr, SIZE_MAX / 2), nullptr);
    EXPECT_EQ(coro::create(returning_entry, nullptr, SIZE_MAX), nullptr);
}

TEST(Fibers, StacksAreSixteenByteAlignedAtEntry) {
    static std::uintptr_t seen;
    static void* host;
    host = coro::current();
    void* f = coro::create([](void*) {
        // The compiler may place this array by assuming the ABI's stack alignment at entry, so a
        // misaligned entry shows in its address.
        alignas(16) char probe[16];
        seen = reinterpret_cast<std::uintptr_t>(probe);
        coro::switch_to(host);
    }, nullptr, 64 * 1024);
    coro::switch_to(f);
    EXPECT_EQ(seen % 16, 0u);
    coro::destroy(f);
}

// A stack overflow runs into the guard page below the stack and faults.
void touch_guard(void*) {
    volatile char* guard =
        static_cast<char*>(static_cast<coro::Fiber*>(coro::current())->stack) + 100;
    *guard = 1;
}

// Each level takes at least 1 KB, so a 64 KB stack is gone in fewer than 64 calls. Adding pad[0]
// after the call keeps the frame in use, so the recursion cannot become a loop.
int deep(int n) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    return n > 0 ? deep(n - 1) + pad[0] : 0;
}

void overflow(void*) { deep(1000000); }

TEST(FibersDeathTest, OverflowFaultsOnTheGuardPage) {
    SKIP_WHEN_SANITIZED("takes the fault for a report of its own and ends the process with 1");
    // The block runs in a child process, so the fault ends only that child.
    EXPECT_EXIT(
        {
            void* f = coro::create(touch_guard, nullptr, 64 * 1024);
            coro::switch_to(f);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(
        {
            void* f = coro::create(overflow, nullptr, 64 * 1024);
            coro::switch_to(f);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace

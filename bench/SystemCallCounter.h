// SystemCallCounter.h - Counts the system calls the calling thread makes over a stretch of work,
// from inside the program: the kernel's raw_syscalls:sys_enter tracepoint read through a
// perf_event_open counter, where the system lets the program open one (root, or a low
// kernel.perf_event_paranoid, and tracefs mounted).
#pragma once

#include <cstdint>

namespace bench {

// Counts from its construction until Stop. Counting slows every system call down a little, so
// count an untimed run of the work, never the measured loop.
class SystemCallCount {
public:
    SystemCallCount();
    ~SystemCallCount();
    SystemCallCount(const SystemCallCount&) = delete;
    SystemCallCount& operator=(const SystemCallCount&) = delete;
    // False when the system gives no counter; Stop then answers 0.
    bool Counting() const { return fd >= 0; }
    // The calls counted since the construction; counting ends.
    uint64_t Stop();

private:
    int fd = -1;
};

}  // namespace bench

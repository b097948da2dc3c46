// SystemCallCounter.cpp - A perf_event_open counter of the raw_syscalls:sys_enter tracepoint on
// the calling thread.
#include "SystemCallCounter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The tracepoint's number, from tracefs at either of its usual places; -1 when neither has it.
long long SysEnterTracepoint() {
    for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                             "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
        std::FILE* file = std::fopen(path, "r");
        if (file == nullptr) continue;
        long long id = -1;
        const bool read = std::fscanf(file, "%lld", &id) == 1;
        std::fclose(file);
        if (read && id >= 0) return id;
    }
    return -1;
}

}  // namespace

bench::SystemCallCount::SystemCallCount() {
    static const long long tracepoint = SysEnterTracepoint();
    if (tracepoint < 0) return;
    perf_event_attr attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.type = PERF_TYPE_TRACEPOINT;
    attributes.size = sizeof attributes;
    attributes.config = static_cast<unsigned long long>(tracepoint);
    attributes.disabled = 1;
    // This thread only, on whatever CPU it runs.
    const long opened = syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0);
    if (opened < 0) return;
    fd = static_cast<int>(opened);
    ioctl(fd, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
}

bench::SystemCallCount::~SystemCallCount() {
    if (fd >= 0) close(fd);
}

uint64_t bench::SystemCallCount::Stop() {
    if (fd < 0) return 0;
    ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    // The disabling call itself was counted as it entered.
    if (read(fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) count = 0;
    return count > 0 ? count - 1 : 0;
}

// Watchdog.h - Ends a test program that hangs: a blocked open or an endless walk then fails
// within a minute instead of running into the suite's time limit.
#pragma once

class Watchdog {
public:
    // The process ends (SIGALRM on POSIX, a timer that ends it with exit status 3 on Windows) if
    // the watchdog still stands after that many seconds (generous: the suite also runs under
    // valgrind and Wine).
    explicit Watchdog(unsigned seconds = 60);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void* timer = nullptr;  // Windows: the timer's handle
};

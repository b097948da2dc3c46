// Watchdog.h - Ends a test program that hangs: a blocked open or an endless walk then fails
// within a minute instead of running into the suite's time limit.
#pragma once

#include <unistd.h>

class Watchdog {
public:
    // The process gets SIGALRM, whose default action ends it, if the watchdog still stands after
    // that many seconds (generous: the suite also runs under valgrind).
    explicit Watchdog(unsigned seconds = 60) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

#pragma once

// Ends a stand-in together with the test that started it, so that a test that dies
// without stopping its stand-in does not leave it running.

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

// The launcher's process id, set by the test fixtures in the stand-in's environment: a
// parent that is gone before main() runs has already handed the process to init or to a
// subreaper, and the death signal set after that never comes.
inline constexpr const char *kStandinParentPidVariable = "BV_STANDIN_PARENT_PID";

// Asks for SIGTERM when the parent ends; false when it has ended already.
inline bool standinParentGuard()
{
    // A parent that ends between the two reads is gone before the request took hold.
    const pid_t before = getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t parent = getppid();
    pid_t expected = 0;
    if (const char *text = std::getenv(kStandinParentPidVariable)) {
        char *end = nullptr;
        expected = pid_t(std::strtol(text, &end, 10));
        if (!end || *end)
            expected = 0;
        // Not for the programs this one starts.
        ::unsetenv(kStandinParentPidVariable);
    }
    if (parent != before)
        return false;
    if (expected > 0)
        return parent == expected;
    // Started without the variable (by the application under test, or by hand): adopted by
    // init means the parent is gone.
    return parent != 1;
}

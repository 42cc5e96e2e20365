#pragma once
// Test helper: runs a piece of work in a child process and reads what the child took
// when it ended: its processor time and its peak resident size.

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct ChildRun {
    bool exited = false;  // ended by exit, not by a signal (an abort, say)
    int code = -1;
    double seconds = 0;   // of the processor, so a busy machine does not count
    double peakMb = 0;    // the child's whole resident size at its peak, the parent's pages in it
};

// Runs body in a child process; its answer is the exit code.
template <typename Body>
ChildRun inChild(Body body)
{
    ChildRun run;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An exception escaping the body would let the test framework carry on in two
        // processes: end the child instead.
        try {
            ::_exit(body());
        } catch (...) {
            std::abort();
        }
    }
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return run;
}

}  // namespace testsupport

#include "platform/DisplayProfile.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A private X server for the test, found on PATH; stopped again by its own process id.
class PrivateXServer {
public:
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // Everything the child needs is made before the fork: it only closes and execs.
        const std::string fd = std::to_string(fds[1]);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                   "-screen", "0", "64x64x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        char buffer[32] = {};
        ssize_t n = 0;
        size_t got = 0;
        while (got < sizeof(buffer) - 1 && (n = read(fds[0], buffer + got, sizeof(buffer) - 1 - got)) > 0) {
            got += size_t(n);
            if (buffer[got - 1] == '\n')
                break;
        }
        close(fds[0]);
        if (got > 0)
            name = ":" + std::string(buffer, buffer + got - (buffer[got - 1] == '\n' ? 1 : 0));
    }
    ~PrivateXServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool running() const { return pid > 0 && !name.empty(); }

    pid_t pid = -1;
    std::string name;
};

bool setRootProperty(const std::string& displayName, const std::vector<uint8_t>* bytes)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    Atom atom = XInternAtom(display, "_ICC_PROFILE", False);
    if (bytes)
        XChangeProperty(display, DefaultRootWindow(display), atom, XA_CARDINAL, 8,
                        PropModeReplace, bytes->data(), int(bytes->size()));
    else
        XDeleteProperty(display, DefaultRootWindow(display), atom);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace

TEST(DisplayProfileTest, ReadsTheRootWindowProperty)
{
    // The set-up scripts install Xvfb, so a server that does not start is a failure.
    PrivateXServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    // No property yet: no profile.
    EXPECT_TRUE(platform::readX11IccProfile(server.name.c_str()).empty());

    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    ASSERT_TRUE(setRootProperty(server.name, &bytes));
    EXPECT_EQ(platform::readX11IccProfile(server.name.c_str()), bytes);

    ASSERT_TRUE(setRootProperty(server.name, nullptr));
    EXPECT_TRUE(platform::readX11IccProfile(server.name.c_str()).empty());
}

TEST(DisplayProfileTest, NoDisplayGivesNoProfile)
{
    EXPECT_TRUE(platform::readX11IccProfile(":9876").empty());
}

// Whatever the machine has (a display with or without a profile, or none), every
// thread sees the same cached answer.
TEST(DisplayProfileTest, SameAnswerFromEveryThread)
{
    const std::vector<uint8_t> first = platform::displayIccProfile();
    std::vector<std::vector<uint8_t>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = platform::displayIccProfile(); });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<uint8_t>& bytes : seen)
        EXPECT_EQ(bytes, first);
}

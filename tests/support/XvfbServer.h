// An X server of a test's own: Xvfb on a display number it picks itself,
// ended (and reaped) when the object goes, however the test ends.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/XScreen.h"

// Starts Xvfb with `screen` (WIDTHxHEIGHTxDEPTH); its process id, -1 when it
// could not start, and in `display` its name (":N"), empty when it gave none.
inline pid_t StartXvfb(std::string& display, const std::string& screen = "1024x768x24") {
    int fds[2];
    display.clear();
    if (pipe(fds) != 0) return -1;
    pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: by default the server resets itself whenever its last
        // client leaves, and a game connecting during that reset (right
        // after the readiness probe below, or after an earlier game ended)
        // finds no display.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
    // Ready is when a client gets in: on a loaded machine a game started as
    // soon as the number came found no display now and then ("x11 not
    // available"), though the same server took the next one a moment later.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!display.empty() && !XDisplayOpens(display) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return xvfb;
}

struct CXvfbServer {
    explicit CXvfbServer(const char* screen = "1024x768x24") : pid(StartXvfb(display, screen)) {}
    CXvfbServer(const CXvfbServer&) = delete;
    CXvfbServer& operator=(const CXvfbServer&) = delete;
    ~CXvfbServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::string display;
    pid_t pid;
};

// A full disk without root: while a CFileSizeLimit stands, no file of this
// process grows past the given size. A write past it fails with EFBIG (the
// signal it would raise is ignored meanwhile); the limit and the signal's
// handling the process had come back when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(uintmax_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

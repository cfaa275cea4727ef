#pragma once
// The process's umask set for a test, the old one back when this goes. The mask is the
// process's, not a thread's: only for a test that runs no other thread while this lives.
#include <sys/stat.h>
#include <sys/types.h>

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old;
};

#pragma once
// An environment variable set for a test: what it held before, or that it was unset, comes
// back when this goes. Without a value it only keeps the old state, for a test that sets
// the variable itself later.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
public:
    explicit ScopedEnv(std::string variable, const char* value = nullptr) : name(std::move(variable))
    {
        if (const char* old = std::getenv(name.c_str()))
            saved = old;
        if (value)
            ::setenv(name.c_str(), value, 1);
    }
    ~ScopedEnv()
    {
        if (saved)
            ::setenv(name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};

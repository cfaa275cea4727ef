// The product's debugger texts on the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "DebugOutput.h"
#include "TempFolder.h"

namespace {

// Each text is a line of its own, whether it ends its line or not.
TEST(DebugOutput, EachTextIsALineOfItsOwnOnStandardError)
{
    TempFolder folder;
    const std::string path = folder.path() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    win::OutputDebugStringA("no audio device found");
    win::OutputDebugStringA("Error: No default output device");
    win::OutputDebugStringA("");
    win::OutputDebugStringA("Host name = x \n");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}),
              "no audio device found\nError: No default output device\nHost name = x \n");
}

} // namespace

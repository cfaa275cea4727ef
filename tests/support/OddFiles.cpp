/*
 * Gives a reader three paths that are not regular files: a FIFO, a folder bearing the same name,
 * and /dev/null. These sit in a temporary folder of the object's own, which the destructor
 * deletes. returnsWithoutAWriter runs a read on its own thread; if the read blocks on the FIFO, it
 * opens the FIFO for writing again and again until the read returns.
 */
#include "OddFiles.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

OddFiles::OddFiles(const std::string& name, const std::string& fifoFolder)
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/brakmor-odd-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    // A FIFO made in fifoFolder lies outside folder, so the destructor's removal does not reach
    // it.
    const std::string fifo = (fifoFolder.empty() ? folder : fifoFolder) + "/" + name;
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    const std::string dir = folder + "/folder/" + name;
    std::filesystem::create_directories(dir);
    // fifo() reads the first entry, so the FIFO must stay first.
    list = {{"FIFO", fifo}, {"device", "/dev/null"}, {"folder", dir}};
}

OddFiles::~OddFiles()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(folder, ec);
}

bool OddFiles::returnsWithoutAWriter(const std::function<void()>& read) const
{
    auto done = std::async(std::launch::async, read);
    // Generous: a reader that refuses the path returns in microseconds.
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Each open by a waiting reader needs a writer of its own.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A non-blocking open for writing fails while no reader has the FIFO open, so a failed
        // open just retries on the next pass.
        const int fd = ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    // get rethrows anything read threw.
    done.get();
    return false;
}

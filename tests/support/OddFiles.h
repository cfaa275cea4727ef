#pragma once
// Paths that name no regular file, for the readers of outside files: a FIFO that no program
// writes to, a device and a folder. A reader must refuse each at once and change nothing.
#include <functional>
#include <string>
#include <vector>

struct OddPath {
    const char* kind;
    std::string path;
};

class OddFiles {
public:
    // name: the file name of the FIFO and of the folder (an extension a reader looks for);
    // the FIFO is made in fifoFolder when one is given.
    explicit OddFiles(const std::string& name = "odd.303", const std::string& fifoFolder = "");
    ~OddFiles();
    OddFiles(const OddFiles&) = delete;
    OddFiles& operator=(const OddFiles&) = delete;
    const std::vector<OddPath>& paths() const { return list; }
    const std::string& fifo() const { return list[0].path; }

    // Runs read. False when it did not come back by itself: it waited on the FIFO, which is
    // then opened for writing and closed, so that the read ends and the test goes on.
    bool returnsWithoutAWriter(const std::function<void()>& read) const;

private:
    std::string folder; // of its own, removed with the object
    std::vector<OddPath> list;
};

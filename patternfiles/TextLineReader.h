#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Reads a text file line by line: a line ends at LF, a CR LF pair counts as one line
// end, and a line longer than kMaxLineLength keeps only its start (the rest is
// skipped), so no file can make it hold more than that.
class TextLineReader {
public:
    static constexpr std::size_t kMaxLineLength = 4096;

    explicit TextLineReader(const std::string& path);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool isOpen() const { return file != nullptr; }
    // False at the end of the file.
    bool readLine(std::string& line);

private:
    std::FILE* file = nullptr;
};

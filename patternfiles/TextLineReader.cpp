/*
 * Owns a FILE opened from a path and closed in the destructor. readLine pulls one byte at a time
 * up to LF.
 */
#include "TextLineReader.h"

#include "FileAccess.h"

TextLineReader::TextLineReader(const std::string& path)
{
    if (!path.empty())
        file = win::openRegularFileStream(path);
}

TextLineReader::~TextLineReader()
{
    if (file)
        std::fclose(file);
}

bool TextLineReader::readLine(std::string& line)
{
    line.clear();
    if (!file)
        return false;
    int c = std::fgetc(file);
    // Only a read that finds no byte at all means the end, so a last line without LF is still
    // returned.
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (line.size() < kMaxLineLength)
            line.push_back(static_cast<char>(c));
    }
    if (c == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

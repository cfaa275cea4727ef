#pragma once
// Why a file was not written or read, in plain words for the user's note.
#include <string>

// From the errno of a failed write.
std::string whyNotWritten(int error);
// Of a file that loaded nothing: what opening it says, else that it holds nothing Brakmor reads.
std::string whyNotRead(const std::string& path);

#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small text tools shared by the host-name tests, the text-pattern readers and every writer
// of a bounded name. Only the space character (0x20) counts as a blank; letters fold as ASCII.

std::string trimSpaces(const std::string& text);
std::string removeSpaces(std::string text);
bool containsNoCase(std::string haystack, std::string needle);
void splitString(const std::string& text, char delimiter, std::vector<std::string>& out);

// How many bytes of text fit into maxBytes without splitting a UTF-8 character, and text
// cut to that length.
std::size_t utf8Fit(std::string_view text, std::size_t maxBytes);
std::string cutUtf8(const std::string& text, std::size_t maxBytes);

bool isAbleton(std::string hostName);
bool isRenoise(std::string hostName);
bool isMaschine(std::string hostName);

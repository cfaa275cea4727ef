#pragma once
#include <string>
#include <vector>

// Small text tools shared by the host-name tests and the text-pattern readers.
// Only the space character (0x20) counts as a blank; letters fold as ASCII.

std::string trimSpaces(const std::string& text);
std::string removeSpaces(std::string text);
bool containsNoCase(std::string haystack, std::string needle);
void splitString(const std::string& text, char delimiter, std::vector<std::string>& out);

bool isAbleton(std::string hostName);
bool isRenoise(std::string hostName);
bool isMaschine(std::string hostName);

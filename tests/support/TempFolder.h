#pragma once
#include <string>

// A fresh private folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return folder; }

private:
    std::string folder;
};

// Points the registry stand-in at a fresh folder for the lifetime of the object.
class ScopedRegistry {
public:
    ScopedRegistry();
    ~ScopedRegistry();
    const std::string& path() const { return folder.path(); }

private:
    TempFolder folder;
};

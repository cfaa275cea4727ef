#pragma once
// A file dialog for one file to open or save, run by an outside chooser (zenity, or kdialog
// when zenity is missing) without blocking the user-interface thread. When it ends the
// delegate's notify gets kSelectEndMessage; the chosen paths (UTF-8) are then available, none
// when the user cancelled or no chooser is installed.
#include "CBaseObject.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace VSTGUI {

class CFrame;
class CVSTGUITimer;

class CFileExtension {
public:
    CFileExtension(UTF8StringPtr desc, UTF8StringPtr ext, UTF8StringPtr mimeType = nullptr, int32_t macType = 0)
        : description(desc ? desc : ""), extension(ext ? ext : "")
    {
    }
    const std::string& getDescription() const { return description; }
    const std::string& getExtension() const { return extension; }

private:
    std::string description;
    std::string extension;
};

class CNewFileSelector : public CBaseObject {
public:
    enum Style { kSelectFile, kSelectSaveFile, kSelectDirectory };
    enum class Chooser { Zenity, KDialog };
    static constexpr IdStringPtr kSelectEndMessage = "CNewFileSelector Select End Message";

    static CNewFileSelector* create(CFrame* parent = nullptr, Style style = kSelectFile);
    ~CNewFileSelector() override;

    void setTitle(UTF8StringPtr title);
    void setInitialDirectory(UTF8StringPtr path);
    void setDefaultSaveName(UTF8StringPtr name);
    void addFileExtension(const CFileExtension& extension);
    void setAllowMultiFileSelection(bool state) {}

    // Starts the dialog; false when one is running already or the chooser could not start.
    bool run(CBaseObject* delegate);
    // Ends a running dialog as if cancelled (the delegate is told).
    void cancel();
    bool isRunning() const { return running; }

    // For the user: why the last run could show no dialog; empty when one was shown.
    const std::string& getProblem() const { return problem; }

    uint32_t getNumSelectedFiles() const { return static_cast<uint32_t>(result.size()); }
    UTF8StringPtr getSelectedFile(uint32_t index) const;

    // The chooser program and its kind; an empty path looks for zenity, then kdialog, in PATH.
    static void setChooser(const std::string& programPath, Chooser kind);

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    // The command line of the dialog for a chooser (exposed for tests).
    std::vector<std::string> commandLine(const std::string& program, Chooser kind) const;

private:
    explicit CNewFileSelector(Style style);
    void poll();
    void finish();

    Style style;
    std::string title;
    std::string initialDirectory;
    std::string defaultSaveName;
    std::vector<CFileExtension> extensions;
    std::vector<std::string> result;
    CBaseObject* delegate = nullptr;
    CVSTGUITimer* timer = nullptr;
    pid_t child = -1;
    int output = -1;
    int outputEndedTicks = 0; // polls since the chooser closed its output
    std::string collected;
    std::string problem;
    bool running = false;
};

} // namespace VSTGUI

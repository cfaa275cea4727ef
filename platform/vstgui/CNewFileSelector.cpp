/*
 * Shows a file dialog by spawning zenity or kdialog as a child process whose stdout is a
 * nonblocking pipe, then polls that pipe and the child on a timer. run builds the arguments with
 * commandLine, starts the child and starts the timer. Each tick reaches poll through notify; poll
 * drains the output, reaps the child and then calls finish. finish turns the collected text into
 * at most one result path, tells the delegate and releases the reference that run took. The
 * running flag makes finish happen once per run, whether it comes from poll or from cancel.
 */
#include "CNewFileSelector.h"

#include "CVSTGUITimer.h"
#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VSTGUI {

namespace {

// Timer period of poll, in milliseconds.
constexpr uint32_t kPollMs = 50;
// Polls a chooser may linger after closing its output: a second.
constexpr int kLingerTicks = 20;

// A process-wide chooser shared by every selector; it is set by setChooser, and an empty path
// makes run search PATH.
std::string chooserPath;
CNewFileSelector::Chooser chooserKind = CNewFileSelector::Chooser::Zenity;

// Walks PATH entry by entry, splitting at ':', and returns the first candidate that is executable;
// with PATH unset it searches /usr/bin and /bin. For PATH "/opt:/usr/bin" and "zenity" it tries
// /opt/zenity, then /usr/bin/zenity. Empty entries, such as those in "a::b" or after a trailing
// ':', are skipped.
bool findInPath(const char* name, std::string& path)
{
    const char* env = std::getenv("PATH");
    std::string dirs = env ? env : "/usr/bin:/bin";
    size_t pos = 0;
    // Using <= lets the last entry be tried when no ':' follows it; pos passes the size only after
    // that entry.
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(pos, end - pos) + "/" + name;
        if (end > pos && ::access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

// Patterns of a filter, "*.303"; an extension without letters of its own matches every file.
std::string pattern(const CFileExtension& e)
{
    return e.getExtension().empty() ? "*" : "*." + e.getExtension();
}

} // namespace

void CNewFileSelector::setChooser(const std::string& programPath, Chooser kind)
{
    chooserPath = programPath;
    chooserKind = kind;
}

CNewFileSelector* CNewFileSelector::create(CFrame*, Style style)
{
    return new CNewFileSelector(style);
}

CNewFileSelector::CNewFileSelector(Style s) : style(s) {}

CNewFileSelector::~CNewFileSelector()
{
    win::endChild(child);
    if (output >= 0)
        ::close(output);
    if (timer) {
        timer->stop();
        timer->forget();
    }
}

void CNewFileSelector::setTitle(UTF8StringPtr t)
{
    title = t ? t : "";
}

void CNewFileSelector::setInitialDirectory(UTF8StringPtr path)
{
    initialDirectory = path ? path : "";
}

void CNewFileSelector::setDefaultSaveName(UTF8StringPtr name)
{
    defaultSaveName = name ? name : "";
}

void CNewFileSelector::addFileExtension(const CFileExtension& extension)
{
    extensions.push_back(extension);
}

UTF8StringPtr CNewFileSelector::getSelectedFile(uint32_t index) const
{
    return index < result.size() ? result[index].c_str() : nullptr;
}

// Zenity gets --key=value options and one --file-filter per extension. kdialog gets the mode, a
// positional start path and one filter argument of newline-separated "pattern|description" lines,
// which is left out when selecting a directory.
std::vector<std::string> CNewFileSelector::commandLine(const std::string& program, Chooser kind) const
{
    // Every piece is one argument of its own: no shell ever reads the title or the names.
    std::vector<std::string> args{program};
    // The trailing slash lets the save name be appended directly: "/home/u" and "a.txt" give
    // "/home/u/a.txt".
    std::string start = initialDirectory;
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (kind == Chooser::Zenity) {
        args.push_back("--file-selection");
        if (!title.empty())
            args.push_back("--title=" + title);
        if (style == kSelectSaveFile) {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        if (style == kSelectDirectory)
            args.push_back("--directory");
        if (style == kSelectSaveFile && !defaultSaveName.empty())
            args.push_back("--filename=" + start + defaultSaveName);
        else if (!start.empty())
            args.push_back("--filename=" + start);
        for (const CFileExtension& e : extensions)
            args.push_back("--file-filter=" + e.getDescription() + " | " + pattern(e));
        return args;
    }
    if (!title.empty()) {
        args.push_back("--title");
        args.push_back(title);
    }
    args.push_back(style == kSelectSaveFile    ? "--getsavefilename"
                   : style == kSelectDirectory ? "--getexistingdirectory"
                                               : "--getopenfilename");
    // For saving, kdialog's start argument is the directory plus the save name, with "./" in front
    // of a bare name; otherwise it is the directory, or "." when none is set.
    args.push_back(style == kSelectSaveFile ? (start.empty() ? std::string("./") : start) + defaultSaveName
                                            : (start.empty() ? std::string(".") : start));
    if (style != kSelectDirectory && !extensions.empty()) {
        std::string filter;
        for (const CFileExtension& e : extensions) {
            if (!filter.empty())
                filter += "\n";
            filter += pattern(e) + "|" + e.getDescription();
        }
        args.push_back(filter);
    }
    return args;
}

bool CNewFileSelector::run(CBaseObject* d)
{
    // A second run while one is active, or a run without a delegate, is refused before any state
    // changes.
    if (running || !d)
        return false;
    delegate = d;
    result.clear();
    collected.clear();
    problem.clear();

    std::string program = chooserPath;
    Chooser kind = chooserKind;
    // With no chooser set, zenity is preferred over kdialog; if neither is found, program stays
    // empty and the run goes on so that it can report a problem.
    if (program.empty()) {
        if (findInPath("zenity", program))
            kind = Chooser::Zenity;
        else if (findInPath("kdialog", program))
            kind = Chooser::KDialog;
    }
    running = true;
    remember(); // until the delegate has the result
    // The timer is created once and reused by later runs; the destructor stops and releases it.
    if (!timer)
        timer = new CVSTGUITimer(this, kPollMs);

    // Even without a chooser, run returns true: the first tick finds no output and no child, and
    // finish tells the delegate with no result while problem stays set.
    if (program.empty()) {
        problem = "No file dialog can be shown: install zenity or kdialog.";
        std::fprintf(stderr, "Brakmor: no file dialog can be shown: install zenity or kdialog\n");
    } else {
        std::vector<std::string> args = commandLine(program, kind);
        std::vector<char*> argv;
        // argv points into args, so args must outlive the spawn; data() gives the non-const char*
        // that an argv array holds.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        // Both pipe ends are close-on-exec, and the dup2 onto descriptor 1 makes a copy without
        // that flag, so the chooser inherits only its stdout; its stdin is /dev/null.
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            const pid_t pid = win::startChild(program.c_str(), argv.data(), &actions);
            if (pid > 0) {
                child = pid;
                outputEndedTicks = 0;
                // Nonblocking reads let poll take whatever is waiting and return on EAGAIN instead
                // of stalling the thread the timer runs on.
                output = fds[0];
                ::fcntl(output, F_SETFL, O_NONBLOCK);
            } else {
                problem = "The file dialog " + program + " could not be started.";
                std::fprintf(stderr, "Brakmor: the file dialog %s could not be started\n", program.c_str());
                ::close(fds[0]);
            }
            // The parent then closes its write end, so that reading reaches end of file once the
            // chooser closes its stdout.
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
        } else {
            // With no pipe there is no child, so the first poll finishes with no result.
            problem = "The file dialog " + program + " could not be started.";
        }
    }
    // The answer always comes from the run loop, never from inside run().
    timer->start();
    return true;
}

void CNewFileSelector::cancel()
{
    if (!running)
        return;
    // The child is ended and the pipe closed before finish, so finish finds nothing collected and
    // the delegate gets zero files.
    win::endChild(child);
    child = -1;
    if (output >= 0) {
        ::close(output);
        output = -1;
    }
    collected.clear();
    finish();
}

CMessageResult CNewFileSelector::notify(CBaseObject* sender, IdStringPtr message)
{
    // Only ticks from this selector's own timer are handled; other messages fall through as
    // unknown.
    if (sender == timer && timer) {
        poll();
        return kMessageNotified;
    }
    return kMessageUnknown;
}

void CNewFileSelector::poll()
{
    if (!running)
        return;
    // Reads until the pipe would block, in which case poll returns and tries again on the next
    // tick. End of file or any other error closes the pipe and moves on to the child.
    if (output >= 0) {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n > 0) {
                // A path is short; anything longer than this is no answer of a file dialog.
                if (collected.size() < 65536)
                    collected.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return; // still open
            break;      // end of output
        }
        ::close(output);
        output = -1;
    }
    if (child > 0) {
        int status = 0;
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        // Its answer is whole once it exits; one that lingers after closing its output is
        // given a moment, then ended without an answer.
        if (reaped == 0 && ++outputEndedTicks < kLingerTicks)
            return;
        // A zero here means the linger time ran out, so the child is ended; a negative value means
        // waitpid failed.
        if (reaped == 0)
            win::endChild(child);
        child = -1;
        // Only a normal exit with status 0 keeps the text; a signal, a nonzero status, a waitpid
        // failure or a forced end all discard it.
        if (reaped <= 0 || !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            collected.clear();
    }
    finish();
}

void CNewFileSelector::finish()
{
    running = false;
    if (timer)
        timer->stop();
    // Strips the trailing line endings: "/tmp/a.303\n" becomes "/tmp/a.303".
    while (!collected.empty() && (collected.back() == '\n' || collected.back() == '\r'))
        collected.pop_back();
    // Text with an inner newline or NUL is not taken as a single path, so the result stays empty.
    if (!collected.empty() && collected.find('\n') == std::string::npos && collected.find('\0') == std::string::npos)
        result.push_back(collected);
    collected.clear();
    // The delegate is cleared, and running is already false, before notify; a run started from
    // inside the notification therefore begins from a fresh state.
    CBaseObject* d = delegate;
    delegate = nullptr;
    if (d)
        d->notify(this, kSelectEndMessage);
    // Balances the remember in run, as the last step of finish.
    forget();
}

} // namespace VSTGUI

#pragma once
// A stand-in for the file dialog: a program named zenity that says who it is and stays on the
// screen until it is ended, one that ignores SIGTERM if asked. Perl keeps the signal state it
// was given (a shell would clear the mask) and hands it on to the sleep it turns into, so the
// process shows what its starter gave it.
#include <string>
#include <sys/types.h>

namespace brakmor::test {

class StandInDialog {
public:
    // Writes folder/zenity; put the folder first in PATH.
    StandInDialog(const std::string& folder, bool ignoresTerm);

    // The dialog's pid once it runs as the sleep it turns into; 0 before.
    pid_t running() const;

    // A field of a process's status in /proc ("SigBlk", "State"); empty when there is no such
    // process.
    static std::string status(pid_t process, const std::string& field);
    // Which signals the process ignores, but for the two real-time signals the C library
    // reserves: its spawn keeps them ignored, and the child's own C library takes them over.
    static unsigned long long ignoredSignals(pid_t process);

private:
    std::string pidFile;
};

} // namespace brakmor::test

/*
 * Writes a Perl script named zenity that records its pid in a file, then replaces itself with
 * sleep under the same pid; running confirms the switch through /proc before trusting the pid.
 */
#include "StandInDialog.h"

#include <filesystem>
#include <fstream>

namespace brakmor::test {

StandInDialog::StandInDialog(const std::string& folder, bool ignoresTerm) : pidFile(folder + "/dialog.pid")
{
    // Clears a pid file left by an earlier run, so running cannot report a stale process.
    std::filesystem::remove(pidFile);
    const std::string script = folder + "/zenity";
    // The pid goes to a .new file renamed into place, so a reader never sees half a number; exec
    // keeps the pid, so it is the sleep's.
    std::ofstream(script) << "#!/usr/bin/perl\n"
                          << (ignoresTerm ? "$SIG{TERM} = 'IGNORE';\n" : "") << "open(my $f, '>', '" << pidFile
                          << ".new') or die;\n"
                          << "print $f \"$$\\n\";\n"
                          << "close($f);\n"
                          << "rename('" << pidFile << ".new', '" << pidFile << "');\n"
                          << "exec('sleep', '120');\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

pid_t StandInDialog::running() const
{
    std::ifstream in(pidFile);
    pid_t pid = 0;
    // Reads 0 until the file exists and the process is named sleep.
    return in >> pid && pid > 0 && status(pid, "Name") == "sleep" ? pid : 0;
}

std::string StandInDialog::status(pid_t process, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
    return {};
}

unsigned long long StandInDialog::ignoredSignals(pid_t process)
{
    const std::string mask = status(process, "SigIgn");
    // No such process gives all bits set; otherwise the hex mask with bits 31 and 32 cleared.
    return mask.empty() ? ~0ull : std::stoull(mask, nullptr, 16) & ~(3ull << 31);
}

} // namespace brakmor::test

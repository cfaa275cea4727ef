// File dialogs through an outside chooser: a scripted fake stands in for zenity and kdialog.
#include "CNewFileSelector.h"
#include "HeadlessClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace VSTGUI;

namespace brakmor::test {

namespace {

// Counts end notifications and copies the selected files at each end; any other message gives
// kMessageUnknown.
struct Delegate : CBaseObject {
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (std::string(message) != CNewFileSelector::kSelectEndMessage)
            return kMessageUnknown;
        auto* selector = static_cast<CNewFileSelector*>(sender);
        ++ends;
        // Files are cleared at each end, so they always reflect the most recent one.
        files.clear();
        for (uint32_t i = 0; i < selector->getNumSelectedFiles(); ++i)
            files.push_back(selector->getSelectedFile(i));
        return kMessageNotified;
    }
    int ends = 0;
    std::vector<std::string> files;
};

class FileSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the process id and test name, so separate runs and tests never
        // share scripts or argument files.
        folder = std::filesystem::temp_directory_path() /
                 ("brakmor-chooser-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // setChooser is called on the class, so the setting outlives any one selector; resetting
        // it keeps one test's fake out of the next.
        CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity);
        std::filesystem::remove_all(folder);
    }
    // A chooser that records its arguments, prints `answer` and exits with `code`.
    std::string fakeChooser(const std::string& answer, int code)
    {
        const std::string path = (folder / "chooser").string();
        std::ofstream script(path);
        // The script writes each argument on its own line to args, prints the answer with no added
        // newline, and exits with the code.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (folder / "args").string()
               << "'\nprintf '%s' '" << answer << "'\nexit " << code << "\n";
        script.close();
        // owner_all includes execute, so the script can be run directly.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::vector<std::string> recordedArgs()
    {
        // If the chooser never ran there is no args file, and the result is an empty vector.
        std::ifstream in(folder / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Advances the fake clock while the chooser runs in real time.
    bool waitForEnd(const Delegate& d, int ends = 1)
    {
        // The wait is bounded at ten seconds of real time. Each round moves the headless clock 50
        // ms so timers driven by it fire, then sleeps 5 ms for the real child process.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (d.ends < ends && std::chrono::steady_clock::now() < end) {
            HeadlessClock::advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // This is true only when exactly the expected number of ends arrived.
        return d.ends == ends;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(FileSelectorTest, SaveDialogGetsTitleFilterAndNameAndReportsTheUtf8Path)
{
    // The answer carries a trailing newline, which the reported path must not contain; the other
    // bytes must arrive unchanged.
    CNewFileSelector::setChooser(fakeChooser("/tmp/B\xC3\xA4ssline 7.303\n", 0), CNewFileSelector::Chooser::Zenity);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile);
    selector->setTitle("Export acid pattern");
    selector->addFileExtension(CFileExtension("Brakmor pattern file", "303"));
    selector->setDefaultSaveName("Bassline 7.303");
    ASSERT_TRUE(selector->run(&delegate));
    EXPECT_EQ(delegate.ends, 0) << "the answer never comes from inside run";
    EXPECT_FALSE(selector->run(&delegate)) << "one dialog at a time";
    // Forgetting right after run is allowed because the running dialog keeps its own reference
    // until it ends.
    selector->forget(); // the running dialog keeps itself alive
    ASSERT_TRUE(waitForEnd(delegate));
    ASSERT_EQ(delegate.files.size(), 1u);
    EXPECT_EQ(delegate.files[0], "/tmp/B\xC3\xA4ssline 7.303");

    const std::vector<std::string> args = recordedArgs();
    // Each expected argument is looked up anywhere in the recorded list, so their order is not
    // checked.
    for (const char* expected : {"--file-selection", "--title=Export acid pattern", "--save",
                                 "--filename=Bassline 7.303", "--file-filter=Brakmor pattern file | *.303"})
        EXPECT_NE(std::find(args.begin(), args.end(), expected), args.end()) << expected;
    // Once the dialog has ended, no timer may be left running.
    EXPECT_EQ(HeadlessClock::runningTimers(), 0u);
}

TEST_F(FileSelectorTest, CancelFailureAndOddAnswersGiveNoFile)
{
    struct Case {
        const char* name;
        std::string answer;
        int code;
    };
    // A cancel, a failing exit with text, a two-line answer and an empty success: each must still
    // end once, with no file.
    const Case cases[] = {
        {"cancelled", "", 1},
        {"error exit with text", "/tmp/x.303", 5},
        {"two lines", "/tmp/a.303\n/tmp/b.303", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        CNewFileSelector::setChooser(fakeChooser(c.answer, c.code), CNewFileSelector::Chooser::Zenity);
        Delegate delegate;
        CNewFileSelector* selector = CNewFileSelector::create();
        ASSERT_TRUE(selector->run(&delegate));
        selector->forget();
        ASSERT_TRUE(waitForEnd(delegate)) << c.name;
        EXPECT_TRUE(delegate.files.empty()) << c.name;
    }
}

TEST_F(FileSelectorTest, WithoutAnyChooserTheDialogCancelsAndSaysWhy)
{
    // PATH is pointed at the fresh test folder, which holds no chooser, so neither program can be
    // found.
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", folder.c_str(), 1);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(selector->run(&delegate));
    selector->forget();
    const bool ended = waitForEnd(delegate);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(delegate.files.empty());
    EXPECT_NE(err.find("install zenity or kdialog"), std::string::npos) << err;
}

TEST_F(FileSelectorTest, TitlesAndNamesReachTheChooserAsTheyAre)
{
    const std::string marker = (folder / "touched").string();
    CNewFileSelector::setChooser(fakeChooser("", 1), CNewFileSelector::Chooser::Zenity);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile);
    // The title holds both shell command-substitution forms; if either were run, the marker file
    // would appear.
    const std::string title = "$(touch " + marker + "); `touch " + marker + "`";
    selector->setTitle(title.c_str());
    selector->setDefaultSaveName("a'b\".303");
    ASSERT_TRUE(selector->run(&delegate));
    selector->forget();
    ASSERT_TRUE(waitForEnd(delegate));
    // With no marker and the arguments recorded verbatim, title and name reached the chooser as
    // plain arguments.
    EXPECT_FALSE(std::filesystem::exists(marker));
    const std::vector<std::string> args = recordedArgs();
    EXPECT_NE(std::find(args.begin(), args.end(), "--title=" + title), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "--filename=a'b\".303"), args.end());
}

TEST_F(FileSelectorTest, KdialogCommandLines)
{
    // commandLine only builds the argument vector; nothing is run, and create() with no arguments
    // gives an open dialog.
    CNewFileSelector* open = CNewFileSelector::create();
    open->setTitle("Import acid pattern");
    open->addFileExtension(CFileExtension("Brakmor pattern", "303"));
    open->addFileExtension(CFileExtension("ABL pattern", "pat"));
    // For kdialog, --title and its value are separate arguments and the start folder is ".". The
    // filters are joined by newlines, each as "*.ext|description".
    EXPECT_EQ(open->commandLine("kdialog", CNewFileSelector::Chooser::KDialog),
              (std::vector<std::string>{"kdialog", "--title", "Import acid pattern", "--getopenfilename", ".",
                                        "*.303|Brakmor pattern\n*.pat|ABL pattern"}));
    open->forget();
    CNewFileSelector* save = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile);
    save->setDefaultSaveName("bank.b303");
    save->addFileExtension(CFileExtension("Brakmor pattern bank", "b303"));
    // With no title set, no --title appears; the default name is appended to "./".
    EXPECT_EQ(save->commandLine("kdialog", CNewFileSelector::Chooser::KDialog),
              (std::vector<std::string>{"kdialog", "--getsavefilename", "./bank.b303", "*.b303|Brakmor pattern bank"}));
    save->forget();
}

TEST_F(FileSelectorTest, CancelEndsARunningChooser)
{
    const std::string path = (folder / "slow").string();
    {
        std::ofstream script(path);
        // exec makes the script's own process the sleeper, so ending it ends the chooser.
        script << "#!/bin/sh\nexec sleep 30\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    CNewFileSelector::setChooser(path, CNewFileSelector::Chooser::Zenity);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create();
    ASSERT_TRUE(selector->run(&delegate));
    // 200 ms on the fake clock while the chooser still sleeps gives no end yet.
    HeadlessClock::advance(200);
    EXPECT_EQ(delegate.ends, 0);
    selector->cancel();
    // cancel() delivers the end before it returns.
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_TRUE(delegate.files.empty());
    selector->forget();
}

// A chooser that ignores SIGTERM, or closes its output and stays, never holds the caller more
// than a moment: it is killed and reaped, and the dialog ends without a file.
TEST_F(FileSelectorTest, AChooserThatWillNotEndIsKilledWithoutHoldingTheCaller)
{
    const std::string pidFile = (folder / "pid").string();
    const struct {
        const char* name;
        const char* before; // what the chooser does before it waits
        bool cancelled;     // ended by cancel(), else by its own closed output
    } cases[] = {
        {"ignores SIGTERM, cancelled", "", true},
        {"answers, closes its output and stays", "printf '/tmp/x.303'\nexec >&-\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(pidFile);
        const std::string path = (folder / "stubborn").string();
        {
            std::ofstream script(path);
            // trap '' TERM makes the shell, and the sleep it execs, ignore SIGTERM. The pid is
            // written after the before step, so in the second case the answer is printed and
            // output closed once the file exists.
            script << "#!/bin/sh\ntrap '' TERM\n" << c.before << "echo $$ > '" << pidFile << "'\nexec sleep 30\n";
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        CNewFileSelector::setChooser(path, CNewFileSelector::Chooser::Zenity);
        Delegate delegate;
        CNewFileSelector* selector = CNewFileSelector::create();
        ASSERT_TRUE(selector->run(&delegate));
        selector->forget();
        pid_t chooser = 0;
        // This polls for up to 500 rounds of 10 ms, five seconds, for the chooser to write its
        // pid.
        for (int i = 0; i < 500 && chooser <= 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(pidFile);
            in >> chooser;
        }
        ASSERT_GT(chooser, 0) << "the chooser never started";

        const auto start = std::chrono::steady_clock::now();
        if (c.cancelled)
            selector->cancel();
        else
            ASSERT_TRUE(waitForEnd(delegate));
        // It must end within five seconds even though the chooser sleeps 30 and ignores SIGTERM.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(delegate.ends, 1);
        EXPECT_TRUE(delegate.files.empty());
        // No /proc entry means the process was both killed and reaped, not left as a zombie.
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(chooser))) << "killed and reaped";
    }
}

} // namespace brakmor::test

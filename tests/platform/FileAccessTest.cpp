// Opening outside files: only regular files, never waiting on the open.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileAccess.h"
#include "FileStream.h"
#include "OddFiles.h"
#include "ScopedUmask.h"
#include "TempFolder.h"
#include "WinRegistry.h"

namespace {

TEST(FileAccess, ARegularFileOpensForBlockingReadsNotInheritedByOtherPrograms)
{
    TempFolder folder;
    const std::string path = folder.path() + "/a.303";
    std::ofstream(path) << "bkm3patt";
    const int fd = win::openRegularFile(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[8];
    EXPECT_EQ(::read(fd, bytes, 8), 8);
    ::close(fd);

    std::FILE* f = win::openRegularFileStream(path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'b');
    std::fclose(f);

    errno = 0;
    EXPECT_EQ(win::openRegularFile(folder.path() + "/missing.303"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(win::openRegularFile(""), -1);
}

size_t openDescriptors()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(FileAccess, AFifoADeviceOrAFolderIsRefusedWithoutWaiting)
{
    const OddFiles odd;
    const size_t descriptors = openDescriptors();
    for (const OddPath& p : odd.paths()) {
        SCOPED_TRACE(p.kind);
        int fd = 0;
        std::FILE* f = reinterpret_cast<std::FILE*>(1);
        int error = 0;
        EXPECT_TRUE(odd.returnsWithoutAWriter([&] {
            fd = win::openRegularFile(p.path);
            error = errno;
            f = win::openRegularFileStream(p.path);
        }));
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(error, EINVAL);
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "a refused open keeps no descriptor";
}

// The VST3 file stream reads bank files and presets; the registry reads its key files.
TEST(FileAccess, TheFileStreamAndTheRegistryRefuseWhatIsNoRegularFile)
{
    const OddFiles odd("hostsettings.reg");
    for (const OddPath& p : odd.paths()) {
        SCOPED_TRACE(p.kind);
        bool opened = true;
        EXPECT_TRUE(odd.returnsWithoutAWriter([&] { opened = bool(Steinberg::FileStream::open(p.path, "rb")); }));
        EXPECT_FALSE(opened);
    }

    // A key file that turned into a FIFO after the key was opened reads as empty.
    ScopedRegistry reg;
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr, 0,
                                   win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    const std::string file = reg.path() + "/Veldrinax/Brakmor/hostsettings.reg";
    ASSERT_EQ(std::remove(file.c_str()), 0);
    const OddFiles keyFile("hostsettings.reg", reg.path() + "/Veldrinax/Brakmor");
    win::LONG result = win::ERROR_SUCCESS;
    EXPECT_TRUE(keyFile.returnsWithoutAWriter([&] {
        win::DWORD size = 0;
        result = win::RegQueryValueExA(key, "synctype", nullptr, nullptr, nullptr, &size);
    }));
    EXPECT_EQ(result, win::ERROR_FILE_NOT_FOUND);
    win::RegCloseKey(key);
}

TEST(FileAccess, AReplacedFileIsWholeAndNoTemporaryFileStays)
{
    TempFolder folder;
    const std::string path = folder.path() + "/new/folder/state.bin";
    ASSERT_TRUE(win::replaceFileAtomically(path, "first", 5));
    ASSERT_TRUE(win::replaceFileAtomically(path, "second", 6));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "second");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path() + "/new/folder"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    // A folder in the way: nothing is written, nothing stays behind.
    EXPECT_FALSE(win::replaceFileAtomically(folder.path() + "/new", "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/new"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// A file kept behind a link of the user's stays so: the write replaces the file at the end
// of the links. A link of someone else's is not followed, nor a loop.
TEST(FileAccess, AReplacedFileIsWrittenThroughTheUsersLinks)
{
    TempFolder folder;
    const std::string dir = folder.path();
    std::filesystem::create_directories(dir + "/kept");
    std::filesystem::create_symlink("kept/middle", dir + "/state.bin");
    std::filesystem::create_symlink(dir + "/kept/end.bin", dir + "/kept/middle");
    EXPECT_EQ(win::writeTarget(dir + "/state.bin"), dir + "/kept/end.bin");
    ASSERT_TRUE(win::replaceFileAtomically(dir + "/state.bin", "first", 5)) << "made at the end of the links";
    ASSERT_TRUE(win::replaceFileAtomically(dir + "/state.bin", "second", 6));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/state.bin"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/kept/middle"));
    std::ifstream in(dir + "/kept/end.bin");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/kept"), {}), 2) << "no temporary stays";

    // No folder is made at the far end of a link.
    std::filesystem::create_symlink(dir + "/gone/end.bin", dir + "/dangling");
    EXPECT_FALSE(win::replaceFileAtomically(dir + "/dangling", "x", 1));
    EXPECT_FALSE(std::filesystem::exists(dir + "/gone"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/dangling"));

    std::filesystem::create_symlink("loop", dir + "/loop");
    EXPECT_EQ(win::writeTarget(dir + "/loop"), "");
    EXPECT_FALSE(win::replaceFileAtomically(dir + "/loop", "x", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/loop"));

    // Someone else's link, as in a shared folder, is replaced like a file: nothing of its
    // target's is touched. Only root can make one.
    if (::geteuid() == 0) {
        std::ofstream(dir + "/theirs.txt") << "theirs";
        std::filesystem::create_symlink(dir + "/theirs.txt", dir + "/shared.bin");
        ASSERT_EQ(::lchown((dir + "/shared.bin").c_str(), 4321, 4321), 0);
        EXPECT_EQ(win::writeTarget(dir + "/shared.bin"), dir + "/shared.bin");
        ASSERT_TRUE(win::replaceFileAtomically(dir + "/shared.bin", "mine", 4));
        EXPECT_FALSE(std::filesystem::is_symlink(dir + "/shared.bin"));
        std::ifstream theirs(dir + "/theirs.txt");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(theirs)), {}), "theirs");
    }
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Makes path look written an hour ago, by a writer long quiet. A link itself, not its file.
void backdate(const std::string& path)
{
    const auto longAgo = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - std::chrono::hours(1));
    const timespec when[2] = {{longAgo, 0}, {longAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A group new files of this user do not get, that the user may give a file; root may give any.
std::optional<gid_t> anotherGroup()
{
    if (::geteuid() == 0)
        return gid_t(4321);
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    for (gid_t g : groups)
        if (g != ::getegid())
            return g;
    return std::nullopt;
}

// A file written for the user is made as any other program makes one, so a pattern can be
// shared; one written over keeps who could read it. The program's own files stay private.
TEST(FileAccess, AUsersFileGetsTheUmasksModeOrTheReplacedFilesAndAKeptFileIsPrivate)
{
    constexpr mode_t kNone = 0;
    const struct {
        mode_t umask;
        mode_t before; // kNone: no file yet
        win::Access access;
        mode_t after;
    } cases[] = {
        {022, kNone, win::Access::kUsers, 0644}, {077, kNone, win::Access::kUsers, 0600},
        {002, kNone, win::Access::kUsers, 0664}, {077, 0664, win::Access::kUsers, 0664},
        {000, 0640, win::Access::kUsers, 0640},  {022, 0600, win::Access::kUsers, 0600},
        {022, kNone, win::Access::kKept, 0600},  {000, kNone, win::Access::kKept, 0600},
        {000, 0644, win::Access::kKept, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << ", before " << c.before << ", "
                                        << (c.access == win::Access::kUsers ? "the user's" : "kept"));
        TempFolder folder;
        const std::string path = folder.path() + "/Bass.303";
        if (c.before != kNone) {
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        }
        const ScopedUmask mask(c.umask);
        std::string temporary;
        const int fd = win::makeTemporaryBeside(path, temporary, c.access);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        ::close(fd);
    }

    // The kept files through their writer: made private whatever the umask, and kept so.
    TempFolder folder;
    const std::string kept = folder.path() + "/settings.reg";
    const ScopedUmask mask(002);
    ASSERT_TRUE(win::replaceFileAtomically(kept, "first", 5));
    EXPECT_EQ(modeOf(kept), 0600);
    ASSERT_TRUE(win::replaceFileAtomically(kept, "second", 6));
    EXPECT_EQ(modeOf(kept), 0600);
}

TEST(FileAccess, AUsersFileReplacedKeepsItsGroup)
{
    const std::optional<gid_t> group = anotherGroup();
    if (!group)
        GTEST_SKIP() << "this user has no second group";
    TempFolder folder;
    const std::string path = folder.path() + "/Shared.303";
    std::ofstream(path) << "old";
    ASSERT_EQ(::chown(path.c_str(), uid_t(-1), *group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    std::string temporary;
    const int fd = win::makeTemporaryBeside(path, temporary, win::Access::kUsers);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_gid, *group);
    EXPECT_EQ(st.st_mode & 07777, 0660);
    ::close(fd);
}

// A write killed before its rename leaves its temporary; the sweep at the next start removes
// that one and no file of the user's, whatever its name, nor a leftover of an older writer
// that a user's file could not be told from, nor a link or a folder by a temporary's name.
TEST(FileAccess, TheSweepRemovesAKilledWritesTemporaryAndNoFileOfTheUsers)
{
    TempFolder folder;
    const std::string path = folder.path() + "/state.bin";
    ASSERT_TRUE(win::replaceFileAtomically(path, "kept", 4));
    std::string temporary;
    const int fd = win::makeTemporaryBeside(path, temporary, win::Access::kKept);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), std::filesystem::path(folder.path()));
    EXPECT_EQ(::write(fd, "ha", 2), 2);
    ::close(fd); // the writer is gone, its lock with it
    const std::string mark = ".brakmor-write-";
    const std::vector<std::string> users = {".state.bin.backup",
                                            ".state.bin.before",
                                            ".state.bin.Ab12Cd",
                                            "state.bin.part",
                                            "state.bin~",
                                            ".state.bin" + mark + "Ab12C",
                                            ".state.bin" + mark + "Ab12Cd7",
                                            "state.bin" + mark + "Ab12Cd",
                                            ".other.bin" + mark + "Ab12Cd",
                                            ".state.bin" + mark + "Ab-2Cd",
                                            ".state.bin" + mark + "Ab 2Cd",
                                            ".state.bin" + mark + "Ab12C.",
                                            ".state.bin" + mark + "\u00e912Cd"};
    for (const std::string& name : users)
        std::ofstream(folder.path() + "/" + name) << "mine";
    std::ofstream(folder.path() + "/precious.txt") << "precious";
    std::filesystem::create_symlink(folder.path() + "/precious.txt", folder.path() + "/.state.bin" + mark + "Link12");
    std::filesystem::create_directory(folder.path() + "/.state.bin" + mark + "Folder");
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        backdate(e.path().string());

    win::removeAbandonedTemporaries(path);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    for (const std::string& name : users) {
        std::ifstream in(folder.path() + "/" + name);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "mine") << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() + "/.state.bin" + mark + "Link12"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/.state.bin" + mark + "Folder"));
    std::ifstream precious(folder.path() + "/precious.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(precious)), {}), "precious");
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "kept");
}

// A slow write, quiet for longer than the sweep waits, is still its writer's while it holds
// the temporary: a second start leaves it. Once the writer is gone, it goes.
TEST(FileAccess, TheSweepLeavesATemporaryItsWriterStillHolds)
{
    TempFolder folder;
    const std::string path = folder.path() + "/settings.reg";
    for (const win::Access access : {win::Access::kKept, win::Access::kUsers}) {
        std::string temporary;
        const int fd = win::makeTemporaryBeside(path, temporary, access);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "slow", 4), 4);
        backdate(temporary);
        win::removeAbandonedTemporaries(path);
        EXPECT_TRUE(std::filesystem::exists(temporary)) << "taken from its writer";
        ::close(fd);
        win::removeAbandonedTemporaries(path);
        EXPECT_FALSE(std::filesystem::exists(temporary));
    }
}

} // namespace

// The "b303" export and "ImportBank": files through the file stream.
#include "FileStream.h"
#include "FullDisk.h"
#include "ProcessorStateStream.h"
#include "StateTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace Steinberg;

namespace {

// Makes a fresh directory with mkdtemp, which replaces the six X characters in place, so the
// pattern must be a writable array rather than a literal. The destructor removes the directory and
// all it holds.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char pattern[] = "/tmp/brakmor-bank-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

void writeFile(const std::string& path, const Bytes& data)
{
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads or loads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

} // namespace

TEST(BankFile, ExportReadBackByImportRestoresTheBank)
{
    TempDir dir;
    BrakmorSynth a;
    changeEngine(a);
    const std::string path = dir.file("bank.b303");
    // A file of the user's by a name a writer could have picked is not written into.
    writeFile(path + ".part", Bytes{7});
    ASSERT_TRUE(saveBankFile(path, a.savedState()));
    // The two entries are the bank and the user's one-byte ".part" file, so the writer's temporary
    // is gone and never took that name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2) << "no temporary stays";
    EXPECT_EQ(std::filesystem::file_size(path + ".part"), 1u);

    MemoryStream stream;
    ASSERT_TRUE(saveComponentState(a.savedState(), &stream));
    EXPECT_EQ(std::filesystem::file_size(path), uintmax_t(stream.getSize())); // the bank file is the state

    // The same state reaches b through the file and c through memory, and equal snapshots show
    // that the import reads exactly what the component state holds.
    BrakmorSynth b;
    ASSERT_TRUE(loadBankFile(path, b));
    BrakmorSynth c;
    ASSERT_TRUE(loadComponentState(c, streamOf(bytesOf(stream))));
    EXPECT_TRUE(snapshot(b) == snapshot(c));
    EXPECT_EQ(b.patterns().getPattern(63)->length, 64);
}

TEST(BankFile, ImportChoosesTheReaderByTheFirstByte)
{
    TempDir dir;
    ByteBuilder legacy;
    legacy.u8(2).u8(0).u8(1).f32(0.25f).u8(1); // version 2, Volume, one pattern
    // Pattern 12 has two steps, note 30 and then note 31 with slide set and accent clear, followed
    // by name length 4; the 127-byte name field is "bass" and 123 zeros.
    legacy.u8(12).u8(2).u8(30).u8(0).u8(0).u8(31).u8(1).u8(0).u8(4);
    legacy.text("bass").zeros(123);
    const std::string path = dir.file("old.b303");
    writeFile(path, legacy.b);
    BrakmorSynth s;
    ASSERT_TRUE(loadBankFile(path, s));
    EXPECT_EQ(s.patterns().getPattern(12)->name, "bass");
    EXPECT_EQ(s.patterns().getPattern(12)->steps[1].note, 31);
    EXPECT_EQ(s.getParameter(kVolume), 0.25f);
    EXPECT_EQ(s.getParameter(kLegacy), 0.0f); // an old bank leaves "Legacy" alone

    // Each refused file, the empty one included, must leave a fresh engine exactly as it was.
    for (const Bytes& bad : {Bytes{0, 0, 0}, Bytes{0xFF, 1}, Bytes{4, 0, 0, 0, 0, 0, 0, 0}, Bytes{}}) {
        writeFile(path, bad);
        BrakmorSynth t;
        const EngineSnapshot before = snapshot(t);
        EXPECT_FALSE(loadBankFile(path, t));
        EXPECT_TRUE(snapshot(t) == before);
    }
    BrakmorSynth t;
    EXPECT_FALSE(loadBankFile(dir.file("missing.b303"), t));
}

TEST(BankFile, AFailedExportLeavesNoFileAndReportsIt)
{
    TempDir dir;
    BrakmorSynth s;
    EXPECT_FALSE(saveBankFile(dir.file("no/such/folder/bank.b303"), s.savedState()));
    EXPECT_FALSE(saveBankFile("", s.savedState()));

    // An old bank stays as it was when the new one cannot be written, as on a full disk, and
    // no temporary stays beside it.
    const std::string path = dir.file("keep.b303");
    writeFile(path, Bytes{1, 2, 3});
    // FullDisk lives only inside the lambda, so the disk is ordinary again before the file size
    // and the directory are checked.
    const bool written = [&] {
        FullDisk full;
        return saveBankFile(path, s.savedState());
    }();
    EXPECT_FALSE(written);
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(FileStream, ReadsWritesSeeksAndReportsAFullDisk)
{
    TempDir dir;
    const std::string path = dir.file("f.bin");
    {
        auto out = FileStream::open(path, "wb");
        ASSERT_TRUE(out);
        IBStreamer w(out);
        // IBStreamer writes little-endian by default, so 0x01020304 is stored as 04 03 02 01 and
        // the big-endian reader below gets 0x04030201.
        EXPECT_TRUE(w.writeInt32(0x01020304) && w.writeDouble(0.5));
        EXPECT_TRUE(out->close());
    }
    auto in = FileStream::open(path, "rb");
    ASSERT_TRUE(in);
    IBStreamer r(in, kBigEndian);
    int32 v = 0;
    EXPECT_TRUE(r.readInt32(v));
    EXPECT_EQ(v, 0x04030201);
    // After the 4-byte read, seeking back 4 lands at 0. The end is at 12, the 4-byte integer plus
    // the 8-byte double, and a read there fails.
    EXPECT_EQ(r.seek(-4, IBStream::kIBSeekCur), 0);
    EXPECT_EQ(r.seek(0, IBStream::kIBSeekEnd), 12);
    EXPECT_FALSE(r.readInt32(v));
    EXPECT_FALSE(FileStream::open(dir.file("none"), "rb"));

    // /dev/full opens for writing but fails writes for lack of space; it exists only on some
    // systems, hence the check.
    if (std::filesystem::exists("/dev/full")) {
        auto full = FileStream::open("/dev/full", "wb");
        ASSERT_TRUE(full);
        BrakmorSynth s;
        saveComponentState(s.savedState(), full); // buffered: the failure may show only when flushed
        EXPECT_FALSE(full->close());
    }
}

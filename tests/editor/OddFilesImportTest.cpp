// Files dropped on the editor, chosen in the pattern browser or imported as a bank: a path
// that is no regular file (a FIFO nobody writes to, a device, a folder) is refused at once
// and sends nothing.
#include "EditorFixture.h"

#include "OddFiles.h"

namespace brakmor::test {

class OddFilesImportTest : public EditorTest {};

TEST_F(OddFilesImportTest, DropsTheBrowserAndBankImportsRefuseWhatIsNoRegularFile)
{
    for (const char* name : {"line.303", "line.pat", "line.phptr", "bank.b303"}) {
        const OddFiles odd(name);
        const bool bank = std::string(name) == "bank.b303";
        for (const OddPath& p : odd.paths()) {
            SCOPED_TRACE(std::string(name) + ", " + p.kind);
            // The processor is told of a bank first and refuses it on its side.
            const std::vector<std::string> expected = bank ? std::vector<std::string>{"ImportBank " + p.path}
                                                           : std::vector<std::string>{};
            // A drop goes by the extension, which the device has not.
            const bool named = p.path.size() > 5 && p.path.compare(p.path.size() - 5, 5, ".b303") == 0;
            link->log.clear();
            EXPECT_TRUE(odd.returnsWithoutAWriter([&] { editor->importDroppedFile(p.path); })) << "drop";
            EXPECT_EQ(link->log, named ? expected : std::vector<std::string>{});
            if (bank) {
                link->log.clear();
                EXPECT_TRUE(odd.returnsWithoutAWriter([&] { editor->importBank(p.path); })) << "bank import";
                EXPECT_EQ(link->log, expected);
            } else {
                link->log.clear();
                EXPECT_TRUE(odd.returnsWithoutAWriter([&] { editor->loadPatternFile(p.path); })) << "browser";
                EXPECT_TRUE(link->log.empty());
            }
            EXPECT_EQ(editor->getImportTarget(), -1);
            EXPECT_FALSE(editor->importsWithParams());
        }
    }
}

} // namespace brakmor::test

/*
 * Checks how a search path is split into folders, which paths count as absolute, and how a program
 * is looked up under several candidate names. The first two run string tables, one set for Windows
 * and one for other systems, because separators and roots differ. The lookup tests work on real
 * files: a fixture makes a root under the temporary folder, and its helpers create folders and
 * programs there, join the folders into a search path and spell the expected result.
 */
#include "platform/SearchPath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FoldersCase {
    std::string searchPath;
    std::vector<std::string> folders;
};

struct AbsoluteCase {
    std::string path;
    bool absolute;
};

#ifdef _WIN32
// Double quotes shield a semicolon and are dropped from the folder; two separators in a row keep
// an empty entry between them. An empty path gives one empty folder, not an empty list.
const std::vector<FoldersCase> kFoldersCases = {
    {"C:\\Python\\Scripts;C:\\Windows", {"C:\\Python\\Scripts", "C:\\Windows"}},
    {"C:\\a;;\"C:\\with;semicolon\";D:\\", {"C:\\a", "", "C:\\with;semicolon", "D:\\"}},
    {"", {""}},
};
// A drive letter or a leading backslash alone is not enough: "C:tools" depends on that drive's
// current folder, "\tools" on the current drive.
const std::vector<AbsoluteCase> kAbsoluteCases = {
    {"C:\\Python\\Scripts", true},
    {"c:/tools", true},
    {"\\\\server\\share\\bin", true},
    {"C:tools", false},
    {"\\tools", false},
    {"tools", false},
    {".", false},
    {"", false},
};
#else
// Three colons in "/a::/b:" make four entries, so the empty ones in the middle and at the end are
// kept.
const std::vector<FoldersCase> kFoldersCases = {
    {"/usr/local/bin:/usr/bin", {"/usr/local/bin", "/usr/bin"}},
    {"/a::/b:", {"/a", "", "/b", ""}},
    {"", {""}},
};
const std::vector<AbsoluteCase> kAbsoluteCases = {
    {"/usr/bin", true}, {"/", true}, {"bin", false}, {"./bin", false}, {".", false}, {"", false},
};
#endif

TEST(SearchPathTest, FoldersAreSplitAsTheSystemWritesThem) {
    for (const FoldersCase& c : kFoldersCases)
        EXPECT_EQ(searchPathFolders(c.searchPath), c.folders) << c.searchPath;
}

TEST(SearchPathTest, OnlyPathsFromARootAreAbsolute) {
    for (const AbsoluteCase& c : kAbsoluteCases)
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
}

#ifdef _WIN32
constexpr char kListSeparator = ';';
#else
constexpr char kListSeparator = ':';
#endif

// Folders of a search path of the test's own, removed afterwards.
class SearchPathFolders : public testing::Test {
protected:
    // The clock's tick count in the name keeps runs apart. Googletest builds a new fixture for
    // each test, so each gets a root of its own.
    const fs::path root =
        fs::temp_directory_path() /
        ("flashdock-search-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));

    // create_directories returns false for a folder that already exists, so a root left by another
    // run fails here instead of mixing its files in.
    void SetUp() override { ASSERT_TRUE(fs::create_directories(root)); }
    void TearDown() override { fs::remove_all(root); }

    std::string folder(const std::string& name) const {
        fs::create_directories(root / name);
        return (root / name).string();
    }

    // The unnamed stream closes at the end of its statement, before the permissions change; "add"
    // leaves the other permission bits as they are.
    static void program(const std::string& path) {
        std::ofstream(path, std::ios::binary) << "program";
        fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
    }

    static std::string searchPath(const std::vector<std::string>& folders) {
        std::string joined;
        for (const std::string& entry : folders)
            joined += (joined.empty() ? "" : std::string(1, kListSeparator)) + entry;
        return joined;
    }

    static std::string inFolder(const std::string& folder, const std::string& name) {
        return (fs::path(folder) / name).string();
    }
};

// Names are tried in order, each through the whole path: "esptool" in the late folder beats
// "esptool.py" in the early one, and swapping the names swaps the result.
TEST_F(SearchPathFolders, FirstNameWinsOverALaterNameInAnEarlierFolder) {
    const std::string early = folder("early");
    const std::string late = folder("late");
    program(inFolder(early, "esptool.py"));
    program(inFolder(late, "esptool"));

    EXPECT_EQ(findInSearchPath({"esptool", "esptool.py"}, searchPath({early, late})), inFolder(late, "esptool"));
    EXPECT_EQ(findInSearchPath({"esptool.py", "esptool"}, searchPath({early, late})), inFolder(early, "esptool.py"));
}

TEST_F(SearchPathFolders, FoldersNamedLikeTheProgramDoNotCount) {
    const std::string tools = folder("tools");
    folder("tools/esptool");

    EXPECT_EQ(findInSearchPath({"esptool"}, searchPath({tools})), std::nullopt);
}

// The result keeps the folder as written, with no second separator before the name.
TEST_F(SearchPathFolders, AFolderWrittenWithATrailingSeparatorIsSearchedToo) {
    const std::string tools = folder("tools");
    program(inFolder(tools, "esptool"));
    const std::string written = tools + static_cast<char>(fs::path::preferred_separator);

    EXPECT_EQ(findInSearchPath({"esptool"}, searchPath({written})), written + "esptool");
}

TEST_F(SearchPathFolders, NothingFoundInAnEmptySearchPath) {
    EXPECT_EQ(findInSearchPath({"esptool"}, ""), std::nullopt);
}

} // namespace

/*
 * Checks how the slashes of a path become a separator, first with the separator passed in, so that
 * both outcomes run on any platform, then with the one of the platform the test is built for.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SeparatorCase {
    std::string path;
    char separator;
    std::string written;
};

TEST(PathsTest, EverySlashIsWrittenAsTheSeparator) {
    // Backslashes already there stay, so the mixed "C:\fw/a.bin" becomes "C:\fw\a.bin"; leading
    // double and trailing slashes are converted one for one, not dropped.
    const std::vector<SeparatorCase> cases = {
        {"C:/fw", '\\', "C:\\fw"},
        {"C:/fw/sub folder/", '\\', "C:\\fw\\sub folder\\"},
        {"C:\\fw/a.bin", '\\', "C:\\fw\\a.bin"},
        {"//server/share", '\\', "\\\\server\\share"},
        {"/home/me/fw", '/', "/home/me/fw"},
        {"no separator", '\\', "no separator"},
        {"", '\\', ""},
    };
    for (const SeparatorCase& c : cases)
        EXPECT_EQ(withSeparator(c.path, c.separator), c.written) << c.path;
}

#ifdef _WIN32
// The folder dialog writes '/', the system '\'.
TEST(PathsTest, FoldersFromTheDialogGetBackslashes) {
    EXPECT_EQ(toNativeSeparators("C:/fw"), "C:\\fw");
    EXPECT_EQ(toNativeSeparators("C:/Users/me/firmware files/"), "C:\\Users\\me\\firmware files\\");
    EXPECT_EQ(toNativeSeparators("C:\\fw"), "C:\\fw");
}
#else
TEST(PathsTest, PosixPathsKeepTheirSlashes) {
    EXPECT_EQ(toNativeSeparators("/home/me/fw/"), "/home/me/fw/");
}
#endif

} // namespace

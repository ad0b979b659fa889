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

#ifndef _WIN32
TEST(PathsTest, PosixPathsKeepTheirSlashes) {
    EXPECT_EQ(toNativeSeparators("/home/me/fw/"), "/home/me/fw/");
}
#endif

} // namespace

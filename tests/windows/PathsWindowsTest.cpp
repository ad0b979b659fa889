#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

// The folder dialog writes '/', the system '\'.
TEST(PathsWindowsTest, FoldersFromTheDialogGetBackslashes) {
    EXPECT_EQ(toNativeSeparators("C:/fw"), "C:\\fw");
    EXPECT_EQ(toNativeSeparators("C:/Users/me/firmware files/"), "C:\\Users\\me\\firmware files\\");
    EXPECT_EQ(toNativeSeparators("C:\\fw"), "C:\\fw");
}

} // namespace

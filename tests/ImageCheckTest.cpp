/*
 * Checks a chain of two steps: readImageStart turns a file into its first bytes and its whole
 * size, or into nothing when it cannot be read, and imageProblems turns that start and an optional
 * flash size into a list of problems. The table hands imageProblems starts made up in memory, so
 * sizes of many megabytes need no real file. The fixture tests write small files into a folder and
 * run the reading, mostly with the check behind it. An empty list means that no problem was found.
 */
#include "console/ImageCheck.h"
#include "tests/support/Files.h"
#include "tests/support/NamedCase.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using Problems = std::vector<ImageProblem>;
// The product, 4194304, is worked out in int and widened afterwards, so a size of 2 GB or more
// needs a 64-bit first factor.
constexpr std::uint64_t kFourMegabytes = 4 * 1024 * 1024;

// An aggregate whose base is initialised first: the name leads each case, and the order of the
// fields is the order of the values in the table.
struct ImageCase : NamedCase<ImageCase> {
    ImageStart image;
    // Without a value the size is not checked: 128 MB passes then, while 4194305 bytes are one too
    // many for a flash of 4194304.
    std::optional<std::uint64_t> flashBytes;
    Problems expected;
};

class ImageProblemsTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageProblemsTest, NamesWhatKeepsTheBoardFromBooting) {
    // Compares whole lists, so the order counts too: NotApplicationImage comes before
    // LargerThanFlash, and Empty stands alone.
    EXPECT_EQ(imageProblems(GetParam().image, GetParam().flashBytes), GetParam().expected);
}

// The first bytes as the files start: an application image's header (magic, segment count, flash mode, size and
// frequency), a SPIFFS or LittleFS image, a text file renamed .bin, an ELF file.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageProblemsTest,
    testing::Values(
        ImageCase{"ApplicationImage", {"\xE9\x01\x02\x40", 307200}, kFourMegabytes, {}},
        ImageCase{"ApplicationImageOfOneByte", {"\xE9", 1}, kFourMegabytes, {}},
        ImageCase{"NoFlashSizeChosenChecksNoSize", {"\xE9\x01", 32 * kFourMegabytes}, std::nullopt, {}},
        ImageCase{"FillingTheWholeFlashFits", {"\xE9\x01", kFourMegabytes}, kFourMegabytes, {}},
        ImageCase{"OneByteMoreThanTheFlash",
                  {"\xE9\x01", kFourMegabytes + 1},
                  kFourMegabytes,
                  {ImageProblem::LargerThanFlash}},
        ImageCase{"TextFile", {"hello", 6}, kFourMegabytes, {ImageProblem::NotApplicationImage}},
        ImageCase{"FileSystemImage",
                  {std::string("\x00\x00\x00\x00", 4), 65536},
                  1024 * 1024,
                  {ImageProblem::NotApplicationImage}},
        ImageCase{"ErasedFlashBackup", {"\xFF\xFF", 65536}, kFourMegabytes, {ImageProblem::NotApplicationImage}},
        ImageCase{"ElfFileLargerThanTheFlash",
                  {"\x7F"
                   "ELF",
                   2 * kFourMegabytes},
                  kFourMegabytes,
                  {ImageProblem::NotApplicationImage, ImageProblem::LargerThanFlash}},
        ImageCase{"EmptyIsOnlyEmpty", {"", 0}, kFourMegabytes, {ImageProblem::Empty}},
        ImageCase{"SizeWithoutBytesReadIsNoImage", {"", 10}, std::nullopt, {ImageProblem::NotApplicationImage}}),
    testing::PrintToStringParamName());

class ImageFileTest : public testing::Test {
protected:
    // googletest builds a new fixture object for each test, so one test's files do not serve
    // another.
    TemporaryFolder folder;

    std::string write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folder.path() / name;
        writeFileContents(file, bytes);
        return file.string();
    }
};

TEST_F(ImageFileTest, ReadsTheFirstBytesAndTheWholeSize) {
    const std::string image = std::string("\xE9\x03\x02\x20", 4) + std::string(100000, '\0');

    const std::optional<ImageStart> start = readImageStart(write("fw.bin", image));

    ASSERT_TRUE(start);
    EXPECT_EQ(start->size, image.size());
    // An empty prefix would equal substr(0, 0) and pass the next check without a byte having been
    // read.
    ASSERT_FALSE(start->firstBytes.empty());
    EXPECT_EQ(start->firstBytes, image.substr(0, start->firstBytes.size()));
}

// The problems of the file at `path`, as Flash finds them; it throws when the file cannot be read.
Problems problemsOfFile(const std::string& path, std::optional<std::uint64_t> flashBytes) {
    return imageProblems(readImageStart(path).value(), flashBytes);
}

TEST_F(ImageFileTest, ChecksWhatTheFileHolds) {
    EXPECT_EQ(problemsOfFile(write("good.bin", "\xE9\x01"), kFourMegabytes), Problems{});
    EXPECT_EQ(problemsOfFile(write("x.bin", "just some text\n"), kFourMegabytes),
              Problems{ImageProblem::NotApplicationImage});
    EXPECT_EQ(problemsOfFile(write("empty.bin", ""), kFourMegabytes), Problems{ImageProblem::Empty});
    // 2049 bytes against 1024; the first byte is still that of an application image, so the size
    // is the one problem.
    EXPECT_EQ(problemsOfFile(write("big.bin", "\xE9" + std::string(2048, '\0')), 1024),
              Problems{ImageProblem::LargerThanFlash});
}

TEST_F(ImageFileTest, FileThatCannotBeReadIsItsOwnCase) {
    // Linux lets a folder be opened for reading and fails only at the read, so a successful open
    // alone does not prove a readable file.
    std::filesystem::create_directory(folder.path() / "folder.bin");

    EXPECT_FALSE(readImageStart((folder.path() / "missing.bin").string()));
    EXPECT_FALSE(readImageStart((folder.path() / "folder.bin").string()));
}

// What is there but holds no image the tool could read to its end; nothing there, or a file, is no such case.
TEST_F(ImageFileTest, TellsWhatIsThereButIsNoRegularFile) {
    std::filesystem::create_directory(folder.path() / "folder.bin");

    EXPECT_TRUE(presentButNotRegularFile((folder.path() / "folder.bin").string()));
    EXPECT_FALSE(presentButNotRegularFile(write("good.bin", "\xE9\x01")));
    // False therefore does not promise that a file exists.
    EXPECT_FALSE(presentButNotRegularFile((folder.path() / "missing.bin").string()));
}

} // namespace

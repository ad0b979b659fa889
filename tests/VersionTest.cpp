/*
 * Builds version records byte by byte and uses them to check the embedded resource, the parser,
 * the window title and the --version answer. The title and answer tests fill the fixture's record,
 * optionally damage or extend it, and call installModule() to put it in place of the program's own
 * resources. Only then do they create the form or ask for the answer, because the override has to
 * be active when the version is read.
 */
#include "app/Version.h"
#include "app/CommandLineOptions.h"
#include "app/vinfo.h"
#include "tests/support/FormFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Version = std::array<std::uint16_t, 4>;

// Stores the low byte first, so 0x0102 becomes 02 01. The vector must already reach at + 1, since
// indexing does not grow it.
void putWord(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// The low word goes first as well: 0xFEEF04BD is stored as BD 04 EF FE.
void putDword(Bytes& bytes, std::size_t at, std::uint32_t value) {
    putWord(bytes, at, static_cast<std::uint16_t>(value));
    putWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void putVersion(Bytes& bytes, std::size_t at, const Version& version) {
    putDword(bytes, at, static_cast<std::uint32_t>(version[0]) << 16 | version[1]);
    putDword(bytes, at + 4, static_cast<std::uint32_t>(version[2]) << 16 | version[3]);
}

// A version record as the Windows resource compiler writes it for a VERSIONINFO with no blocks:
// wLength, wValueLength, wType, the UTF-16 key, padding, then the fixed part at offset 40.
Bytes versionRecord(const Version& fileVersion, const Version& productVersion = {1, 3, 0, 0}) {
    // 40 bytes of header plus the 52-byte fixed part. The zero fill also supplies wType, the
    // padding and the fields not written below.
    Bytes record(92, 0);
    putWord(record, 0, 92);
    putWord(record, 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    // std::size counts the terminating null, so 16 units fill bytes 6 to 37 and two bytes of
    // padding lead up to offset 40.
    for (std::size_t index = 0; index < std::size(key); ++index)
        putWord(record, 6 + 2 * index, key[index]);
    putDword(record, 40, 0xFEEF04BD);
    putDword(record, 44, 0x00010000);
    putVersion(record, 48, fileVersion);
    putVersion(record, 56, productVersion);
    putDword(record, 64, 0x3F);    // flags mask
    putDword(record, 72, 0x40004); // VOS_NT_WINDOWS32
    putDword(record, 76, 1);       // VFT_APP
    return record;
}

// Copies the program's own record, or returns no bytes if there is none, so that the comparison
// with an expected record fails instead of reading an empty optional.
Bytes embeddedRecord() {
    const std::optional<ResourceBytes> resource =
        findModuleResource(programInstance(), kVersionResourceType, kVersionResourceId);
    if (!resource)
        return {};
    return Bytes(resource->data, resource->data + resource->size);
}

TEST(EmbeddedVersionRecord, IsLaidOutAsOnWindows) {
    EXPECT_EQ(embeddedRecord(), versionRecord({1, 7, 0, 44}, {1, 3, 0, 0}));
}

#ifdef FLASHDOCK_WINDOWS_RES
TEST(EmbeddedVersionRecord, MatchesTheWindowsResourceCompilersRecord) {
    std::ifstream file(FLASHDOCK_WINDOWS_RES, std::ios::binary);
    const Bytes compiled{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const Bytes embedded = embeddedRecord();

    // A file that cannot be opened reads as empty; stopping here separates that from a record that
    // does not match.
    ASSERT_FALSE(compiled.empty());
    // The record has to occur as one unbroken run, at whatever offset the compiled file holds it.
    EXPECT_NE(std::search(compiled.begin(), compiled.end(), embedded.begin(), embedded.end()), compiled.end());
}
#endif

TEST(VersionRecordParser, ReadsEveryFieldOfTheFixedPart) {
    // Every number and every byte differs, so swapped halves, bytes or fields would show up in the
    // results.
    Bytes record = versionRecord({0x0102, 0x0304, 0x0506, 0x0708}, {0x1112, 0x1314, 0x1516, 0x1718});
    for (std::size_t field = 0; field < 7; ++field) // flags mask, flags, OS, type, subtype, date high, date low
        putDword(record, 64 + 4 * field, 0xA0 + static_cast<std::uint32_t>(field));

    const TVersionFixedInfo info = parseVersionRecord(record.data(), record.size());

    EXPECT_EQ(info.FileVersion, (Version{0x0102, 0x0304, 0x0506, 0x0708}));
    EXPECT_EQ(info.ProductVersion, (Version{0x1112, 0x1314, 0x1516, 0x1718}));
    EXPECT_EQ(info.FileFlagsMask, 0xA0u);
    EXPECT_EQ(info.FileFlags, 0xA1u);
    EXPECT_EQ(info.FileOS, 0xA2u);
    EXPECT_EQ(info.FileType, 0xA3u);
    EXPECT_EQ(info.FileSubType, 0xA4u);
    // The high dword comes first in the record: field 5 at offset 84 holds 0xA5 and field 6 at
    // offset 88 holds 0xA6.
    EXPECT_EQ(info.FileDate, 0x000000A5000000A6u);
}

// The main window created as at start-up, its title read from a module of the test's making.
class VersionTitleTest : public FormFixture {
protected:
    // Fill and damage this before installModule(), which stores a pointer to its bytes and their
    // current size. Resizing it afterwards would leave that entry stale.
    Bytes record;
    std::vector<EmbeddedResource> resources;
    EmbeddedResources module{};
    // Declared last so that it is destroyed first, while the module and the bytes it refers to
    // still exist.
    std::optional<VersionModuleOverride> moduleOverride;

    // A module holding `record` under the version type and `id`, or holding nothing.
    void installModule(bool holdsRecord, std::uint16_t id = kVersionResourceId) {
        if (holdsRecord)
            resources.push_back({kVersionResourceType, id, record.data(), record.size()});
        // Taken after the push_back, which may move the vector's storage. Without a record the
        // module is an empty list, yet it is still installed.
        module = EmbeddedResources{resources.data(), resources.size()};
        moduleOverride.emplace(&module);
    }
};

// Installs no override, so the title comes from the record built into the test program.
TEST_F(VersionTitleTest, TheRunningProgramCarriesItsOwnVersion) {
    TForm1& form = createForm();

    EXPECT_EQ(form.windowTitle(), "Flashdock V1.7 Build 44");
    EXPECT_EQ(form.appName(), "Flashdock");
    EXPECT_TRUE(scripted.errors.isEmpty());
}

struct TitleCase {
    const char* name;
    Bytes record;
    const char* title;
};

// Appends filler to a copy of the record. When counted, wLength grows too, for example from 92 to
// 124 for 32 extra bytes; otherwise it stays at 92 while the data is longer.
Bytes withTrailingBytes(Bytes record, std::size_t count, bool counted) {
    record.resize(record.size() + count, 0xCC);
    if (counted)
        putWord(record, 0, static_cast<std::uint16_t>(record.size()));
    return record;
}

class TitleFromRecordTest : public VersionTitleTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(TitleFromRecordTest, ShowsMajorMinorAndBuild) {
    // Copied into the fixture because the installed module points at this member.
    record = GetParam().record;
    installModule(true);
    TForm1& form = createForm();

    EXPECT_EQ(form.windowTitle(), GetParam().title);
    EXPECT_EQ(form.appName(), "Flashdock");
}

INSTANTIATE_TEST_SUITE_P(
    Records, TitleFromRecordTest,
    testing::Values(TitleCase{"Current", versionRecord({1, 7, 0, 44}), "Flashdock V1.7 Build 44"},
                    TitleCase{"ReleaseNeverShows", versionRecord({2, 0, 5, 7}), "Flashdock V2.0 Build 7"},
                    TitleCase{"LargestNumbers", versionRecord({65535, 65535, 65535, 65535}),
                              "Flashdock V65535.65535 Build 65535"},
                    TitleCase{"FollowedByBlocks", withTrailingBytes(versionRecord({1, 7, 0, 44}), 32, true),
                              "Flashdock V1.7 Build 44"},
                    TitleCase{"PaddedPastItsLength", withTrailingBytes(versionRecord({1, 7, 0, 44}), 4, false),
                              "Flashdock V1.7 Build 44"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

struct BadRecordCase {
    const char* name;
    // May be null, which leaves the record as it is; the test checks for that because calling an
    // empty std::function throws.
    std::function<void(Bytes&)> damage; // applied to a sound record
    bool present;                       // whether the module holds the record at all
    std::uint16_t id;                   // the identifier it is held under
};

class BadRecordTest : public VersionTitleTest, public testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadRecordTest, FailsCreationWithAnErrorBoxAndNoTitle) {
    record = versionRecord({1, 7, 0, 44});
    if (GetParam().damage)
        GetParam().damage(record);
    installModule(GetParam().present, GetParam().id);
    TForm1& form = createForm();

    // Must stop the test on failure, since the next line indexes the first error.
    ASSERT_EQ(scripted.errors.size(), 1);
    EXPECT_THAT(scripted.errors[0].toStdString(), testing::HasSubstr("version record"));
    // The lower-case title shows that the one built from a record, which starts with "Flashdock",
    // was not set.
    EXPECT_EQ(form.windowTitle(), "flashdock");
    EXPECT_EQ(form.appName(), "");
    EXPECT_EQ(form.console().firmwareFolder(), ""); // the firmware search, the step after, never ran
}

// The numbers sit around the sound record's 92 bytes: 60 cuts the data inside the fixed part, a
// wLength of 200 claims more than is there, and 88 ends one dword short. The other cases each
// spoil a single condition, such as the signature being off by one or a fixed-part length of 48
// instead of 52.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordTest,
    testing::Values(
        BadRecordCase{"Missing", nullptr, false, kVersionResourceId},
        BadRecordCase{"UnderAnotherIdentifier", nullptr, true, 2},
        BadRecordCase{"Empty", [](Bytes& r) { r.clear(); }, true, kVersionResourceId},
        BadRecordCase{"TruncatedInTheFixedPart", [](Bytes& r) { r.resize(60); }, true, kVersionResourceId},
        BadRecordCase{"WrongSignature", [](Bytes& r) { putDword(r, 40, 0xFEEF04BC); }, true, kVersionResourceId},
        BadRecordCase{"LengthPastItsData", [](Bytes& r) { putWord(r, 0, 200); }, true, kVersionResourceId},
        BadRecordCase{"LengthShortOfTheFixedPart", [](Bytes& r) { putWord(r, 0, 88); }, true, kVersionResourceId},
        BadRecordCase{"WrongFixedPartLength", [](Bytes& r) { putWord(r, 2, 48); }, true, kVersionResourceId},
        BadRecordCase{"AnotherKey", [](Bytes& r) { putWord(r, 6, 'X'); }, true, kVersionResourceId}),
    [](const testing::TestParamInfo<BadRecordCase>& info) { return std::string(info.param.name); });

// No form is created here. The third number, 5, appears only in the bracketed full version.
TEST_F(VersionTitleTest, VersionAnswerIsTheTitleWithTheWholeVersion) {
    record = versionRecord({2, 0, 5, 7});
    installModule(true);

    const CommandLineAnswer answer = CommandLineOptions({"flashdock", "--version"}).answer();

    EXPECT_EQ(answer.text, "Flashdock V2.0 Build 7 (2.0.5.7)\n");
    EXPECT_EQ(answer.exitCode, 0);
}

// With 60 of 92 bytes left, the failure is reported through the answer's text and a non-zero exit
// code.
TEST_F(VersionTitleTest, VersionAnswerFromADamagedRecordIsAnError) {
    record = versionRecord({1, 7, 0, 44});
    record.resize(60);
    installModule(true);

    const CommandLineAnswer answer = CommandLineOptions({"flashdock", "--version"}).answer();

    EXPECT_THAT(answer.text.toStdString(), testing::HasSubstr("version record"));
    EXPECT_EQ(answer.exitCode, 1);
}

} // namespace

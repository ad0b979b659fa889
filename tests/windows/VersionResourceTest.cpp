// The version record compiled from the program's resource script into this test binary.
#include "app/vinfo.h"
#include "platform/SystemText_win.h"
#include "tests/support/HelperPrograms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

using Version = std::array<std::uint16_t, 4>;

TEST(VersionResourceTest, TheProgramsOwnRecordCarriesTheProjectVersion) {
    TVersionInfo info;

    info.LoadFromModule(programInstance());

    const TVersionFixedInfo& fixed = info.FixedFileInfo();
    EXPECT_EQ(fixed.FileVersion, (Version{1, 7, 0, 44}));
    EXPECT_EQ(fixed.ProductVersion, (Version{1, 3, 0, 0}));
    EXPECT_EQ(fixed.FileOS, 0x40004u); // VOS_NT_WINDOWS32
    EXPECT_EQ(fixed.FileType, 1u);     // VFT_APP
}

// A program built without the resource script, loaded only to read its resources.
TEST(VersionResourceTest, AModuleWithoutARecordIsAnError) {
    HMODULE module = ::LoadLibraryExW(wideText(helperProgram("print_args")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    TVersionInfo info;

    EXPECT_THROW(info.LoadFromModule(module), std::runtime_error);

    ::FreeLibrary(module);
}

} // namespace

// The registry layer on the system's own registry: fixtures under HKEY_CURRENT_USER, written by the test.
#include "platform/Registry.h"
#include "console/PortList.h"
#include "platform/PortSource.h"
#include "platform/SerialDeviceMap.h"
#include "platform/SystemText_win.h"
#include "tests/support/NamedCase.h"
#include "tests/support/PortListCases.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

const std::string kFixtureParent = "Software\\FlashdockTest";

std::string uniqueFixturePath() {
    static int made = 0;
    return kFixtureParent + "\\" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made);
}

void check(LONG status, const char* what) {
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string(what) + " failed with error " + std::to_string(status));
}

// The bytes the registry holds for a string: its UTF-16 code units.
std::string utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// A key of this test's own under HKEY_CURRENT_USER, deleted with everything in it when the object goes away.
class FixtureKey {
public:
    FixtureKey() : path_(uniqueFixturePath()) {
        check(::RegCreateKeyExW(HKEY_CURRENT_USER, wideText(path_).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key_,
                                nullptr),
              "RegCreateKeyExW");
    }
    ~FixtureKey() {
        ::RegCloseKey(key_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, wideText(path_).c_str());
        // Fails while another run's key is still there, which then removes the parent itself.
        ::RegDeleteKeyW(HKEY_CURRENT_USER, wideText(kFixtureParent).c_str());
    }
    FixtureKey(const FixtureKey&) = delete;
    FixtureKey& operator=(const FixtureKey&) = delete;

    const std::string& path() const { return path_; }

    // A key below this one, and the keys above it up to this one.
    void addSubkey(const std::string& relativePath) {
        HKEY subkey = nullptr;
        check(::RegCreateKeyExW(key_, wideText(relativePath).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &subkey,
                                nullptr),
              "RegCreateKeyExW");
        ::RegCloseKey(subkey);
    }

    void setData(const std::string& name, DWORD type, const std::string& bytes) {
        check(::RegSetValueExW(key_, wideText(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())),
              "RegSetValueExW");
    }

    // As the system writes the serial-device map: string values with their terminating NUL.
    void setValue(const RegistryValue& value) {
        if (value.text)
            setData(value.name, REG_SZ, utf16(wideText(*value.text) + L'\0'));
        else
            setData(value.name, REG_DWORD, std::string(4, '\1'));
    }

private:
    std::string path_;
    HKEY key_ = nullptr;
};

// The system registry, except that the serial-device map is read from the fixture key.
class RedirectedSerialComm : public RegistryBackend {
public:
    explicit RedirectedSerialComm(std::string fixturePath) : fixturePath_(std::move(fixturePath)) {}

    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t access) override {
        if (root == RegistryRoot::LocalMachine && path == kSerialCommKey)
            return systemRegistry().openKey(RegistryRoot::CurrentUser, fixturePath_, access);
        return systemRegistry().openKey(root, path, access);
    }

private:
    std::string fixturePath_;
};

class PortListOnTheSystemRegistry : public testing::TestWithParam<PortListCase> {};

TEST_P(PortListOnTheSystemRegistry, ListsEveryStringValueOnceAProbedNameExists) {
    FixtureKey key;
    for (const RegistryValue& value : GetParam().values)
        key.setValue(value);
    RedirectedSerialComm registry(key.path());
    const RegistryBackendOverride useRegistry(registry);
    const PortSourceOverride useSystem(systemSerialPorts);

    // Wine enumerates a key's values sorted by name, Windows as a rule in the order written; the order
    // itself is checked on the registry held in memory.
    EXPECT_THAT(listSerialPorts(), UnorderedElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, PortListOnTheSystemRegistry, testing::ValuesIn(kPortListCases),
                         testing::PrintToStringParamName());

TEST(PortListOnTheSystemRegistryTest, MissingKeyGivesEmptyList) {
    RedirectedSerialComm registry(kFixtureParent + "\\missing");
    const RegistryBackendOverride useRegistry(registry);
    const PortSourceOverride useSystem(systemSerialPorts);

    EXPECT_EQ(listSerialPorts(), std::vector<std::string>{});
}

// Data in the forms the registry stores it, and what reading it as a string gives.
struct StringDataCase : NamedCase<StringDataCase> {
    DWORD type;
    std::string bytes;
    std::optional<std::string> expected; // nothing: no string
};

const std::string kLongText(5000, 'x');

class StringValueOnTheSystemRegistry : public testing::TestWithParam<StringDataCase> {};

std::optional<std::string> readStringOrNothing(const TRegistry& registry, const std::string& name) {
    try {
        return registry.ReadString(name);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

TEST_P(StringValueOnTheSystemRegistry, ReadsTheDataOfStringValuesOnly) {
    FixtureKey key;
    key.setData("value", GetParam().type, GetParam().bytes);
    const RegistryBackendOverride useSystem(systemRegistry());
    TRegistry registry;
    registry.RootKey = RegistryRoot::CurrentUser;

    ASSERT_TRUE(registry.OpenKeyReadOnly(key.path()));
    EXPECT_TRUE(registry.ValueExists("value"));
    EXPECT_FALSE(registry.ValueExists("missing"));
    EXPECT_THAT(registry.GetValueNames(), ElementsAre("value"));
    EXPECT_EQ(readStringOrNothing(registry, "value"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Data, StringValueOnTheSystemRegistry,
    testing::Values(StringDataCase{"Terminated", REG_SZ, utf16(L"COM3") + std::string(2, '\0'), "COM3"},
                    StringDataCase{"Unterminated", REG_SZ, utf16(L"COM3"), "COM3"},
                    StringDataCase{"OddByteCount", REG_SZ, utf16(L"COM3") + "x", "COM3"},
                    StringDataCase{"EndsAtTheFirstNul", REG_SZ, utf16(std::wstring(L"COM3\0junk", 9)), "COM3"},
                    StringDataCase{"Empty", REG_SZ, "", ""},
                    StringDataCase{"Expandable", REG_EXPAND_SZ, utf16(L"%COM%") + std::string(2, '\0'), "%COM%"},
                    StringDataCase{"Long", REG_SZ, utf16(std::wstring(kLongText.begin(), kLongText.end())), kLongText},
                    StringDataCase{"Number", REG_DWORD, std::string(4, '\1'), std::nullopt},
                    StringDataCase{"Binary", REG_BINARY, utf16(L"COM3"), std::nullopt},
                    StringDataCase{"MultiString", REG_MULTI_SZ, utf16(std::wstring(L"COM3\0\0", 6)), std::nullopt}),
    testing::PrintToStringParamName());

TEST(SubkeysOnTheSystemRegistryTest, ListsTheKeysDirectlyBelow) {
    FixtureKey key;
    key.addSubkey("VID_1A86&PID_7523\\5&2d2e0a2b&0&2\\Device Parameters");
    key.addSubkey("ROOT_HUB30");
    key.setData("Value", REG_SZ, utf16(L"no key"));
    const RegistryBackendOverride useSystem(systemRegistry());
    TRegistry registry;
    registry.RootKey = RegistryRoot::CurrentUser;

    ASSERT_TRUE(registry.OpenKeyReadOnly(key.path()));
    EXPECT_THAT(registry.GetKeyNames(), UnorderedElementsAreArray({"VID_1A86&PID_7523", "ROOT_HUB30"}));
    ASSERT_TRUE(registry.OpenKeyReadOnly(key.path() + "\\ROOT_HUB30"));
    EXPECT_THAT(registry.GetKeyNames(), ElementsAre());
}

// The machine's own map, under HKEY_LOCAL_MACHINE, opens for reading. What it holds depends on the host, whose
// serial devices Wine maps into it; what the list makes of a map is checked on the fixture keys above.
TEST(SerialDeviceMapTest, TheMachinesOwnMapOpensForReading) {
    const RegistryBackendOverride useSystem(systemRegistry());
    TRegistry registry;

    EXPECT_TRUE(registry.OpenKeyReadOnly(kSerialCommKey));
}

} // namespace

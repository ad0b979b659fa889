// The simulated chips' store: folder names for any port, chip identities, flash contents and port locks.

#include "esptool-sim/ChipStore.h"
#include "tests/support/BusyPort.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sim::PortLock;
using sim::SimulatedChip;

// A byte outside the plain set becomes '%' and two lowercase hex digits. '%' is itself encoded, so
// port "%2e" gives "port-%252e" and can't share a folder with port ".". Case is kept: COM3 and
// com3 are two ports.
TEST(PortFolderNameTest, PlainNamesStayReadableAndEveryOtherByteIsEncoded) {
    struct Case {
        std::string port;
        const char* folder;
    };
    const Case cases[] = {
        {"SIM0", "port-SIM0"}, {"COM3", "port-COM3"},
        {"com3", "port-com3"}, {"/dev/ttyUSB0", "port-%2fdev%2fttyUSB0"},
        {"..", "port-%2e%2e"}, {"a\\b c", "port-a%5cb%20c"},
        {"%2e", "port-%252e"}, {"tab\there", "port-tab%09here"},
        {"\xff", "port-%ff"},  {"usb_serial-1", "port-usb_serial-1"},
    };
    for (const Case& named : cases)
        EXPECT_EQ(sim::folderNameForPort(named.port), named.folder) << named.port;
}

TEST(PortFolderNameTest, LongNamesAreCutWithAHashOfTheWhole) {
    // The first two names differ only in their last byte, far behind the cut, so only a hash of
    // the whole name tells them apart. The other two put an escape across the cut: 99 letters and
    // "%2f" make 102 characters, 98 letters and "%2f" make 101.
    const std::vector<std::string> ports = {std::string(1000, 'x'), std::string(999, 'x') + "y",
                                            std::string(99, 'x') + "/..", std::string(98, 'x') + "//"};
    std::set<std::string> folders;
    for (const std::string& port : ports) {
        const std::string folder = sim::folderNameForPort(port);
        SCOPED_TRACE(folder);
        // "port-", at most 100 characters of the encoded name, '~' and 16 characters of hash.
        EXPECT_LE(folder.size(), 5u + 100 + 1 + 16);
        const std::string kept = folder.substr(0, folder.find('~'));
        EXPECT_NE(folder.find('~'), std::string::npos);
        // An escape is kept whole or not at all.
        EXPECT_TRUE(kept.size() < 3 || (kept[kept.size() - 1] != '%' && kept[kept.size() - 2] != '%'));
        folders.insert(folder);
    }
    // The set drops duplicates, so equal counts mean that no two names share a folder.
    EXPECT_EQ(folders.size(), ports.size());
}

TEST(ChipIdentityTest, EachPortHasAnEspressifMacOfItsOwn) {
    const sim::ChipIdentity sim0 = sim::identityDerivedFrom("SIM0");
    EXPECT_EQ(sim::macText(sim0.mac).substr(0, 9), "5c:cf:7f:");
    // Derived twice from the same name, the MAC is the same: it depends on nothing but the port.
    EXPECT_EQ(sim::macText(sim::identityDerivedFrom("SIM0").mac), sim::macText(sim0.mac));
    EXPECT_NE(sim::macText(sim::identityDerivedFrom("SIM1").mac), sim::macText(sim0.mac));
    EXPECT_EQ(sim0.flashMegabytes, 4);
}

class ChipStoreTest : public ::testing::Test {
protected:
    // The lock goes to the chip as a temporary, so a test holds none of its own beside the chip.
    SimulatedChip openChip(const std::string& port = "SIM0") const {
        return SimulatedChip::open(PortLock::acquire(state(), port));
    }
    fs::path state() const { return folder.path() / "chips"; }
    fs::path chipFile() const { return state() / "port-SIM0" / "chip.txt"; }

    TemporaryFolder folder;
};

TEST_F(ChipStoreTest, ChipFileIsReadBack) {
    fs::create_directories(chipFile().parent_path());
    // 16 MB rather than the 4 MB of a new chip, so that a reader falling back to the default would
    // fail.
    const sim::ChipIdentity identity{{0x5c, 0xcf, 0x7f, 0x01, 0x02, 0x03}, 16};
    sim::writeIdentity(chipFile(), identity);
    const sim::ChipIdentity read = sim::readIdentity(chipFile());
    EXPECT_EQ(read.mac, identity.mac);
    EXPECT_EQ(read.flashMegabytes, 16);
}

TEST_F(ChipStoreTest, DamagedChipFileIsAFatalError) {
    fs::create_directories(chipFile().parent_path());
    // In order: an empty file, a MAC of three bytes, a size of 3, no size, no MAC, a last byte of
    // one digit, a digit that isn't hexadecimal, and a size above 16.
    for (const char* damaged :
         {"", "mac=5c:cf:7f\nflash_size_mb=4\n", "mac=5c:cf:7f:00:00:01\nflash_size_mb=3\n", "mac=5c:cf:7f:00:00:01\n",
          "flash_size_mb=4\n", "mac=5c:cf:7f:00:00:1\nflash_size_mb=4\n", "mac=5c:cf:7f:00:00:0g\nflash_size_mb=4\n",
          "mac=5c:cf:7f:00:00:01\nflash_size_mb=32\n"}) {
        SCOPED_TRACE(damaged);
        writeFileContents(chipFile(), damaged);
        EXPECT_THROW(sim::readIdentity(chipFile()), sim::FatalError);
    }
}

TEST_F(ChipStoreTest, NewChipHasErasedFlashAndKeepsWhatIsWritten) {
    {
        // This chip must go out of scope before the port is opened again below.
        SimulatedChip chip = openChip();
        EXPECT_EQ(fileContents(state() / "port-SIM0" / "flash.bin"), std::string(4 * sim::kMegabyte, '\xff'));
        chip.write(0x1000, "blink", 5);
    }
    SimulatedChip chip = openChip();
    char bytes[7] = {};
    // Seven bytes from 0xfff take in the five written at 0x1000 and one neighbour on each side,
    // which must still be erased.
    chip.read(0xfff, bytes, 7);
    // The literal is split because 'b' is a hex digit: "\xffblink" would read it as part of the
    // escape.
    EXPECT_EQ(std::string(bytes, 7), "\xff"
                                     "blink\xff");
    chip.erase();
    chip.read(0xfff, bytes, 7);
    EXPECT_EQ(std::string(bytes, 7), std::string(7, '\xff'));
}

TEST_F(ChipStoreTest, ChipIdIsTheLastThreeBytesOfTheMac) {
    const SimulatedChip chip = openChip();
    EXPECT_EQ(sim::macText(chip.mac()), "5c:cf:7f:5d:03:8c");
    EXPECT_EQ(chip.chipId(), 0x5d038cu);
}

TEST_F(ChipStoreTest, FlashSizeOfTheChipFileSetsTheFlashAndItsDeviceId) {
    struct Case {
        int megabytes;
        std::uint32_t deviceId;
    };
    // The ID's low byte is the size as a power of two: 1 MB is 2^20, hence 0x14, and 16 MB is
    // 2^24, hence 0x18. The last case goes back from 16 MB to 1 MB, so the flash file must shrink
    // as well as grow.
    const Case cases[] = {{1, 0x4014}, {2, 0x4015}, {4, 0x4016}, {8, 0x4017}, {16, 0x4018}, {1, 0x4014}};
    // Makes the port's folder, into which the loop then writes its chip files.
    openChip();
    for (const Case& size : cases) {
        SCOPED_TRACE(size.megabytes);
        writeFileContents(chipFile(), "mac=5c:cf:7f:00:00:01\nflash_size_mb=" + std::to_string(size.megabytes) + "\n");
        const SimulatedChip chip = openChip();
        EXPECT_EQ(chip.flashDeviceId(), size.deviceId);
        EXPECT_EQ(fs::file_size(state() / "port-SIM0" / "flash.bin"), size.megabytes * sim::kMegabyte);
    }
}

TEST_F(ChipStoreTest, ChipLeftHalfMadeByAStoppedRunIsMadeAgainWhole) {
    const fs::path unfinished = state() / "port-SIM0.new";
    fs::create_directories(unfinished);
    // Four bytes, so a flash file taken over from the unfinished folder would fail the size check
    // below.
    writeFileContents(unfinished / "flash.bin", "half");
    openChip();
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_EQ(sim::readIdentity(chipFile()).flashMegabytes, 4);
    EXPECT_EQ(fs::file_size(state() / "port-SIM0" / "flash.bin"), 4 * sim::kMegabyte);
}

TEST_F(ChipStoreTest, PortServesOneLockAtATime) {
    {
        const PortLock first = PortLock::acquire(state(), "/dev/ttyUSB0");
        try {
            // Both locks are asked for in one process, so a lock that counts per process, as POSIX
            // fcntl record locks do, would let this one through.
            PortLock::acquire(state(), "/dev/ttyUSB0");
            ADD_FAILURE() << "the port was locked twice";
        } catch (const sim::PortBusy& busy) {
            const std::string message = busy.what();
            const std::size_t lineBreak = message.find('\n');
            EXPECT_EQ(message.substr(0, lineBreak), busyPortLine("/dev/ttyUSB0"));
            EXPECT_THAT(message.substr(lineBreak + 1), isBusyPortReason("/dev/ttyUSB0"));
        }
        EXPECT_NO_THROW(PortLock::acquire(state(), "/dev/ttyUSB1"));
    }
    // The first lock ended with its block, so the port can be locked again.
    EXPECT_NO_THROW(PortLock::acquire(state(), "/dev/ttyUSB0"));
}

} // namespace

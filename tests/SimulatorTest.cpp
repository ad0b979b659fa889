// The simulated flashing tool, run as a child process the way the window runs the real one.

#include "tests/support/NamedCase.h"
#include "tests/support/Pattern.h"
#include "tests/support/SimulatorRun.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives the suite its own name and serves as the base of the parameterized fixtures below. The
// tests judge the tool by its exit code, its two output streams and the files it leaves, so what
// one run leaves under chips_ is still there for the next run in the same test.
class SimulatorTest : public SimulatorFixture {};

// resultLine counts from 0. prefixLength must equal the length of prefix, because the line is cut
// there and the rest is held against valueShape: "Chip ID: " has 9 characters, so the value starts
// at index 9.
struct DetectionCase {
    const char* command;
    std::size_t resultLine;
    std::size_t prefixLength;
    const char* prefix;
    const char* valueShape; // 'h' stands for a lower-case hexadecimal digit
};

// The sizes are compared first because std::equal reads as many characters from shape as value
// has. With "0xhhhhhhhh", the "0x" must match literally and the eight characters after it must be
// digits or a to f; an upper-case digit fails.
bool matchesShape(const std::string& value, const std::string& shape) {
    const auto matches = [](char byte, char wanted) {
        return wanted == 'h' ? std::string("0123456789abcdef").find(byte) != std::string::npos : byte == wanted;
    };
    return value.size() == shape.size() && std::equal(value.begin(), value.end(), shape.begin(), matches);
}

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DetectionCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const DetectionCase& detection, std::ostream* out) {
    *out << detection.command;
}

class DetectionShapeTest : public SimulatorTest, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(DetectionShapeTest, ResultSitsAtItsLineAfterItsPrefix) {
    const DetectionCase& detection = GetParam();
    // The no_reset choice is what the last expectation checks, through the closing line "Staying
    // in bootloader."
    const ToolResult result = runExpectingSuccess({"--port", "SIM0", "--after", "no_reset", detection.command});
    const std::vector<std::string> lines = linesOf(result.output);
    // A fatal assertion, as lines is indexed right after it. Passing it also proves that lines[0]
    // and lines.back() exist.
    ASSERT_GT(lines.size(), detection.resultLine) << result.output;
    EXPECT_NE(lines[0].find("simulated"), std::string::npos) << lines[0];
    const std::string& line = lines[detection.resultLine];
    EXPECT_EQ(line.substr(0, detection.prefixLength), detection.prefix);
    EXPECT_TRUE(matchesShape(line.substr(detection.prefixLength), detection.valueShape)) << line;
    EXPECT_EQ(lines.back(), "Staying in bootloader.");
}

// The command becomes the test's name suffix, so each must be unique and hold only letters, digits
// and underscores. The shape "4MB" has no 'h' and is therefore compared literally.
INSTANTIATE_TEST_SUITE_P(Commands, DetectionShapeTest,
                         ::testing::Values(DetectionCase{"read_mac", 7, 5, "MAC: ", "hh:hh:hh:hh:hh:hh"},
                                           DetectionCase{"chip_id", 7, 9, "Chip ID: ", "0xhhhhhhhh"},
                                           // The window drops the two-character unit and selects the size "4".
                                           DetectionCase{"flash_id", 9, 21, "Detected flash size: ", "4MB"}),
                         [](const auto& info) { return std::string(info.param.command); });

TEST_F(SimulatorTest, ChipKeepsItsIdentityAndEachPortHasItsOwn) {
    const std::string first = runExpectingSuccess({"--port", "SIM0", "read_mac"}).output;
    EXPECT_EQ(runExpectingSuccess({"--port", "SIM0", "read_mac"}).output, first);
    EXPECT_NE(linesOf(runExpectingSuccess({"--port", "SIM1", "read_mac"}).output)[7], linesOf(first)[7]);
}

TEST_F(SimulatorTest, WrittenImagesReadBackUnchanged) {
    // The second image ends within a block.
    const std::string blink = patternBytes(1, 0x10000);
    const std::string hello = patternBytes(7, 70000);
    writeImages({{"0x0", image("blink.bin", blink)}, {"0x10000", image("hello.bin", hello)}});
    // The second image starts at 0x10000, exactly where the first ends, so one read of 65536 +
    // 70000 = 135536 bytes must give the two joined without a gap.
    EXPECT_EQ(readBack(0, blink.size() + hello.size()), blink + hello);
}

TEST_F(SimulatorTest, EraseSetsEveryByteTo0xFF) {
    // A chip never written to already reads as 0xFF, so without this write the test would pass
    // even if the erase did nothing.
    writeImages({{"0x1000", image("blink.bin", patternBytes(1, 0x10000))}});
    runExpectingSuccess({"--port", "SIM0", "erase_flash"});
    EXPECT_EQ(readBack(0, kFlashBytes), std::string(kFlashBytes, '\xff'));
}

TEST_F(SimulatorTest, ImagesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* flashSize;
        std::vector<std::pair<const char*, std::size_t>> images;
    };
    // Each case exceeds its limit by its end address: 0x3ff000 + 0x2000 = 0x401000 passes the 4 MB
    // end at 0x400000, and 0x100001 is one byte over 1 MB. In the last case the first image fits
    // and only the second, ending at 0x404000, does not, so a tool that checked images one by one
    // while writing would be caught.
    const Case cases[] = {
        {"larger than the flash", "keep", {{"0x0", kFlashBytes + 1}}},
        {"past the end", "4MB", {{"0x3ff000", 0x2000}}},
        {"larger than the size given", "1MB", {{"0x0", 0x100001}}},
        {"second image past the end", "detect", {{"0x0", 0x4000}, {"0x3fc000", 0x8000}}},
    };
    for (const Case& tooLarge : cases) {
        SCOPED_TRACE(tooLarge.name);
        std::vector<std::string> arguments{"--port", "SIM0", "write_flash", "--flash_size", tooLarge.flashSize};
        // The file is named after its address, which keeps the two images of one case in separate
        // files.
        for (const auto& [address, size] : tooLarge.images)
            arguments.insert(arguments.end(),
                             {address, image(std::string(address) + ".bin", std::string(size, 'x')).string()});
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
        // The images are filled with 'x', so a byte written at the start of the flash shows here.
        // The cases share one chip, and a byte left by one would fail the later ones too.
        EXPECT_EQ(readBack(0, 0x4000), std::string(0x4000, '\xff'));
    }
}

// Usage errors share exit code 2 with fatal errors. What tells them apart is the stream: a usage
// error leaves the output empty and writes to the error stream, while a fatal error is reported in
// the output.
TEST_F(SimulatorTest, BadArgumentsAreAUsageErrorBeforeAnyOutput) {
    const std::string firmware = image("firmware.bin", "firmware").string();
    // Some entries are wrong only by their place or range: "--baud" after the command, "3MB" as a
    // well-formed size that is not accepted, "0x" without digits, and 0x100000000, one past the
    // largest 32-bit address. The sandbox folder stands where an image file is expected.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "SIM0"},
        {"--port"},
        {"read_mac"},
        {"--port", "", "read_mac"},
        {"--port", "SIM0", "flash_everything"},
        {"--port", "SIM0", "--speed", "fast", "read_mac"},
        {"--port", "SIM0", "--baud", "fast", "read_mac"},
        {"--port", "SIM0", "--baud", "0", "read_mac"},
        {"--port", "SIM0", "--after", "reboot", "read_mac"},
        {"--port", "SIM0", "read_mac", "extra"},
        {"--port", "SIM0", "chip_id", "--baud", "115200"},
        {"--port", "SIM0", "write_flash", "--flash_mode", "fast", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "MB", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "3MB", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "4", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_freq", "60m", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_mode"},
        {"--port", "SIM0", "write_flash"},
        {"--port", "SIM0", "write_flash", "0x0"},
        {"--port", "SIM0", "write_flash", "0x0", firmware, "0x1000"},
        {"--port", "SIM0", "write_flash", "zero", firmware},
        {"--port", "SIM0", "write_flash", "0x", firmware},
        {"--port", "SIM0", "write_flash", "0x100000000", firmware},
        {"--port", "SIM0", "write_flash", "0x0", (sandbox_ / "missing.bin").string()},
        {"--port", "SIM0", "write_flash", "0x0", sandbox_.string()},
        {"--port", "SIM0", "read_flash", "0x0", "0x1000"},
        {"--port", "SIM0", "read_flash", "0x0", "4MB", "backup.bin"},
        {"--port", "SIM0", "read_flash", "0x0", "0x1000", "backup.bin", "extra"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        // The brackets make an empty argument visible in the trace, as "[]".
        std::string shown;
        for (const std::string& argument : arguments)
            shown += "[" + argument + "] ";
        SCOPED_TRACE(shown);
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(result.errors.rfind("usage: " + kSimulatorName + " ", 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find(kSimulatorName + ": error: "), std::string::npos) << result.errors;
    }
    // Holds for all the cases at once: arguments are refused before the state folder is created. A
    // successful run added to this test would create it and break the check.
    EXPECT_FALSE(fs::exists(chips_));
}

TEST_F(SimulatorTest, AbsentChipFailsToConnectWithinTheFirstLines) {
    for (const char* port : {"SIM1", "SIM9"}) {
        SCOPED_TRACE(port);
        // The second argument replaces the default environment with one that lists both ports,
        // separated by a semicolon, as having no chip.
        const ToolResult result = run({"--port", port, "read_mac"}, environment("SIM1;SIM9"));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: Failed to connect"), std::string::npos) << result.output;
        // A successful read_mac has its MAC at index 7, so a failed connection has to end before
        // the output gets that far.
        EXPECT_LT(linesOf(result.output).size(), 7u) << result.output;
        EXPECT_FALSE(fs::exists(chips_ / (std::string("port-") + port))) << "a chip was made";
    }
}

TEST_F(SimulatorTest, HostilePortNamesStayInsideTheStateFolder) {
    // Each name must lead to a chip of its own, so no two entries may be equal: the folders are
    // counted against this list at the end. The 1000-character names are longer than common file
    // systems allow for one file name.
    const std::vector<std::string> ports = {
        "..",
        ".",
        "../escaped",
        "../../escaped",
        "a/b",
        "a\\b",
        (sandbox_ / "absolute").string(),
        "C:\\Windows\\escaped",
        "%2e%2e",
        "port-..",
        "line\nbreak\rand\ttab",
        "\xff\xfe\x80 bytes",
        "COM3",
        "com3",
        "CON",
        std::string(1000, 'x'),
        std::string(1000, '/'),
        std::string(99, 'x') + "/..",
    };
    for (const std::string& port : ports) {
        SCOPED_TRACE(port);
        const ToolResult result = runExpectingSuccess({"--port", port, "read_mac"});
        const std::vector<std::string> lines = linesOf(result.output);
        // The exact count also shows that a port name holding a line break does not add a line to
        // the output, which would move the MAC away from index 7.
        ASSERT_EQ(lines.size(), 9u) << result.output;
        EXPECT_EQ(lines[7].substr(0, 5), "MAC: ");
    }
    // The one extra entry is the chips_ folder itself. Anything a port name placed elsewhere in
    // the sandbox would raise the first count alone.
    EXPECT_EQ(everythingUnder(sandbox_).size(), everythingUnder(chips_).size() + 1) << "something outside chips/";
    std::set<fs::path> chipFolders;
    std::set<fs::path> lockFiles;
    for (const auto& entry : fs::directory_iterator(chips_)) {
        EXPECT_EQ(entry.path().filename().string().rfind("port-", 0), 0u) << entry.path();
        // Dropping its last extension turns a lock file's path into that of the folder it belongs
        // to, so the two sets can be compared directly below.
        if (entry.is_directory())
            chipFolders.insert(entry.path());
        else
            lockFiles.insert(fs::path(entry.path()).replace_extension());
    }
    // Where file names ignore case, as on Windows, COM3 and com3 name one port.
    const bool namesIgnoreCase = fs::exists(chips_ / "PORT-COM3");
    // The loop has checked that entries start with a lower-case "port-", so "PORT-COM3" is found
    // only where case is ignored. The 18 ports then give 17 folders.
    EXPECT_EQ(chipFolders.size(), ports.size() - (namesIgnoreCase ? 1 : 0)) << "two ports share a chip";
    EXPECT_EQ(lockFiles, chipFolders) << "each chip's lock file sits beside its folder";
}

TEST_F(SimulatorTest, FailedBackupLeavesTheOldFileAndNothingElse) {
    const fs::path backup = sandbox_ / "backup.bin";
    writeFileContents(backup, "old backup");
    // Creates the chip before the snapshot; otherwise its new files would show up as a difference
    // after the first failing read.
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    const std::set<fs::path> before = everythingUnder(sandbox_);
    // The first read is one byte longer than the 4 MB flash, the second ends at 0x401000, and the
    // third has a valid range but a folder that does not exist.
    const std::vector<std::vector<std::string>> failingReads = {
        {"0x0", "0x400001", backup.string()},
        {"0x3ff000", "0x2000", backup.string()},
        {"0x0", "0x1000", (sandbox_ / "no-such-folder" / "backup.bin").string()},
    };
    for (const std::vector<std::string>& read : failingReads) {
        SCOPED_TRACE(read[1] + " at " + read[0] + " into " + read[2]);
        std::vector<std::string> arguments{"--port", "SIM0", "read_flash"};
        arguments.insert(arguments.end(), read.begin(), read.end());
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
        EXPECT_EQ(fileContents(backup), "old backup");
        // Comparing the whole tree also catches a temporary file left beside the backup or a
        // missing folder that was created.
        EXPECT_EQ(everythingUnder(sandbox_), before);
    }
}

// A path as Python's repr() shows it between the given quotes: with its backslashes doubled.
std::string inPythonQuotes(const fs::path& path, char quote) {
    std::string shown(1, quote);
    // Only backslashes are escaped, so the path must not hold the chosen quote or control
    // characters, which repr() would escape as well.
    for (const char byte : path.string())
        shown += byte == '\\' ? std::string(2, byte) : std::string(1, byte);
    return shown + quote;
}

// The real tool opens the backup's file once the read is done, and Python ends the run there when the file may not
// be written. The file keeps its bytes and its mode, and nothing else is left; root, who could write it, is refused
// too, as a file kept read-only is the user's word.
TEST_F(SimulatorTest, BackupOverAReadOnlyFileFailsAfterTheReadAndLeavesItUntouched) {
    using fs::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms anyWrite = perms::owner_write | perms::group_write | perms::others_write;
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    // The apostrophe in the second name makes repr() switch to double quotes, so the expected
    // quote is given with each path.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {sandbox_ / "ro.bin", inPythonQuotes(sandbox_ / "ro.bin", '\'')},
        {sandbox_ / "it's.bin", inPythonQuotes(sandbox_ / "it's.bin", '"')},
    };
    for (const auto& [backup, shown] : cases) {
        SCOPED_TRACE(backup.string());
        writeFileContents(backup, "old backup");
        fs::permissions(backup, readOnly);
        const std::set<fs::path> before = everythingUnder(sandbox_);

        const ToolResult result = run({"--port", "SIM0", "read_flash", "0x0", "0x1000", backup.string()});

        // An uncaught Python exception ends the process with 1, unlike the 2 of the tool's own
        // fatal errors.
        EXPECT_EQ(result.exitCode, 1);
        const std::vector<std::string> lines = linesOf(result.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "PermissionError: [Errno 13] Permission denied: " + shown);
        // The order shows that the read was complete before the file was opened. If "Read 4096
        // bytes" is missing, find returns npos, the largest value, and the comparison fails.
        EXPECT_LT(result.output.find("Read 4096 bytes"), result.output.find("Traceback")) << result.output;
        EXPECT_TRUE(fileContents(backup) == "old backup") << "replaced";
        EXPECT_EQ(fs::status(backup).permissions() & anyWrite, perms::none) << "made writable";
        EXPECT_EQ(everythingUnder(sandbox_), before);
        // Windows removes no read-only file with the test's folder.
        fs::permissions(backup, perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(SimulatorTest, BackupLeavesTheUsersPartialFileAlone) {
    const fs::path backup = sandbox_ / "backup.bin";
    // A likely name for a temporary file, taken here by the user. Both a successful and a failing
    // read follow, since either could overwrite it or clean it away.
    const fs::path partial = sandbox_ / "backup.bin.partial";
    writeFileContents(partial, "the user's own file");
    writeImages({{"0x0", image("blink.bin", patternBytes(1, 0x10000))}});

    runExpectingSuccess({"--port", "SIM0", "read_flash", "0x0", "0x10000", backup.string()});
    EXPECT_EQ(fileContents(backup), patternBytes(1, 0x10000));
    EXPECT_EQ(run({"--port", "SIM0", "read_flash", "0x0", "0x400001", backup.string()}).exitCode, 2);
    EXPECT_EQ(fileContents(partial), "the user's own file");
}

// The bytes go to a file of their own beside the backup, which takes the backup's name once the read is whole.
TEST_F(SimulatorTest, BackupGoesThroughAFileOfItsOwnThatTakesItsNameAtTheEnd) {
    const fs::path folder = sandbox_ / "my backups";
    fs::create_directory(folder);
    writeImages({{"0x0", image("blink.bin", patternBytes(1, 0x10000))}});
    const fs::path backup = folder / "backup.bin";

    // The whole flash is asked for, so that the run is still under way when its first 4096 bytes
    // are reported: 4096 of 4194304 is below 0.1 %, hence "0 %".
    SimulatorProcess reading({"--port", "SIM0", "read_flash", "0x0", "0x400000", backup.string()},
                             {environment(), true});
    reading.readUntilOutputHas("4096 (0 %)");
    const std::set<fs::path> midway = everythingUnder(folder);
    // The single entry must be the temporary file, which means the backup's own name does not
    // exist yet. The assertion is fatal because begin() is dereferenced next.
    ASSERT_EQ(midway.size(), 1u);
    EXPECT_EQ(midway.begin()->filename().string().rfind(".esptool-sim-", 0), 0u) << *midway.begin();
    EXPECT_EQ(reading.finish().exitCode, 0);

    EXPECT_EQ(everythingUnder(folder), std::set<fs::path>{backup});
    const std::string backedUp = fileContents(backup);
    EXPECT_EQ(backedUp.size(), kFlashBytes);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(backedUp.substr(0, 0x10000) == patternBytes(1, 0x10000));
    EXPECT_TRUE(backedUp.substr(0x10000) == std::string(kFlashBytes - 0x10000, '\xff'));
}

TEST_F(StoppedBackupTest, KilledOrWithItsReaderGoneLeavesTheTargetAsItWas) {
    expectEachStopLeavesTheTargetAsItWas({
        {"killed", [](SimulatorProcess& run) { run.kill(); }, false},
        {"its reader gone", [](SimulatorProcess& run) { run.closeOutput(); }, true},
    });
}

// The third value is for runs that race each other, where which of them gets the port is not
// fixed.
enum class Outcome { Succeeds, FindsThePortBusy, SucceedsOrFindsThePortBusy };

// Since 0 selects read_mac, it cannot serve as an image pattern. Writes on one port need different
// patterns, or a mix of two images could not be recognised.
struct PortRun {
    const char* port;
    unsigned imagePattern; // 0: a read_mac run; otherwise a write_flash run of a whole flash of this pattern
    Outcome outcome;
};

// The base comes first in the braces, so a case is written as its name, then firstRunHeld, then
// the runs in the order they are started.
struct ConcurrencyCase : NamedCase<ConcurrencyCase> {
    // The first run is held mid-write, waiting for its reader, until the others have ended.
    bool firstRunHeld;
    std::vector<PortRun> runs;
};

class ConcurrentRunsTest : public SimulatorTest, public ::testing::WithParamInterface<ConcurrencyCase> {
protected:
    // The image fills the whole flash, so a second writer could not touch any part of it
    // unnoticed. The pattern in the file name keeps the images of concurrent runs apart.
    std::vector<std::string> argumentsOf(const PortRun& portRun) const {
        if (portRun.imagePattern == 0)
            return {"--port", portRun.port, "read_mac"};
        const fs::path file = image("image-" + std::to_string(portRun.imagePattern) + ".bin",
                                    patternBytes(portRun.imagePattern, kFlashBytes));
        return {"--baud", "115200", "--port", portRun.port, "write_flash", "0x0", file.string()};
    }

    static void expectOutcome(const ToolResult& result, const PortRun& portRun) {
        const std::vector<std::string> lines = linesOf(result.output);
        // Exit code 2 alone would accept any fatal error, so the text is checked too. The size
        // test comes before lines[1] and lines[2] and guards them by short-circuit evaluation.
        const bool busy = result.exitCode == 2 && lines.size() == 3 &&
                          lines[1] == "A fatal error occurred: " + busyPortLine(portRun.port) &&
                          ::testing::Matches(isBusyPortReason(portRun.port))(lines[2]);
        const Outcome outcome = portRun.outcome;
        if (outcome == Outcome::Succeeds)
            EXPECT_EQ(result.exitCode, 0) << result.output;
        else if (outcome == Outcome::FindsThePortBusy)
            EXPECT_TRUE(busy) << result.output;
        else
            EXPECT_TRUE(result.exitCode == 0 || busy) << result.output;
    }

    // Every chip is whole, and a chip that a run wrote holds exactly that run's image: at most one write
    // on a port succeeds.
    void expectEachChipWhole(const std::vector<PortRun>& portRuns, const std::vector<ToolResult>& results) const {
        std::map<std::string, std::vector<unsigned>> writtenPatterns;
        for (std::size_t i = 0; i < portRuns.size(); ++i) {
            // Indexing the map creates the entry even when the run only read or failed, so every
            // port used gets its chip checked below, with an empty list if nothing was written.
            std::vector<unsigned>& written = writtenPatterns[portRuns[i].port];
            if (portRuns[i].imagePattern != 0 && results[i].exitCode == 0)
                written.push_back(portRuns[i].imagePattern);
        }
        for (const auto& [port, written] : writtenPatterns) {
            SCOPED_TRACE(port);
            const fs::path folder = chips_ / ("port-" + port);
            // The path is copied because concat changes it in place and folder is still needed. No
            // ".new" sibling may remain once the runs have ended.
            EXPECT_FALSE(fs::exists(fs::path(folder).concat(".new")));
            ASSERT_EQ(fs::file_size(folder / "flash.bin"), kFlashBytes);
            const std::string flash = readBack(0, kFlashBytes, port);
            // Fatal, and ahead of front(). With TwoWritesOnOnePort the list for SIM0 is {1}, as
            // the busy run adds nothing, and the flash must then equal pattern 1 throughout.
            ASSERT_LE(written.size(), 1u);
            if (!written.empty()) {
                EXPECT_TRUE(flash == patternBytes(written.front(), kFlashBytes)) << "the flash holds a mix";
            }
        }
    }
};

TEST_P(ConcurrentRunsTest, EachPortServesOneRunAtATime) {
    const ConcurrencyCase& concurrency = GetParam();
    std::vector<std::unique_ptr<SimulatorProcess>> runs;
    for (const PortRun& portRun : concurrency.runs) {
        // Evaluated before the push, so runs is empty only for the first run and no later one is
        // held.
        const bool held = concurrency.firstRunHeld && runs.empty();
        runs.push_back(std::make_unique<SimulatorProcess>(argumentsOf(portRun), Launch{environment(), held}));
        // Waits until the first run is writing and therefore has the port. Without this the second
        // run could get there first and the expected outcomes would be swapped.
        if (held)
            runs.back()->readUntilOutputHas("Writing at ");
    }
    // Results keep the index of their run although the runs are finished from last to first: with
    // two runs, results[1] is filled before results[0].
    std::vector<ToolResult> results(runs.size());
    // The held run last: it may go on only once the others are done.
    for (std::size_t i = runs.size(); i-- > 0;)
        results[i] = runs[i]->finish();

    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        expectOutcome(results[i], concurrency.runs[i]);
    }
    // Needed for the racing runs: each of the twenty may find the port busy, so without this check
    // the test would pass if none of them succeeded.
    EXPECT_TRUE(
        std::any_of(results.begin(), results.end(), [](const ToolResult& result) { return result.exitCode == 0; }));
    expectEachChipWhole(concurrency.runs, results);
}

// The held cases have fixed outcomes because the first run keeps its port while the other starts
// and ends: the same port is refused, another port is served. The twenty runs are not held and
// race to create the chip on a port that has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcurrentRunsTest,
    ::testing::Values(
        ConcurrencyCase{
            "TwoWritesOnOnePort", true, {{"SIM0", 1, Outcome::Succeeds}, {"SIM0", 7, Outcome::FindsThePortBusy}}},
        ConcurrencyCase{"TwentyFirstUsesOfANewPort", false,
                        std::vector<PortRun>(20, {"SIM0", 0, Outcome::SucceedsOrFindsThePortBusy})},
        ConcurrencyCase{"WritesOnTwoPorts", true, {{"SIM0", 1, Outcome::Succeeds}, {"SIM1", 7, Outcome::Succeeds}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, ChipFileSetsTheFlashSize) {
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    const fs::path chipFile = chips_ / "port-SIM0" / "chip.txt";
    std::string identity = fileContents(chipFile);
    // The text replaced is 15 characters long, digit included. If it is not in the file, find
    // returns npos and replace throws, which fails the test instead of leaving the size unchanged.
    identity.replace(identity.find("flash_size_mb=4"), 15, "flash_size_mb=1");
    writeFileContents(chipFile, identity);

    // The edited file must count from the next run on, both in the reported size and as the limit
    // for reads: 0x100000 bytes can be read, one more is refused.
    EXPECT_EQ(linesOf(runExpectingSuccess({"--port", "SIM0", "flash_id"}).output)[9], "Detected flash size: 1MB");
    EXPECT_EQ(readBack(0, 0x100000), std::string(0x100000, '\xff'));
    EXPECT_EQ(run({"--port", "SIM0", "read_flash", "0x0", "0x100001", (sandbox_ / "backup.bin").string()}).exitCode, 2);
}

TEST_F(SimulatorTest, DamagedChipFileIsAFatalError) {
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    // The three contents are an empty file, a MAC of three bytes with a valid size, and a full MAC
    // with the unaccepted size 3, so the last two each have a single field wrong.
    for (const char* damaged : {"", "mac=5c:cf:7f\nflash_size_mb=4\n", "mac=5c:cf:7f:00:00:01\nflash_size_mb=3\n"}) {
        SCOPED_TRACE(damaged);
        writeFileContents(chips_ / "port-SIM0" / "chip.txt", damaged);
        const ToolResult result = run({"--port", "SIM0", "read_mac"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
    }
}

} // namespace

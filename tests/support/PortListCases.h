#pragma once

#include "platform/MemoryRegistryKey.h"
#include "tests/support/NamedCase.h"

#include <string>
#include <vector>

// Keys of the serial-device map and the port list each gives: the probe gate, then every string value.
struct PortListCase : NamedCase<PortListCase> {
    std::vector<RegistryValue> values; // in the order written, which Windows enumerates them in
    std::vector<std::string> expected;
};

inline const std::vector<PortListCase> kPortListCases = {
    {"EmptyKey", {}, {}},
    {"NoProbedName", {{"\\Device\\VCP0", "COM5"}, {"\\Device\\Serial", "COM6"}}, {}},
    {"OnlyNumberTwenty", {{"\\Device\\Serial20", "COM20"}}, {"COM20"}},
    {"OnlyNumberTwentyOne", {{"\\Device\\Serial21", "COM21"}}, {}},
    {"LeadingZeroIsNotProbed", {{"\\Device\\Serial01", "COM1"}}, {}},
    {"ZeroAndAnotherNameInEnumerationOrder",
     {{"\\Device\\VCP0", "COM7"}, {"\\Device\\Serial0", "COM1"}},
     {"COM7", "COM1"}},
    {"EqualDataTwice", {{"\\Device\\Serial0", "COM3"}, {"\\Device\\Serial1", "COM3"}}, {"COM3", "COM3"}},
    {"ValueWithoutStringIsSkipped",
     {{"\\Device\\Serial0", std::nullopt}, {"\\Device\\Serial1", "COM4"}, {"Other", std::nullopt}},
     {"COM4"}},
    // The tool would take it for an option.
    {"DataBeginningWithADashIsLeftOut", {{"\\Device\\Serial0", "-h"}, {"\\Device\\Serial1", "COM4"}}, {"COM4"}},
};

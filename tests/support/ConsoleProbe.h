#pragma once

#include "console/FlashingConsole.h"
#include "console/ToolRun.h"

#include <QByteArray>

#include <cstdint>

// A run of the console without a tool: the test hands its output over in chunks of its own choosing, through
// the console's own output handler, as the runner would.
class ConsoleProbe {
public:
    static void startRun(FlashingConsole& console, RunMode mode) {
        console.beginRun(new ToolRun(mode, console.toolName_, QByteArrayList(), &console));
    }
    // The same, as a step of a detection chain that has just begun.
    static void startChainStep(FlashingConsole& console, RunMode mode) {
        console.chain_.begin();
        startRun(console, mode);
    }
    static void toolEnded(FlashingConsole& console, const TRunEnd& end) {
        qobject_cast<ToolRun*>(console.run_)->end_ = end;
    }
    static void chunk(FlashingConsole& console, const QByteArray& bytes) {
        console.ProcessOutput(bytes.constData(), static_cast<int32_t>(bytes.size()));
    }
    static void end(FlashingConsole& console) { console.ProcessOutput(nullptr, 0); }
};

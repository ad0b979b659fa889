#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>

class TForm1;
class TForm2;
class TShellCommandRunnerThread;

// The variables the methods of the two windows share. Touched on the UI thread only.
// Strings are byte strings in the system's code page.
struct ConsoleState {
    TForm1* Form1 = nullptr;
    QByteArrayList firmwareList;                       // full paths of the images of the last firmware search
    QByteArray firmwareFolder;                         // empty until the first firmware search
    TShellCommandRunnerThread* runnerThread = nullptr; // stale once its run is over
    QByteArray currentMode;                            // operation tag of the current run
    QByteArrayList outputLines;                        // outputText cut into lines, at the end of the run
    QByteArray outputText;                             // the start of the current run's output (its first MiB)
    int32_t exitStatus = 0;    // the current run's exit status, known at its end, or kNotStarted
    int32_t detectStep = 0;    // next step of the detection chain
    bool detectActive = false; // once true, true for good
    QByteArray toolName;       // file name of the flashing tool
    TForm2* Form2 = nullptr;
    QByteArray appName;
};

extern ConsoleState consoleState;

#pragma once

#include <QByteArray>

class TForm1;
class TForm2;

// The variables the methods of the two windows share. Touched on the UI thread only. What concerns the flashing
// tool is the main window's FlashingConsole.
// Strings are byte strings in the system's code page.
struct ConsoleState {
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    QByteArray appName;
};

extern ConsoleState consoleState;

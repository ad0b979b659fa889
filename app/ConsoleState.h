#pragma once

#include <QByteArray>
#include <QByteArrayList>

class TForm1;
class TForm2;

// The variables the methods of the two windows share. Touched on the UI thread only. The state of the tool
// runs is the main window's RunState.
// Strings are byte strings in the system's code page.
struct ConsoleState {
    TForm1* Form1 = nullptr;
    QByteArrayList firmwareList; // full paths of the images of the last firmware search
    QByteArray firmwareFolder;   // empty until the first firmware search
    QByteArray toolName;         // file name of the flashing tool
    TForm2* Form2 = nullptr;
    QByteArray appName;
};

extern ConsoleState consoleState;

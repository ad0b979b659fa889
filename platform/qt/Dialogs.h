#pragma once

#include <QString>

// The window's dialog components: settings made before each use, shown through the platform. The paths they
// give have the system's own separators, as the system's own dialogs give them.

class TSelectDirectoryDialog {
public:
    QString InitialDir;
    QString Title;
    QString FileName; // the chosen folder after an accepted Execute

    bool Execute();
};

class TSaveDialog {
public:
    QString InitialDir;
    QString FileName; // the chosen full path after an accepted Execute
    QString Filter;   // "description|mask", pairs joined by '|'
    QString Title;

    void setDefaultExt(const QString& extension); // kept with a leading dot
    const QString& DefaultExt() const { return defaultExt_; }

    bool Execute();

private:
    QString defaultExt_;
};

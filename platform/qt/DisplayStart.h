#pragma once

#include <QString>
#include <QStringList>

// The toolkit's start on the window system. Where no display can be opened, or the platform asked for does not
// exist, Qt ends the program with a page of messages, an abort and a core dump. While a watch lives, Qt's
// messages are held back; a fatal one ends the program at once, with one line on standard error naming the
// cause and exit status 1; so does a start that found no screen, at End. Once the start has succeeded, End passes
// the messages held on, in order.
// One watch at a time, on the thread that makes the application object.
class DisplayStartWatch {
public:
    // `program` begins the line; `toolkitArguments` are the arguments the application object reads.
    DisplayStartWatch(const QString& program, const QStringList& toolkitArguments);
    ~DisplayStartWatch();
    DisplayStartWatch(const DisplayStartWatch&) = delete;
    DisplayStartWatch& operator=(const DisplayStartWatch&) = delete;

    void End();
};

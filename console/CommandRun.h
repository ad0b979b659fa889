#pragma once

#include "console/RunOutcome.h"
#include "console/ToolCommands.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>

#include <cstdint>

struct TRunEnd;
class RunOutput;

// What the console holds while it works for a command: one run of the tool, or runs that follow one another and
// read as one to the user, or a time of listening to the board on its port. It takes the runner's output, stops on
// request, and says once how it went. Its owner lets it go once it has finished. UI thread only.
class CommandRun : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the tool; the run goes on until `finished`.
    virtual void start() = 0;
    // Asks the tool to stop as a terminal's Ctrl-C would; the run then finishes as a stopped one. Safe at any time
    // until `finished`; a second request does nothing.
    virtual void stop() = 0;
    // The runner's output handler: each chunk as read, then count 0 once the tool has ended.
    virtual void ProcessOutput(const char* chunk, int32_t count) = 0;

    virtual RunMode mode() const = 0;
    // The tool's arguments in the run under way, else the last; none where no tool runs.
    virtual const QByteArrayList& arguments() const = 0;
    // A worker runs the tool.
    virtual bool toolRunning() const = 0;
    // The output of the tool's run under way, else of its last one, and how that one ended.
    virtual const RunOutput& keptOutput() const = 0;
    virtual const TRunEnd& end() const = 0;

signals:
    void output(const QByteArray& chunk);
    void progress(int percent);
    // The tool runs again for the same command, from the beginning; `line` says why. The new run's output
    // follows what the log shows.
    void restarted(const QString& line);
    // A line of ours below the output so far; what follows goes on below it. The bar stays as it is.
    void said(const QString& line);
    // The run is over: the tool has ended and its output is read. Emitted once, last.
    void finished(const RunOutcome& outcome);
    // A handler of this run raised an error, which the run survived; comes after `finished`, if at all.
    void handlerFailed(const QString& line);
};

#pragma once

#include <QString>

// The translatable user texts of the main window, read afresh at each use so that the
// start-up translation reaches every use.
namespace unit1 {
QString esptoolnotavailable();
QString running();
QString stopped();
QString selectdirectory();
QString choosecomport();
QString areyousure();
QString eraseesp();
QString chooseoption();
QString cancelerase();
QString nofirmwaredetected();
QString choosefirmware();
QString chooseram();
QString writeesp();
QString yes();
QString no();
// Takes the port (%1) and the group that owns it (%2).
QString portaccessdenied();
// With the tool's file name as %1 and its exit status as %2.
QString toolfailed();
// With the tool's file name as %1, the number of the signal that stopped it as %2 and its description as %3.
QString toolsignalled();
// With the tool's file name as %1: it ended, but how could not be read.
QString toolstatusunreadable();
// With the tool's file name as %1 and the reason as %2.
QString toolnotstarted();
// With the tool's file name as %1: a detection run that ended well but printed no value.
QString novalue();
// The question asked before a run is stopped, its caption and its text.
QString stoprun();
QString stopquestion();
// With the tool's file name as %1: the user stopped it.
QString runstopped();
// With the tool's file name as %1 and its process number as %2: the tool did not end even when killed, and the run
// ended without it.
QString toolleftrunning();
// A command pressed while a run of the tool is active: it does not run.
QString commandrefused();
// With the error's message as %1.
QString handlererror();
// Advice after a failed run, by what the tool's output shows.
QString advicenoanswer();
QString adviceportmissing();
QString adviceportforbidden();
QString adviceportbusy();
QString advicesizerejected();
// With the port as %1: the chosen port is no longer listed.
QString portvanished();
// The question before an image that may not boot is written: its caption, each problem, and the question.
QString checkimage();
// With the image's file name as %1.
QString imagenotapplication();
QString imageempty();
QString imagenotfile();
// With the image's file name as %1, its size in bytes as %2 and the chosen flash size in megabytes as %3.
QString imagetoolarge();
QString flashanyway();
// The same, with the program that holds the port as %1 and its process number as %2.
QString adviceportbusyheldby();
// A Flash or Backup whose link did not carry the rate %1 runs again at the slower %2, both in baud.
QString ratenotcarried();
// The end of a Flash or Backup that succeeded at the rate %1 after the rates %2 failed.
QString writtenafterfallback();
QString readafterfallback();
// Above the board's own lines after a flash, with the rate they are read at as %1.
QString boardstart();
// The line below them, by what the board's start showed.
QString startedfirmware();
QString startdownloadmode();
QString startcannotreadfirmware();
QString startcrashloop();
QString startgpio15high();
QString startsilent();
QString startunrecognised();
// Instead of the board's start, when its port could not be listened to, with why (portnotopened, ratenotset) as %1.
QString boardnotheard();
// Above what the board prints while the user watches it: the port as %1, the rate as %2.
QString boardoutput();
// Why a port could not be listened to: the port as %1, then the system's words, or the rate and the system's words.
QString portnotopened();
QString ratenotset();
// The port failed while listening, as when its adapter is unplugged: the port, then the system's words.
QString portlost();
// The status while Flashdock listens to the board: the port is in use, though no tool runs.
QString portinuse();
} // namespace unit1

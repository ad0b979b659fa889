#include "console/ResourceStrings.h"

#include <QCoreApplication>

namespace unit1 {
QString esptoolnotavailable() {
    //% "Esptool not available"
    return qtTrId("unit1.esptoolnotavailable");
}
QString running() {
    //% "RUNNING"
    return qtTrId("unit1.running");
}
QString stopped() {
    //% "STOPPED"
    return qtTrId("unit1.stopped");
}
QString selectdirectory() {
    //% "Select a directory"
    return qtTrId("unit1.selectdirectory");
}
QString choosecomport() {
    //% "Choose a com port"
    return qtTrId("unit1.choosecomport");
}
QString areyousure() {
    //% "Are you sure ?"
    return qtTrId("unit1.areyousure");
}
QString eraseesp() {
    //% "Erase ESP"
    return qtTrId("unit1.eraseesp");
}
QString chooseoption() {
    //% "Please choose a firmware or an option"
    return qtTrId("unit1.chooseoption");
}
QString cancelerase() {
    //% "Erase Canceled"
    return qtTrId("unit1.cancelerase");
}
QString nofirmwaredetected() {
    //% "No firmware detected in the Folder :"
    return qtTrId("unit1.nofirmwaredetected");
}
QString choosefirmware() {
    //% "Choose a firmware"
    return qtTrId("unit1.choosefirmware");
}
QString chooseram() {
    //% "Choose ram size"
    return qtTrId("unit1.chooseram");
}
QString writeesp() {
    //% "Overwrite file"
    return qtTrId("unit1.writeesp");
}
QString yes() {
    //% "Yes"
    return qtTrId("unit1.yes");
}
QString no() {
    //% "No"
    return qtTrId("unit1.no");
}
QString portaccessdenied() {
    //% "No access to the serial port %1: your user may not open it for reading and writing.\n\n"
    //% "Add your user to the group \"%2\", which owns the port (sudo adduser $USER %2), "
    //% "then log out and log in again."
    return qtTrId("unit1.portaccessdenied");
}
QString toolfailed() {
    //% "%1 failed (exit status %2)."
    return qtTrId("unit1.toolfailed");
}
QString toolsignalled() {
    //% "%1 was stopped by signal %2 (%3)."
    return qtTrId("unit1.toolsignalled");
}
QString toolstatusunreadable() {
    //% "%1 has ended, but its exit status could not be read."
    return qtTrId("unit1.toolstatusunreadable");
}
QString toolnotstarted() {
    //% "%1 could not be started: %2"
    return qtTrId("unit1.toolnotstarted");
}
QString novalue() {
    //% "%1 reported no value."
    return qtTrId("unit1.novalue");
}
QString handlererror() {
    //% "Error while handling the tool's output: %1"
    return qtTrId("unit1.handlererror");
}
QString stoprun() {
    //% "Stop the run"
    return qtTrId("unit1.stoprun");
}
QString stopquestion() {
    //% "The flashing tool is still running. Stop it? A board stopped in the middle of a flash or an erase does not "
    //% "start until it is flashed again."
    return qtTrId("unit1.stopquestion");
}
QString runstopped() {
    //% "%1 was stopped at your request."
    return qtTrId("unit1.runstopped");
}
QString toolleftrunning() {
    //% "%1 (process %2) did not end."
    return qtTrId("unit1.toolleftrunning");
}
QString commandrefused() {
    //% "The flashing tool is already running: this command did not run. Wait for the run to end, then try again."
    return qtTrId("unit1.commandrefused");
}
QString advicenoanswer() {
    //% "The board does not answer: check the cable and the port, and hold the board's FLASH or BOOT button "
    //% "while it resets."
    return qtTrId("unit1.advicenoanswer");
}
QString adviceportmissing() {
    //% "The port does not exist: plug the board in, then press Refresh beside Serial Port."
    return qtTrId("unit1.adviceportmissing");
}
QString adviceportforbidden() {
    //% "You may not open the port: on Linux, join the group that owns it, such as dialout, then log out and log in "
    //% "again."
    return qtTrId("unit1.adviceportforbidden");
}
QString adviceportbusy() {
    //% "The port is busy: close the other program that uses it, such as a serial monitor."
    return qtTrId("unit1.adviceportbusy");
}
QString advicesizerejected() {
    //% "The tool rejected the flash size \"MB\": choose a flash size, or press Detect first."
    return qtTrId("unit1.advicesizerejected");
}
QString portvanished() {
    //% "The port %1 went away: it is no longer listed."
    return qtTrId("unit1.portvanished");
}
QString checkimage() {
    //% "Check the image"
    return qtTrId("unit1.checkimage");
}
QString imagenotapplication() {
    //% "“%1” does not start like an ESP8266 firmware image: written at address 0, it leaves a board that does not "
    //% "start."
    return qtTrId("unit1.imagenotapplication");
}
QString imageempty() {
    //% "“%1” is empty: there is nothing to write."
    return qtTrId("unit1.imageempty");
}
QString imagenotfile() {
    //% "“%1” is not a regular file but a device, a pipe or a folder: the flashing tool may read it for ever."
    return qtTrId("unit1.imagenotfile");
}
QString imagetoolarge() {
    //% "“%1” (%2 bytes) is larger than the chosen flash size (%3 MB)."
    return qtTrId("unit1.imagetoolarge");
}
QString flashanyway() {
    //% "Flash it anyway?"
    return qtTrId("unit1.flashanyway");
}
QString adviceportbusyheldby() {
    //% "The port is busy: close the other program that uses it, such as %1 (process %2)."
    return qtTrId("unit1.adviceportbusyheldby");
}
QString ratenotcarried() {
    //% "The link to the board did not carry %1 baud: Flashdock tries again at %2 baud, from the beginning."
    return qtTrId("unit1.ratenotcarried");
}
QString writtenafterfallback() {
    //% "Written at %1 baud after %2 baud failed."
    return qtTrId("unit1.writtenafterfallback");
}
QString readafterfallback() {
    //% "Read at %1 baud after %2 baud failed."
    return qtTrId("unit1.readafterfallback");
}
QString boardstart() {
    //% "The board's start (%1 baud):"
    return qtTrId("unit1.boardstart");
}
QString startedfirmware() {
    //% "The board started the new firmware."
    return qtTrId("unit1.startedfirmware");
}
QString startdownloadmode() {
    //% "The board is in download mode: release its FLASH or BOOT button (or GPIO0), then press its reset button."
    return qtTrId("unit1.startdownloadmode");
}
QString startcannotreadfirmware() {
    //% "The board could not read the firmware: press Erase, then flash again with Flash Mode dio (dout for an "
    //% "ESP8285)."
    return qtTrId("unit1.startcannotreadfirmware");
}
QString startcrashloop() {
    //% "The firmware crashes at start: the board restarts again and again."
    return qtTrId("unit1.startcrashloop");
}
QString startgpio15high() {
    //% "GPIO15 is held high: the board does not start from its flash. Check what is wired to GPIO15."
    return qtTrId("unit1.startgpio15high");
}
QString startsilent() {
    //% "No start seen: the board did not restart. On boards without automatic reset, release GPIO0 and press the "
    //% "reset button now."
    return qtTrId("unit1.startsilent");
}
QString startunrecognised() {
    //% "The board printed no start that could be read: it may print at another rate."
    return qtTrId("unit1.startunrecognised");
}
QString boardnotheard() {
    //% "The board's start cannot be read: %1"
    return qtTrId("unit1.boardnotheard");
}
QString boardoutput() {
    //% "The board's output on %1 (%2 baud):"
    return qtTrId("unit1.boardoutput");
}
QString portnotopened() {
    //% "%1 cannot be opened: %2"
    return qtTrId("unit1.portnotopened");
}
QString ratenotset() {
    //% "%1 does not take %2 baud: %3"
    return qtTrId("unit1.ratenotset");
}
QString portlost() {
    //% "%1 was lost: %2"
    return qtTrId("unit1.portlost");
}
QString portinuse() {
    //% "PORT IN USE"
    return qtTrId("unit1.portinuse");
}
} // namespace unit1

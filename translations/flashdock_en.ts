<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="unit1.esptoolnotavailable">
        <source>Esptool not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.running">
        <source>RUNNING</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.stopped">
        <source>STOPPED</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.selectdirectory">
        <source>Select a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.choosecomport">
        <source>Choose a com port</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.areyousure">
        <source>Are you sure ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.eraseesp">
        <source>Erase ESP</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.chooseoption">
        <source>Please choose a firmware or an option</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.cancelerase">
        <source>Erase Canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.nofirmwaredetected">
        <source>No firmware detected in the Folder :</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.choosefirmware">
        <source>Choose a firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.chooseram">
        <source>Choose ram size</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.writeesp">
        <source>Overwrite file</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.yes">
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.no">
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.portaccessdenied">
        <source>No access to the serial port %1: your user may not open it for reading and writing.

Add your user to the group &quot;%2&quot;, which owns the port (sudo adduser $USER %2), then log out and log in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.stoprun">
        <source>Stop the run</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.stopquestion">
        <source>The flashing tool is still running. Stop it? A board stopped in the middle of a flash or an erase does not start until it is flashed again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.runstopped">
        <source>%1 was stopped at your request.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.portvanished">
        <source>The port %1 went away: it is no longer listed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.checkimage">
        <source>Check the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.imagenotapplication">
        <source>“%1” does not start like an ESP8266 firmware image: written at address 0, it leaves a board that does not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.imageempty">
        <source>“%1” is empty: there is nothing to write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.imagenotfile">
        <source>“%1” is not a regular file but a device, a pipe or a folder: the flashing tool may read it for ever.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.imagetoolarge">
        <source>“%1” (%2 bytes) is larger than the chosen flash size (%3 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.flashanyway">
        <source>Flash it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.adviceportbusyheldby">
        <source>The port is busy: close the other program that uses it, such as %1 (process %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.commandrefused">
        <source>The flashing tool is already running: this command did not run. Wait for the run to end, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.toolfailed">
        <source>%1 failed (exit status %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.toolnotstarted">
        <source>%1 could not be started: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.handlererror">
        <source>Error while handling the tool&apos;s output: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.novalue">
        <source>%1 reported no value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.toolsignalled">
        <source>%1 was stopped by signal %2 (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.toolstatusunreadable">
        <source>%1 has ended, but its exit status could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.advicenoanswer">
        <source>The board does not answer: check the cable and the port, and hold the board&apos;s FLASH or BOOT button while it resets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.adviceportmissing">
        <source>The port does not exist: plug the board in, then press Refresh beside Serial Port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.adviceportforbidden">
        <source>You may not open the port: on Linux, join the group that owns it, such as dialout, then log out and log in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.adviceportbusy">
        <source>The port is busy: close the other program that uses it, such as a serial monitor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.advicesizerejected">
        <source>The tool rejected the flash size &quot;MB&quot;: choose a flash size, or press Detect first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.boardstart">
        <source>The board&apos;s start (%1 baud):</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startedfirmware">
        <source>The board started the new firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startdownloadmode">
        <source>The board is in download mode: release its FLASH or BOOT button (or GPIO0), then press its reset button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startcannotreadfirmware">
        <source>The board could not read the firmware: press Erase, then flash again with Flash Mode dio (dout for an ESP8285).</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startcrashloop">
        <source>The firmware crashes at start: the board restarts again and again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startgpio15high">
        <source>GPIO15 is held high: the board does not start from its flash. Check what is wired to GPIO15.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startsilent">
        <source>No start seen: the board did not restart. On boards without automatic reset, release GPIO0 and press the reset button now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.startunrecognised">
        <source>The board printed no start that could be read: it may print at another rate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.toolleftrunning">
        <source>%1 (process %2) did not end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.ratenotcarried">
        <source>The link to the board did not carry %1 baud: Flashdock tries again at %2 baud, from the beginning.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.writtenafterfallback">
        <source>Written at %1 baud after %2 baud failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.readafterfallback">
        <source>Read at %1 baud after %2 baud failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.boardnotheard">
        <source>The board&apos;s start cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.boardoutput">
        <source>The board&apos;s output on %1 (%2 baud):</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.portnotopened">
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.ratenotset">
        <source>%1 does not take %2 baud: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.portlost">
        <source>%1 was lost: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="unit1.portinuse">
        <source>PORT IN USE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message id="form1.caption">
        <source>flashdock</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnBrowse.caption">
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnBrowse.hint">
        <source>Refresh the firmware&apos;s list</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnStop.caption">
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnStop.hint">
        <source>Stop the flashing tool (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnStart.caption">
        <source>Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnStart.hint">
        <source>Flash ESP

Be careful to select a com port and a firmware</source>
        <translation>Flash ESP<byte value="xd"/>
<byte value="xd"/>
Be careful to select a com port and a firmware</translation>
    </message>
    <message id="form1.Label1.caption">
        <source>Serial Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.bntDetect.caption">
        <source>Detect</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.bntDetect.hint">
        <source>Detect Mac address, Ram and ID of the chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.Label2.caption">
        <source>Flash Mode (default:dio)</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.Label3.caption">
        <source>Flash Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.Label4.caption">
        <source>MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnMac.caption">
        <source>Read Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnChio.caption">
        <source>Chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.Label5.caption">
        <source>Flash Frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnErase.caption">
        <source>Erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnErase.hint">
        <source>Erase the ESP

Be careful, when the erase start, it&apos;s not possible to stop.
You loose all data on ESP.</source>
        <translation>Erase the ESP<byte value="xd"/>
<byte value="xd"/>
Be careful, when the erase start, it&apos;s not possible to stop.<byte value="xd"/>
You loose all data on ESP.</translation>
    </message>
    <message id="form1.btnChange.caption">
        <source>Folder Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnChange.hint">
        <source>Choose a directory with firmware

All firmware must have a &quot;.bin&quot; extension</source>
        <translation>Choose a directory with firmware<byte value="xd"/>
<byte value="xd"/>
All firmware must have a &quot;.bin&quot; extension</translation>
    </message>
    <message id="form1.Label6.caption">
        <source>Label6</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.bntComRefresh.caption">
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.bntComRefresh.hint">
        <source>Refresh the available Com Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnAutoFlashSize.caption">
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.GroupBox1.caption">
        <source>ChipInfo</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblMacAddress.caption">
        <source>lblMacAddress</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblMacAddress.hint">
        <source>Click to copy data on clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblFlashSize.caption">
        <source>lblFlashSize</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblFlashSize.hint">
        <source>Click to copy data on clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblChipid.caption">
        <source>lblChipid</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblChipid.hint">
        <source>Click to copy data on clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnBackup.caption">
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnAbout.caption">
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbFirmware.accessibleName">
        <source>Firmware image</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.memLog.accessibleName">
        <source>Tool log</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblStatut.accessibleDescription">
        <source>Tool status</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.prgAvance.accessibleName">
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnBrowse.accessibleDescription">
        <source>Refresh firmware list</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbFlashSize.accessibleDescription">
        <source>Flash size in MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnMac.accessibleDescription">
        <source>Read MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnChio.accessibleDescription">
        <source>Read chip ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnChange.accessibleDescription">
        <source>Choose firmware folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.bntComRefresh.accessibleDescription">
        <source>Refresh serial ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnAutoFlashSize.accessibleDescription">
        <source>Detect flash size</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.GroupBox1.accessibleDescription">
        <source>Chip information</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.lblSpeed.caption">
        <source>Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbSpeed.accessibleName">
        <source>Speed in baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbSpeed.hint">
        <source>Flash and Backup talk to the board at this rate. When the link cannot carry it, Flashdock tries the next slower one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbMonitorRate.accessibleName">
        <source>Monitor rate in baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.cbbMonitorRate.hint">
        <source>The rate Monitor reads the board at: the firmware&apos;s, usually 115200; 74880 shows the board&apos;s start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnMonitor.accessibleName">
        <source>Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnMonitor.caption">
        <source>Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnMonitor.hint">
        <source>Show what the board prints. Press again, or Esc, to stop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnReset.accessibleName">
        <source>Reset the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnReset.caption">
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form1.btnReset.hint">
        <source>Restart the board as its reset button does, to watch it start again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message id="form2.caption">
        <source>Form2</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form2.btnClose.caption">
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form2.lblTitle.caption">
        <source>lblTitle</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form2.lblEmail.caption">
        <source>lblEmail</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="form2.lblEmail.accessibleDescription">
        <source>Click to write a mail</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

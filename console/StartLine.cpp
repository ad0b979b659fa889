/*
 * Turns a verdict on a board's start into its resource string, one for each enumerator.
 */
#include "console/StartLine.h"

#include "console/ResourceStrings.h"

QString startLine(StartVerdict verdict) {
    switch (verdict) {
    case StartVerdict::Started:
        return unit1::startedfirmware();
    case StartVerdict::DownloadMode:
        return unit1::startdownloadmode();
    case StartVerdict::CannotReadFirmware:
        return unit1::startcannotreadfirmware();
    case StartVerdict::CrashLoop:
        return unit1::startcrashloop();
    case StartVerdict::Gpio15High:
        return unit1::startgpio15high();
    case StartVerdict::Silent:
        return unit1::startsilent();
    case StartVerdict::Unrecognised:
        return unit1::startunrecognised();
    }
    // Reached only by a value outside the enumerators; without a default label, the compiler can
    // warn when a new verdict has no case.
    return unit1::startunrecognised();
}

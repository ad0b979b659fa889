#pragma once

#include "console/StartReader.h"

#include <QString>

// The line of ours that closes the board's start in the log, in the user's language.
QString startLine(StartVerdict verdict);

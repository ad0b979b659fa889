#pragma once

// The six commands on the simulated chip behind the port, with the output a real tool prints for them.

#include "Arguments.h"

namespace sim {

// One whole run; a FatalError ends it with the tool's fatal-error line.
void run(const Options& options);

} // namespace sim

#pragma once

#include <functional>

// Runs a window's creation handler. An error escaping it is shown in an error message box carrying its
// text; the rest of the handler is skipped and start-up goes on.
void runCreationHandler(const std::function<void()>& formCreate);

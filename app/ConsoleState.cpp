#include "app/ConsoleState.h"

ConsoleState console;

/*
 * Defines the one instance both windows share; its window pointers start null.
 */
#include "app/ConsoleState.h"

ConsoleState consoleState;

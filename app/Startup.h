#pragma once

// The program: translation, the two windows, the event loop, shut-down. Returns the exit code.
int runApplication(int argc, char** argv);

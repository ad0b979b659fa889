# Each test source once, named by the binary that runs it; the Linux build (tests/) and the Windows build
# (tests/windows/) share these lists and add their own system's tests. Paths are relative to tests/.
set(FLASHDOCK_RUNNER_TESTS RunnerTest.cpp CommandLineTest.cpp PathsTest.cpp SearchPathTest.cpp)
set(FLASHDOCK_SIMULATOR_TESTS SimulatorTest.cpp SimulatorStyleTest.cpp SimulatorArgumentsTest.cpp
    SimulatorChipStoreTest.cpp SimulatorPluggingTest.cpp SimulatorLinkTest.cpp)
# The console's toolkit-free checks before a run: the image, the port list's merge into the box; and after a
# flash, the board's start read from its output.
set(FLASHDOCK_CONSOLE_CORE_TESTS ImageCheckTest.cpp PortFollowTest.cpp StartReaderTest.cpp)
set(FLASHDOCK_MAIN_WINDOW_TESTS MainWindowTest.cpp TranslationTest.cpp CaptionsTest.cpp QtPlatformTest.cpp)
set(FLASHDOCK_PORT_TESTS PortListTest.cpp PortBoxTest.cpp)
set(FLASHDOCK_ABOUT_TESTS AboutWindowTest.cpp)
set(FLASHDOCK_TOOL_RUN_TESTS ToolRunTest.cpp ToolOutputTest.cpp FailureAdviceTest.cpp RunOutcomeTest.cpp
    StartLineTest.cpp LinkFailureTest.cpp)
set(FLASHDOCK_COMMAND_TESTS CommandsTest.cpp DetectionTest.cpp FirstFlashTest.cpp ReleaseShapesTest.cpp
    SpeedTest.cpp)

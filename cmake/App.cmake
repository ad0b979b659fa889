# The layers with the toolkit:
#   flashdock_platform_qt  platform/qt/: the desktop seam with its Qt implementation, dialog objects, label clicks,
#                          list item heights, the Qt event loop as the hand-over's UI thread, the port-change
#                          notifier, the port opened to listen to the board; on Linux, the serial ports Qt finds
#                          as the system's port source, Qt Serial Port under the board's port, and udev's word of
#                          devices coming and going
#   flashdock_console      console/: what the main window does with the flashing tool, without a widget
#   flashdock_app          app/ with its windows, above the console
add_library(flashdock_platform_qt STATIC
    platform/qt/BoardPort.cpp
    platform/qt/BoardPort.h
    platform/qt/Clicks.cpp
    platform/qt/ComboBox.cpp
    platform/qt/Dialogs.cpp
    platform/qt/DisplayStart.cpp
    platform/qt/Platform.cpp
    platform/qt/PortChanges.cpp
    platform/qt/QtPlatform.cpp
    platform/qt/UiHandOver_qt.cpp
)
target_link_libraries(flashdock_platform_qt PUBLIC flashdock_platform Qt6::Widgets)
# The port-change notifier is an object with a signal.
set_target_properties(flashdock_platform_qt PROPERTIES AUTOMOC ON)
# The tool's bytes become text only where a widget shows them, never by accident.
target_compile_definitions(flashdock_platform_qt PUBLIC QT_NO_CAST_FROM_BYTEARRAY)
# Each system's side of the windows; Linux finds its serial ports with Qt Serial Port.
if(WIN32)
    target_sources(flashdock_platform_qt PRIVATE platform/qt/BoardPort_win.cpp platform/qt/WindowSystem_win.cpp)
else()
    target_sources(flashdock_platform_qt PRIVATE platform/qt/BoardPort_qt.cpp platform/qt/PortSource_linux.cpp
        platform/qt/PortWatch_linux.cpp platform/qt/WindowSystem_posix.cpp)
    target_link_libraries(flashdock_platform_qt PRIVATE Qt6::SerialPort PkgConfig::UDEV)
endif()
flashdock_warnings(flashdock_platform_qt)

add_library(flashdock_console STATIC
    console/BoardListening.cpp
    console/BoardMonitor.cpp
    console/CommandRun.h
    console/DetectionChain.cpp
    console/FailureCause.cpp
    console/FirmwareSearch.cpp
    console/FlashingConsole.cpp
    console/FlashingConsoleCommands.cpp
    console/FlashingConsoleDetection.cpp
    console/FlashingConsoleFirmware.cpp
    console/FlashingConsolePorts.cpp
    console/LinkFailure.cpp
    console/PortAccess.cpp
    console/Questions.cpp
    console/ResourceStrings.cpp
    console/RunOutcome.cpp
    console/StartCheck.cpp
    console/StartLine.cpp
    console/ToolCommands.cpp
    console/ToolLocation.cpp
    console/ToolOutput.cpp
    console/ToolRun.cpp
    console/TransferRun.cpp
)
set_target_properties(flashdock_console PROPERTIES AUTOMOC ON)
target_include_directories(flashdock_console PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(flashdock_console PUBLIC flashdock_runner flashdock_console_core flashdock_platform_qt Qt6::Core)
flashdock_warnings(flashdock_console)

add_library(flashdock_app STATIC
    app/CaptionFit.cpp
    app/CommandLineOptions.cpp
    app/FormCreation.cpp
    app/Startup.cpp
    app/ToolLog.cpp
    app/Translation.cpp
    app/Unit1.cpp
    app/Unit1.ui
    app/Unit2.cpp
    app/Unit2.ui
    app/Version.cpp
    resources/flashdock.qrc
)
# Only this library has windows, layouts and resources for Qt's generators.
set_target_properties(flashdock_app PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON AUTOUIC_OPTIONS --idbased)
# The generated window headers are part of the windows' interface.
target_include_directories(flashdock_app PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/flashdock_app_autogen/include)
target_compile_definitions(flashdock_app PUBLIC FLASHDOCK_CONTACT_EMAIL="${FLASHDOCK_CONTACT_EMAIL}")
target_link_libraries(flashdock_app PUBLIC flashdock_console flashdock_app_core flashdock_platform_qt Qt6::Widgets)
flashdock_warnings(flashdock_app)

# Catalogues: the default texts (en) and the translations. Sources are refreshed with the
# flashdock_app_lupdate target; the build compiles and embeds them.
set(FLASHDOCK_TS_FILES translations/flashdock_en.ts translations/flashdock_fr.ts)
# Only these files hold translatable texts.
qt_add_lupdate(flashdock_app TS_FILES ${FLASHDOCK_TS_FILES} OPTIONS -locations none
    SOURCES ${PROJECT_SOURCE_DIR}/console/ResourceStrings.cpp ${PROJECT_SOURCE_DIR}/app/Unit1.ui ${PROJECT_SOURCE_DIR}/app/Unit2.ui)
qt_add_lrelease(flashdock_app TS_FILES ${FLASHDOCK_TS_FILES} OPTIONS -idbased QM_FILES_OUTPUT_VARIABLE FLASHDOCK_QM_FILES)
qt_add_resources(flashdock_app flashdock_translations PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${FLASHDOCK_QM_FILES})

add_executable(flashdock app/main.cpp)
if(WIN32)
    # The version record, the manifest and the icon.
    target_sources(flashdock PRIVATE ${FLASHDOCK_RESOURCE_SCRIPT})
    # A windowed program: no console window of its own beside the main window.
    set_target_properties(flashdock PROPERTIES WIN32_EXECUTABLE ON)
endif()
target_link_libraries(flashdock PRIVATE flashdock_app)
flashdock_warnings(flashdock)

# With the GNU toolchain (the cross build, MSYS2), the Windows program's runtime beside it, so that it runs from
# the build folder as well; with Visual Studio, Qt's windeployqt lays it out.
if(MINGW)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
    flashdock_windows_runtime(flashdock)
endif()

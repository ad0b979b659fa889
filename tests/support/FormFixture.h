#pragma once

#include "app/ConsoleState.h"
#include "app/Unit1.h"
#include "console/RunOutcome.h"
#include "tests/support/ScriptedPlatform.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A main window created as at start-up, in a fresh temporary working folder, with a scripted platform.
// The working folder is where the window looks for the flashing tool and, at start, for firmware.
class FormFixture : public testing::Test {
protected:
    ScriptedPlatform scripted;
    PlatformOverride platformOverride{scripted};
    QTemporaryDir workFolder;
    QString previousFolder = QDir::currentPath();
    std::unique_ptr<TForm1> form;

    void SetUp() override {
        ASSERT_TRUE(workFolder.isValid());
        QDir::setCurrent(workFolder.path());
        consoleState = ConsoleState{};
        toolTermSignal = 0;
    }

    void TearDown() override {
        form.reset();
        QDir::setCurrent(previousFolder);
    }

    TForm1& createForm() {
        form = std::make_unique<TForm1>();
        return *form;
    }
};

#pragma once

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ScriptedPlatform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A main window created as at start-up, in a fresh temporary working folder, with a scripted platform.
// The working folder is where the window looks for the flashing tool first and, at start, for firmware. The search
// path (PATH) holds one folder of the test's own, empty unless the test installs a tool there, so that a tool
// installed on the machine cannot change what a test sees.
class FormFixture : public testing::Test {
protected:
    ScriptedPlatform scripted;
    PlatformOverride platformOverride{scripted};
    QTemporaryDir workFolder;
    QTemporaryDir searchFolder;
    ScopedEnvironmentVariable searchPath{"PATH", searchFolder.path().toStdString()};
    QString previousFolder = QDir::currentPath();
    std::unique_ptr<TForm1> form;

    void SetUp() override {
        ASSERT_TRUE(workFolder.isValid() && searchFolder.isValid());
        QDir::setCurrent(workFolder.path());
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

// Both windows as at start-up, shown, with a desktop font of the test's; the desktop's font as it was afterwards.
class BothWindowsFixture : public FormFixture {
protected:
    std::unique_ptr<TForm2> about;
    QFont previousFont = QApplication::font();

    void showBothWindows(const QFont& desktopFont) {
        QApplication::setFont(desktopFont);
        createForm().show();
        about = std::make_unique<TForm2>(form->appName());
        form->setAboutWindow(*about);
        about->show();
    }

    void TearDown() override {
        about.reset();
        FormFixture::TearDown();
        QApplication::setFont(previousFont);
    }

    std::vector<QWidget*> windows() const { return {form.get(), about.get()}; }
};

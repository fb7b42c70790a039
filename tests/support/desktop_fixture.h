// A desktop test's ground: a temporary current directory that is also start_dir, the
// settings at their defaults, a real main window labelled in the language, and the machine
// hard-reset and running. Derived fixtures add what their windows need.
//
//   class MyTest : public DesktopTest {};
//   TEST_F(MyTest, ...) { window_->run_command(Command::pause); }
//   QFile::exists(dir_.filePath("x"));   // the test's folder
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/preferences.h"
#include "devices/display.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_cwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        start_dir = dir_.path().toStdString() + "/";
        preferences_load(); // none in the new folder: the defaults
        settings_defaults(vg5000);
        window_ = new MainWindow(vg5000);
        window_->apply_language();
    }
    // Called by SetUp of the fixtures once their own hooks are in place.
    void start_machine()
    {
        hard_reset(vg5000);
        set_pause(run_state, *front_end, 0);
    }
    void TearDown() override
    {
        if (tape.mounted)
            tape_unload(vg5000);
        delete window_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        display.full_screen = false;
        QDir::setCurrent(saved_cwd_);
    }

    QTemporaryDir dir_; // the test's start and current directory
    QString saved_cwd_; // current directory before the test
    MainWindow* window_ = nullptr;
};

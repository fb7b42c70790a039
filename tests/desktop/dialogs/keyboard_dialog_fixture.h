// What the keyboard dialog tests share: a temporary current directory (the key file is opened
// there by its bare name), the key map and machine inputs back to their start, English texts,
// and the mouse and keyboard actions on the dialogs' controls.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "support/modal_boxes.h"
#include "support/scratch_dir.h"

#include "devices/keyboard.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_cwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        settings_defaults(vg5000);
        text_language = 1;
        keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(saved_cwd_);
    }

    static QAbstractButton* button(QWidget* window, int id)
    {
        return window->findChild<QAbstractButton*>(QString::number(id));
    }
    // Mouse button down over a control and up outside it: no click.
    static void press_and_leave(QAbstractButton* b)
    {
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-20, -20));
    }
    // A key press and release with the Linux key number `evdev`, as the platform reports it.
    static void type_native(QWidget* w, unsigned evdev)
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, evdev + 8, 0, 0);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, evdev + 8, 0, 0);
        QApplication::sendEvent(w, &down);
        QApplication::sendEvent(w, &up);
    }
    // The ten input bytes: keyboard rows 0-7, then joystick 0 and 1.
    static std::vector<uint8_t> inputs()
    {
        std::vector<uint8_t> b(machine.ports + 0x80, machine.ports + 0x88);
        b.push_back(machine.ports[0x07]);
        b.push_back(machine.ports[0x08]);
        return b;
    }
    static void write_file(const char* name, const QByteArray& bytes)
    {
        QFile f(QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read_file(const char* name)
    {
        const std::vector<uint8_t> bytes = ::read_file(name);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    static bool map_is(const std::vector<int32_t>& codes)
    {
        return std::memcmp(key_map.codes, codes.data(), sizeof key_map.codes) == 0;
    }

    QTemporaryDir dir_;
    QString saved_cwd_;
};

// Answers each message box that an action opens with `answer` and keeps what it said.
struct BoxAnswers {
    QStringList titles;
    QStringList texts;
};

inline BoxAnswers answering(QMessageBox::StandardButton answer, const std::function<void()>& action)
{
    BoxAnswers seen;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.titles << box->windowTitle();
            seen.texts << box->text();
            box->button(answer)->click();
        }
    });
    t.start();
    action();
    return seen;
}

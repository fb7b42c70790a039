// What the dialog tests share: a shown main window in a temporary current directory (start_dir
// there too), warnings kept instead of shown, and helpers that answer the modal boxes an
// action opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "support/desktop_fixture.h"
#include "support/modal_boxes.h"
#include "support/scratch_dir.h"

#include "app/main_window.h"
#include "dialogs/key_sim_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/tape_dialog.h"
#include "machine/front_end.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"

class DialogTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        window_->show();
        window_->resize_main_window();
        QTest::qWait(20);
        warnings.clear();
        // The window's own front end, but for the warnings, which are kept.
        window_front_end_ = front_end;
        keeping_ = *front_end;
        keeping_.post_warning = [](void*, Msg n) { warnings.push_back(static_cast<int>(n)); };
        front_end = &keeping_;
        start_machine();
    }
    void TearDown() override
    {
        tape_dialog_close();
        key_sim_dialog_close();
        front_end = window_front_end_;
        DesktopTest::TearDown();
    }

    template <class T = QAbstractButton>
    static T* control(QWidget* dialog, int id)
    {
        T* w = dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    static QString line(QWidget* dialog, int list, int row = 0)
    {
        QListWidget* l = control<QListWidget>(dialog, list);
        return l && row < l->count() ? l->item(row)->text() : QString();
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    void write_file(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read_file(const char* name) const
    {
        const std::vector<uint8_t> bytes = ::read_file(path(name).toStdString());
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    static inline std::vector<int> warnings;     // messages posted by the core
    const FrontEnd* window_front_end_ = nullptr; // the main window's front end
    FrontEnd keeping_{};                         // the same, keeping the warnings
};

// Runs `action` while every message box it opens is answered with `answer`, and every file
// chooser with the file `chosen`; the dialog under test is left alone.
inline Modals answering(QMessageBox::StandardButton answer, const std::function<void()>& action,
                        const QString& chosen = QString())
{
    return answering_modals(replying(answer, chosen), action);
}

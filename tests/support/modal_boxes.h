// Answering the modal boxes and dialogs that an action opens, in desktop tests: a timer polls
// the active modal widget while the action runs and hands each one to an answer.
//
//   Modals seen = answering_modals(replying(QMessageBox::Yes, path), [&] { button->click(); });
//   Modals boxes = closing_boxes([&] { QTest::keyClick(window, Qt::Key_F12); });
//   EXPECT_EQ(seen.texts[0], "...");
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "system/scheduler.h"

// Texts in test failures as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// What the modal windows said, in the order they opened.
struct Modals {
    QStringList titles;
    QStringList texts;       // message boxes only
    std::vector<int> paused; // RunState.paused while each one was up
};

// Runs `action`; every modal dialog it opens is passed to `answer`, which must close it.
inline Modals answering_modals(const std::function<void(QDialog*)>& answer,
                               const std::function<void()>& action)
{
    Modals seen;
    QDialog* last_left_alone = nullptr;
    QTimer poller;
    poller.setInterval(5);
    QObject::connect(&poller, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (dialog == last_left_alone)
            return;
        const QString title = dialog->windowTitle();
        auto* box = qobject_cast<QMessageBox*>(dialog);
        const QString text = box ? box->text() : QString();
        const int paused = run_state.paused;
        answer(dialog);
        if (dialog->isVisible()) {
            last_left_alone = dialog; // not answered (the dialog under test): not reported
            return;
        }
        seen.titles << title;
        if (box)
            seen.texts << text;
        seen.paused.push_back(paused);
    });
    poller.start();
    action();
    QTest::qWait(30);
    return seen;
}

// An answer: message boxes get `button` (or OK when they have no such button), file choosers
// get the file `chosen` typed into their name field (selectFile leaves that field alone once
// it has the focus, and the chooser would then only open the folder again). Other dialogs are
// closed when `close_others` is set, and left alone otherwise (a modal dialog under test).
inline std::function<void(QDialog*)> replying(QMessageBox::StandardButton button,
                                              const QString& chosen = QString(),
                                              bool close_others = false)
{
    return [button, chosen, close_others](QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            QAbstractButton* b =
                box->button(button) ? box->button(button) : box->button(QMessageBox::Ok);
            if (b)
                b->click();
            else
                box->done(0);
        } else if (auto* chooser = qobject_cast<QFileDialog*>(d)) {
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr || chosen.isEmpty()) {
                d->reject();
                return;
            }
            name->setText(chosen);
            static_cast<QDialog*>(chooser)->accept(); // public as a QDialog
        } else if (close_others) {
            d->done(0);
        }
    };
}

// Runs `action` closing every box and dialog it opens (OK where there is one).
inline Modals closing_boxes(const std::function<void()>& action)
{
    return answering_modals(replying(QMessageBox::Ok, QString(), true), action);
}

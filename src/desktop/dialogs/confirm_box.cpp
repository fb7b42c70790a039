// The confirmation box.
#include "dialogs/confirm_box.h"

#include <QMessageBox>

#include "dialogs/box_fit.h"
#include "platform/qt_text.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"

int confirm_box(QWidget* parent, Vg5000& m, int message)
{
    // Read before the pause, so that a machine already paused stays paused after the answer.
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, true);
    QMessageBox box(QMessageBox::Warning, ui_text(Msg::confirm_caption), ui_text(message),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Keeps Qt from taking a message that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setDefaultButton(QMessageBox::Ok);
    box_fit_text(box);
    // Escape and the close box count as Cancel, the box's escape button.
    const bool ok = box.exec() == QMessageBox::Ok;
    set_pause(m.run_state, *m.front_end, was_paused);
    return ok ? 1 : 0;
}

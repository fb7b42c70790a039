// The confirmation box.
#include "dialogs/confirm_box.h"

#include <QMessageBox>

#include "dialogs/box_fit.h"
#include "platform/qt_text.h"
#include "system/scheduler.h"
#include "text/messages.h"

int confirm_box(QWidget* parent, int message)
{
    const bool was_paused = run_state.paused;
    set_pause(run_state, *front_end, 1);
    QMessageBox box(QMessageBox::Warning, ui_text(Msg::confirm_caption), ui_text(message),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setDefaultButton(QMessageBox::Ok);
    box_fit_text(box);
    const bool ok = box.exec() == QMessageBox::Ok;
    set_pause(run_state, *front_end, was_paused);
    return ok ? 1 : 0;
}

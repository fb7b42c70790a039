// The message table's texts as Qt strings, in the current language.
//
// Functions: ui_text.
//
//   setWindowTitle(ui_text(Msg::tape_unit_caption));
//   button->setText(ui_text(c.message));   // a dialog's label table lists slots
#pragma once

#include <QString>

#include "text/messages.h"

inline QString ui_text(Msg id)
{
    return QString::fromUtf8(message_text(id));
}

// A slot of the message table, for the dialogs' label tables.
inline QString ui_text(int slot)
{
    return QString::fromUtf8(message_text(slot));
}

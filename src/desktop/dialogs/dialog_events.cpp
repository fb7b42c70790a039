/*
 * Keeps one signal object in a function-local static, shared by callers.
 */
#include "dialogs/dialog_events.h"

DialogEvents& dialog_events()
{
    static DialogEvents events;
    return events;
}

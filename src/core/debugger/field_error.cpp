// The text of a refused debugger field.
#include "debugger/field_error.h"

#include "text/messages.h"

std::string field_error_text(const FieldError& error)
{
    return message_fields(error.message, {error.fields[0], error.fields[1]});
}

// What a debugger field's bad input says: the message naming the fault and the texts that go
// into its fields (a column, the word at fault, a line), said next to the field by the window.
//
// Functions: field_error_text.
//
//   ExpressionParse p = expression_parse("A == (1", nullptr);
//   if (!p.ok) show(field_error_text(p.error));   // "Column 8: ")" is missing."
#pragma once

#include <cstdint>
#include <string>

#include "text/message_id.h"

struct FieldError {
    Msg message = Msg::window_title; // the text (a debugger entry), meaningful when refused
    std::string fields[2];           // put into its %s fields in order; "" where it has fewer
    int32_t column = 0;              // where in the text the fault is, from 1; 0: not a place
};

// The message in the current language with its fields filled.
std::string field_error_text(const FieldError& error);

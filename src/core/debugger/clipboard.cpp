// Clipboard text of the lines selected in a debugger list.
#include "debugger/clipboard.h"

std::string debugger_clipboard_text(const std::vector<std::string>& selected_lines)
{
    std::string text;
    for (const std::string& line : selected_lines) {
        if (line.size() + text.size() > static_cast<size_t>(DEBUGGER_CLIPBOARD_LIMIT))
            break;
        for (char c : line)
            text += c == '\t' ? ' ' : c;
        text += "\r\n";
    }
    return text;
}

/*
 * Turns each piece or status from a model into one complete line, so a break inside the text
 * cannot end that line early.
 */
#include "assistant/brain_lines.h"

namespace qv::assistant {

std::string data_line(std::string_view piece) {
    std::string line = "data: \"";
    for (char c : piece) {
        switch (c) {
            case '\\': line += "\\\\"; break;
            case '"': line += "\\\""; break;
            case '\n': line += "\\n"; break;
            // Dropped, so a CRLF in a piece reaches the client as one \n.
            case '\r': break;
            default: line.push_back(c);
        }
    }
    line += "\"\n";
    return line;
}

std::string loading_line(std::string_view status) {
    std::string line = "loading: ";
    for (char c : status) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    return line;
}

std::string refusal_line() {
    return "refusal: true\n";
}

}  // namespace qv::assistant

// The tools' JSON output read back: one flat object per line, its values as
// text (strings unescaped; numbers and true/false as written).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zentrik::testing {

using JsonEvent = std::map<std::string, std::string>;

// A JSON string at text[i] (its opening quote); i ends after the closing one.
inline bool ReadJsonString(const std::string& text, size_t& i, std::string& value) {
    if (i >= text.size() || text[i] != '"') {
        return false;
    }
    value.clear();
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (++i >= text.size()) {
                return false;
            }
            c = text[i];
            if (c == 'u') {
                if (i + 4 >= text.size()) {
                    return false;
                }
                value += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
                i += 4;
                continue;
            }
            value += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
            continue;
        }
        value += c;
    }
    return false;
}

// One line's object; an empty map when the line is not one flat object.
inline JsonEvent ParseJsonEvent(const std::string& line) {
    JsonEvent event;
    size_t i = 0;
    if (line.empty() || line[i++] != '{') {
        return {};
    }
    while (i < line.size() && line[i] != '}') {
        std::string key;
        std::string value;
        if (!ReadJsonString(line, i, key) || i >= line.size() || line[i++] != ':') {
            return {};
        }
        if (i < line.size() && line[i] == '"') {
            if (!ReadJsonString(line, i, value)) {
                return {};
            }
        } else {
            const size_t end = line.find_first_of(",}", i);
            if (end == std::string::npos) {
                return {};
            }
            value = line.substr(i, end - i);
            i = end;
        }
        event[key] = value;
        if (i < line.size() && line[i] == ',') {
            ++i;
        }
    }
    if (i + 1 != line.size() || event.count("type") == 0) {
        return {};
    }
    return event;
}

// Every line of out as an event; a line that is none fails the test.
inline std::vector<JsonEvent> ParseJsonEvents(const std::string& out) {
    std::vector<JsonEvent> events;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        JsonEvent event = ParseJsonEvent(line);
        if (event.empty()) {
            ADD_FAILURE() << "not a JSON event line: " << line;
            continue;
        }
        events.push_back(event);
    }
    return events;
}

}  // namespace zentrik::testing

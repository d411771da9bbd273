/*
 * Builds one JSON object as a string, starting with a type field and appending a ",\"key\":value"
 * piece per call. Calls chain in the order the fields should appear, and the text stays open until
 * Done adds the brace.
 */
#include "cli/json_object.h"

#include <cstdio>

#include "cli/json_text.h"

namespace zentrik::cli {

JsonObject::JsonObject(const char* type, const std::string& link) {
    text_ = std::string("{\"type\":\"") + type + "\"";
    if (!link.empty()) {
        Text("link", link);
    }
}

void JsonObject::Key(const char* key) {
    text_ += ",\"";
    // The key is appended without escaping, so it must be a name with no quote, backslash or
    // control byte.
    text_ += key;
    text_ += "\":";
}

JsonObject& JsonObject::Text(const char* key, const std::string& value) {
    Key(key);
    AppendJsonString(text_, value.c_str());
    return *this;
}

JsonObject& JsonObject::Number(const char* key, long long value) {
    Key(key);
    text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Flag(const char* key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Seconds(const char* key, uint32_t ms) {
    Key(key);
    char number[24];
    // Whole seconds and then tenths, truncated rather than rounded: 12345 ms gives "12.3" and 999
    // ms gives "0.9".
    std::snprintf(number, sizeof number, "%lu.%lu", static_cast<unsigned long>(ms / 1000),
                  static_cast<unsigned long>(ms % 1000 / 100));
    text_ += number;
    return *this;
}

}  // namespace zentrik::cli

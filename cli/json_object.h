// One JSON event of the tool's own (a verification, a unit, a summary),
// built field by field in the order written. Keys are plain ASCII names.
#pragma once

#include <cstdint>
#include <string>

namespace zentrik::cli {

class JsonObject {
  public:
    // {"type":TYPE, then "link":LINK unless link is empty.
    JsonObject(const char* type, const std::string& link);

    JsonObject& Text(const char* key, const std::string& value);
    JsonObject& Number(const char* key, long long value);
    JsonObject& Flag(const char* key, bool value);
    // A duration in seconds with one decimal.
    JsonObject& Seconds(const char* key, uint32_t ms);

    // The object, closed.
    std::string Done() const { return text_ + "}"; }

  private:
    void Key(const char* key);
    std::string text_;
};

}  // namespace zentrik::cli

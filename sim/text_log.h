// An append-only list of texts kept in one contiguous buffer, so logging a
// command or a record does not cost a heap block each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentrik::sim {

class TextLog {
  public:
    void Add(std::string_view text);
    void Clear();
    int Count() const { return static_cast<int>(ends_.size()); }
    // Valid until the next Add or Clear.
    std::string_view At(int index) const;
    std::vector<std::string> Copy() const;

  private:
    std::string data_;
    std::vector<size_t> ends_;
};

}  // namespace zentrik::sim

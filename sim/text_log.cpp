/*
 * Appends each text to one string and records the offset where it ends, so entry i runs from the
 * previous end up to ends_[i].
 */
#include "sim/text_log.h"

namespace zentrik::sim {

void TextLog::Add(std::string_view text) {
    data_.append(text.data(), text.size());
    ends_.push_back(data_.size());
}

void TextLog::Clear() {
    data_.clear();
    ends_.clear();
}

std::string_view TextLog::At(int index) const {
    // Example: after Add of "AT" and then "VTI", ends_ is {2, 5} and At(1) takes data_ from 2 up
    // to 5, giving "VTI"; index must be below Count().
    size_t begin = index == 0 ? 0 : ends_[static_cast<size_t>(index) - 1];
    return std::string_view(data_).substr(begin, ends_[static_cast<size_t>(index)] - begin);
}

std::vector<std::string> TextLog::Copy() const {
    std::vector<std::string> copy;
    copy.reserve(ends_.size());
    for (int i = 0; i < Count(); ++i) {
        copy.emplace_back(At(i));
    }
    return copy;
}

}  // namespace zentrik::sim

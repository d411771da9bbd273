/*
 * Splits text at a separator string and looks up named parameters in a map.
 */
#include "comm/port.h"

namespace zentrik {

std::vector<std::string> SplitString(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    // Appending one separator makes the last piece end like the others. "a,b" gives "a" and "b",
    // "a," gives "a" and "", and the empty text gives one empty piece.
    const std::string work = text + separator;
    size_t position = 0;
    while (position < work.size()) {
        size_t found = work.find(separator, position);
        pieces.push_back(work.substr(position, found - position));
        position = found + separator.size();
    }
    return pieces;
}

std::string GetParameter(const ParameterMap& parameters, const std::string& key) {
    auto found = parameters.find(key);
    // A missing key and an empty value both give the empty text.
    return found == parameters.end() ? std::string() : found->second;
}

}  // namespace zentrik

#include "engine/device_table.h"

#include <cstring>

namespace zentrik {
namespace {

const char* const kMainModelCodes[] = {"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                                       "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101", ""};
const char* const kLegacyModelCodes[] = {"Kelo03", "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01", ""};

const ProductLine kMainLine = {kMainModelCodes, true};
const ProductLine kLegacyLine = {kLegacyModelCodes, false};

}  // namespace

const ProductLine& MainProductLine() { return kMainLine; }
const ProductLine& LegacyProductLine() { return kLegacyLine; }

int FindModelCode(const ProductLine& line, const char* text) {
    for (int i = 0; line.modelCodes[i][0] != '\0'; ++i) {
        if (std::strcmp(line.modelCodes[i], text) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace zentrik

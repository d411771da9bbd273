// How the registry's serial device map data is read as a COM port number.
#include <gtest/gtest.h>

#include "devices/port_list.h"

namespace zentrik::devices {
namespace {

TEST(ComPortNumberTest, TakesComAndANumberFrom1To256) {
    struct Case {
        const char* data;
        int number;
    } cases[] = {
        {"COM3", 3},
        {"COM03", 3},
        {"COM1", 1},
        {"COM256", 256},
        {"COM0", 0},
        {"COM257", 0},
        {"COM 5", 5},
        {"COM+7", 7},
        {"COM-3", 0},
        {"COM12abc", 12},
        {"com3", 0},
        {"COM", 0},
        {"COMx", 0},
        {"LPT1", 0},
        {"\\Device\\Serial0", 0},
        {"COM99999999999999999999", 0},
        {"COM000000000000000000001", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComPortNumber(c.data), c.number) << c.data;
    }
}

}  // namespace
}  // namespace zentrik::devices

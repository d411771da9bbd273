// Linux: which failed opens get advice, asked of the real file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/open_hint.h"
#include "support/temp_folder.h"

namespace zentrik::cli {
namespace {

TEST(OpenHintTest, OnlyAMissingOrRefusedSerialDeviceGetsAdvice) {
    testing::TempFolder folder;
    const std::string present = folder.Write("ttyFake", "");
    EXPECT_TRUE(OpenHint(CheckLink("tcp|127.0.0.1:35000")).empty());
    EXPECT_TRUE(OpenHint(CheckLink("com|" + present + ":115200")).empty());
    const std::vector<std::string> missing =
        OpenHint(CheckLink("com|" + folder.Path("ttyGone") + ":115200"));
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing[0].rfind(folder.Path("ttyGone") + " does not exist", 0), 0u) << missing[0];
}

}  // namespace
}  // namespace zentrik::cli

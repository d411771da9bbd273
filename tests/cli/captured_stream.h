// A FILE* whose contents a test can read back, for code that writes to a
// standard stream.
#pragma once

#include <cstdio>
#include <string>

#include "support/temp_folder.h"

namespace zentrik::testing {

class CapturedStream {
  public:
    CapturedStream() : path_(folder_.Path("stream")), file_(std::fopen(path_.c_str(), "w+b")) {}
    ~CapturedStream() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return file_; }
    std::string Text() const {
        std::fflush(file_);
        return TempFolder::Read(path_);
    }

  private:
    TempFolder folder_;
    std::string path_;
    std::FILE* file_;
};

}  // namespace zentrik::testing

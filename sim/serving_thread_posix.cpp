#include <errno.h>

#include <cstring>
#include <utility>

#include "sim/serving_thread.h"

namespace zentrik::sim {

bool ServingThread::CanStart(std::string& error) const {
    if (running_) {
        error = "already serving";
        return false;
    }
    if (!wake_.ok()) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void ServingThread::Start(std::function<void()> serve) {
    wake_.Drain();  // a wake-up left from the last Stop must not end this run
    thread_ = std::thread(std::move(serve));
    running_ = true;
}

bool ServingThread::Stop() {
    if (!running_) {
        return false;
    }
    wake_.Wake();
    thread_.join();
    running_ = false;
    return true;
}

}  // namespace zentrik::sim

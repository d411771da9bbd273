/*
 * Implements StopSignals on Windows with a console control handler. The targets, callback and
 * context live in atomics because the handler is a plain function that Windows calls on a thread
 * of its own. The first Ctrl-C, Ctrl-Break or close stops every target and notifies. A later event
 * notifies with true and exits at once.
 */
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "cli/exit_codes.h"
#include "cli/stop_signals.h"

namespace zentrik::cli {
namespace {

std::atomic<StopTargets*> activeTargets{nullptr};
std::atomic<StopSignals::Notify> activeNotify{nullptr};
std::atomic<void*> activeContext{nullptr};
std::atomic<int> requests{0};

// Windows runs this on a thread of its own, so it may take locks.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    // Other events return FALSE, which leaves them to the next handler.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    StopSignals::Notify notify = activeNotify.load();
    // After the destructor has cleared the callback, events fall back to the default handling.
    if (notify == nullptr) {
        return FALSE;
    }
    // The atomic increment means that of two events arriving together, exactly one sees the count
    // 1.
    if (++requests == 1) {
        StopTargets* targets = activeTargets.load();
        if (targets != nullptr) {
            targets->StopAll();
        }
        notify(activeContext.load(), false);
        return TRUE;
    }
    notify(activeContext.load(), true);
    std::_Exit(kExitJobFailed);
}

}  // namespace

struct StopSignals::Impl {};

StopSignals::StopSignals(StopTargets& targets, Notify notify, void* context) : impl_(new Impl) {
    activeTargets = &targets;
    activeContext = context;
    // The callback is stored last because the handler checks it first; once it is visible, the
    // targets and context are set.
    activeNotify = notify;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    // The handler is unregistered before the values it reads are cleared.
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    activeNotify = nullptr;
    activeContext = nullptr;
    activeTargets = nullptr;
}

}  // namespace zentrik::cli

// Serves a simulated adapter on a pseudo-terminal (POSIX): programs open the
// slave side like a serial device. The line speed they set on it is the
// host's line speed for the adapter. A dropped link (a fault) ends the pair
// and opens a new one; an optional symlink always points at the current slave.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sim/simulated_adapter.h"

namespace zentrik::sim {

class LinePacer;

class PtyServer {
  public:
    using SlaveCallback = std::function<void(const std::string& slavePath)>;

    explicit PtyServer(std::shared_ptr<SimulatedAdapter> adapter);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens a pty pair and serves its master side on a thread of its own.
    // linkPath (may be empty) becomes a symlink to the slave; an existing
    // file there that is not a symlink is an error. onNewSlave runs on the
    // serving thread whenever a dropped link made a new pair; with an empty
    // path when no new pair could be made, and serving has ended.
    bool Start(const std::string& linkPath, std::string& error, SlaveCallback onNewSlave = {});
    // Stops serving, closes the pair and removes the symlink.
    void Stop();
    // Before Start: the line runs at its real pace (the pacer must outlive
    // the serving).
    void Pace(LinePacer* pacer);
    std::string SlavePath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrik::sim

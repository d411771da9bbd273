/*
 * Serves a simulated adapter on a pseudo-terminal through PtyServer and hands the soak a com link
 * to its slave side at 115200 baud. ServeOnLink returns the adapter only after Start succeeded, so
 * a returned one is already served; destroying it stops the server.
 */
#include "bench/soak_adapter.h"
#include "sim/pty_server.h"

namespace zentrik::bench {
namespace {

class PtyAdapter : public SoakAdapter {
  public:
    explicit PtyAdapter(std::shared_ptr<sim::SimulatedAdapter> adapter)
        : server_(std::move(adapter)) {}
    ~PtyAdapter() override { server_.Stop(); }
    bool Start(std::string& error) { return server_.Start("", error); }
    std::string Link() const override { return "com|" + server_.SlavePath() + ":115200"; }

  private:
    sim::PtyServer server_;
};

}  // namespace

std::unique_ptr<SoakAdapter> ServeOnLink(std::shared_ptr<sim::SimulatedAdapter> adapter,
                                         std::string& error) {
    auto served = std::make_unique<PtyAdapter>(std::move(adapter));
    if (!served->Start(error)) {
        return nullptr;
    }
    return served;
}

}  // namespace zentrik::bench

// A whole update of each adapter family against the simulated adapter: the
// exact texts, the exact progress values and what the adapter holds after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device_table.h"
#include "link_servers.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;

// One parameter set: the adapter kind, the state the simulated adapter starts in, the link the
// engine opens and how many data records the generated firmware carries.
struct Case {
    DeviceKind kind;
    sim::StartState state;
    Link link;
    int dataRecords;
};

// gtest accepts only letters, digits and underscores in parameter names, so every '-' the link
// name or kind brings in becomes '_'; kind 5 from the application over a link gives
// "kind5_app_<link name>_6" for six records.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    std::string name = "kind" + std::to_string(c.kind) +
                       (c.state == sim::StartState::Application ? "_app_" : "_boot_") +
                       LinkName(c.link) + "_" + std::to_string(c.dataRecords);
    for (char& ch : name) {
        ch = ch == '-' ? '_' : ch;
    }
    return name;
}

// The three texts the engine reports for one version readout: the label, the version followed by
// two carriage returns, then a bare line break.
Texts Readout(const std::string& version) {
    return {"device version:", version + "\r\r", "\r\n"};
}

// Takes the first list by value and returns it grown, so calls can be chained without a named
// temporary.
Texts Append(Texts texts, const Texts& more) {
    texts.insert(texts.end(), more.begin(), more.end());
    return texts;
}

// What the engine reports for a good update of this case, from the adapter's
// version texts before and after.
Texts ExpectedTexts(const Case& c, const std::string& before, const std::string& after) {
    const bool app = c.state == sim::StartState::Application;
    Texts texts;
    // Each kind used by the cases must have a model here, since its family is read without a null
    // check.
    const DeviceModel* model = FindDeviceModel(c.kind);
    switch (model->family) {
        // The line family reads no versions when the adapter starts in its boot loader; from the
        // application it reads the version before and after the connection text.
        case kFamilyLine:
            if (app) {
                texts = Append(Readout(before), {"Device connection ok!\r\n"});
                texts = Append(texts, Readout(after));
            } else {
                texts = {"Device connection ok!\r\n"};
            }
            break;
        // The 33x family reads the old version only from the application, and only kind Bxq3322
        // adds the 2 Mbps text; the new version is read in every case.
        case kFamily33x:
            if (app) {
                texts = Readout(before);
            }
            if (c.kind == kKindBxq3322) {
                texts.push_back("Change the baud rate to 2Mbps!\r\n");
            }
            texts = Append(texts, Readout(after));
            break;
        // The 11xx family reports the connection first, then the old version when started from the
        // application, then the new one.
        case kFamily11xx:
            texts = {"Device connection ok!\r\n"};
            if (app) {
                texts = Append(texts, Readout(before));
            }
            texts = Append(texts, Readout(after));
            break;
        // An unknown family expects nothing but the finished text below.
        default:
            break;
    }
    texts.push_back("File download finished!\r\n");
    return texts;
}

// 1, 2, the family's start-up steps, one value per acknowledged record (the
// line download acknowledges pairs), 99 for the line download, 100.
std::vector<int> ExpectedProgress(DeviceKind kind, int counted, int acknowledged) {
    // Example: a 33x model with 6 counted and 6 acknowledged records gives 1, 2, 3, 4, then 5 + k
    // * 15 for k = 1..6 (20, 35, 50, 65, 80, 95), then 100.
    FirmwareFamily family = FindDeviceModel(kind)->family;
    std::vector<int> progress = {1, 2};
    if (family == kFamilyLine) {
        progress.insert(progress.end(), {3, 4, 5});
        // Line downloads report once per acknowledged pair, so k steps by two; with 8 counted and
        // 8 acknowledged the values are 27, 50, 72 and 95 (5 + k * 11.25, truncated).
        for (int k = 2; k <= acknowledged; k += 2) {
            progress.push_back(static_cast<int>(5.0 + k * (90.0 / counted)));
        }
        progress.push_back(99);
    } else {
        if (family == kFamily33x) {
            progress.push_back(3);
        }
        progress.push_back(4);
        for (int k = 1; k <= acknowledged; ++k) {
            progress.push_back(static_cast<int>(5.0 + k * (90.0 / counted)));
        }
    }
    progress.push_back(100);
    return progress;
}

class FamilyUpdate : public ::testing::TestWithParam<Case> {};

TEST_P(FamilyUpdate, AdapterHoldsTheFileAndTheReportsAreExact) {
    const Case& c = GetParam();
    // Pty and TCP cases need the host to provide them; in-process cases always run.
    if (c.link != Link::InProcess && !RealLinksAvailable()) {
        GTEST_SKIP() << "no pty or TCP server here";
    }
    sim::AdapterConfig config = sim::ConfigForKind(c.kind);
    config.state = c.state;
    // The simulated 11xx restart is set to 50 ms so the wait after the download stays short.
    config.restartMs11xx = 50;
    FirmwarePlan plan = PlanForKind(c.kind);
    plan.dataRecords = c.dataRecords;
    // FirmwareOnDisk keeps the written file for the test; an empty error means the records were
    // written.
    FirmwareOnDisk file(WriteFirmware(plan));
    ASSERT_EQ(file.Written().error, "");

    EngineWithAdapter rig(config);
    ASSERT_TRUE(rig.Open(c.link, file.Path())) << Joined(rig.Texts());
    // The adapter starts with the configured version text; the version after the update is read
    // back from the adapter itself.
    const std::string before = config.versionText;
    EXPECT_EQ(rig.RunUpdate(), UpdateOutcome::kFinished);

    const std::vector<std::string>& sent = file.Written().sentRecords;
    // The adapter must hold exactly the records the writer sent, in the same order, with none lost
    // or repeated.
    EXPECT_EQ(rig.Adapter().AcceptedRecords(), sent);
    EXPECT_EQ(rig.Adapter().CompletedUpdates(), 1);
    Texts texts = rig.Texts();
    ASSERT_FALSE(texts.empty());
    // Opening the port reports its own text first; it is checked and removed because ExpectedTexts
    // covers only the update.
    EXPECT_EQ(texts.front(), "Port is opened!\r\n");
    texts.erase(texts.begin());
    EXPECT_EQ(texts, ExpectedTexts(c, before, rig.Adapter().VersionText())) << Joined(texts);
    // Progress is derived from the records the writer counted and the records actually sent, which
    // the line format may make differ.
    EXPECT_EQ(rig.Progress(), ExpectedProgress(c.kind, file.Written().countedRecords,
                                               static_cast<int>(sent.size())));

    // Only the 33x adapter of kind 5 is moved to 2 Mbps.
    bool switched = false;
    // Looks through every command the engine sent for the baud-rate switch.
    for (const std::string& command : rig.Commands()) {
        switched = switched || command == "VT DLBD 02";
    }
    EXPECT_EQ(switched, c.kind == kKindBxq3322);
    // Any byte the adapter ignored means the engine sent while the two sides were on different
    // line speeds.
    EXPECT_EQ(rig.Adapter().IgnoredBytes(), 0) << "bytes sent at the wrong line speed";
}

// One family per block: a full update over a real pty and over TCP, then the
// other models and the boot-loader starts in-process.
INSTANTIATE_TEST_SUITE_P(
    RealLinks, FamilyUpdate,
    ::testing::Values(Case{kKindBxq3312, sim::StartState::Application, Link::Pty, 9},
                      Case{kKindBxq3312, sim::StartState::Application, Link::Tcp, 9},
                      Case{kKindBxq3322, sim::StartState::Application, Link::Pty, 6},
                      Case{kKindBxq3322, sim::StartState::Application, Link::Tcp, 6},
                      Case{kKindBxq1103, sim::StartState::Application, Link::Pty, 5},
                      Case{kKindBxq1103, sim::StartState::Application, Link::Tcp, 5}),
    CaseName);

// These cases use the in-process link only, so they run on every host and cover the remaining
// models and the boot-loader starts.
INSTANTIATE_TEST_SUITE_P(
    InProcess, FamilyUpdate,
    ::testing::Values(Case{kKindKelo03, sim::StartState::Application, Link::InProcess, 10},
                      Case{kKindBxq3313, sim::StartState::Application, Link::InProcess, 4},
                      Case{kKindBxq3311, sim::StartState::Application, Link::InProcess, 4},
                      Case{kKindKelo01, sim::StartState::Application, Link::InProcess, 4},
                      Case{kKindKelo03, sim::StartState::BootLoader, Link::InProcess, 7},
                      Case{kKindBxq3422, sim::StartState::BootLoader, Link::InProcess, 3},
                      Case{kKindBxq3425, sim::StartState::Application, Link::InProcess, 3},
                      Case{kKindBxq1101, sim::StartState::BootLoader, Link::InProcess, 3}),
    CaseName);

}  // namespace
}  // namespace zentrik::testing

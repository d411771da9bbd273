// What the tools' exit status means; scripts depend on these values.
#pragma once

namespace zentrik::cli {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitJobFailed = 1,   // the job ran and failed, was stopped, or a file was refused
    kExitUsage = 2,       // the command line cannot be carried out as given
    kExitLinkFailed = 3,  // the link could not be opened
};

}  // namespace zentrik::cli

// Steps that several window tests take: choosing the link, running a job to
// its end, checking which controls a job has switched off.
#pragma once

#include <string>
#include <vector>

#include "window_driver.h"

namespace zentrik::testing {

// Every control a job switches off, on the window and on all three panels.
// Clear and the Output pane are never among them.
bool JobControlsEnabled(const DialogProgram& app, bool enabled);
// The same check, naming each control that is not as it should be ("Browse...
// on", "USB panel: Refresh off", "Clear off") or that is missing.
std::vector<std::string> JobControlsNotIn(const DialogProgram& app, bool enabled);

// Clicks Update or Read and waits until the job has ended (Update is on
// again). False when the click was not possible or the job did not end.
bool RunJob(const DialogProgram& app, int button);

// Chooses the link of a connection string ("tcp|IP:PORT" or
// "com|NAME:BAUD") in the window, as a person would.
bool ChooseLink(const DialogProgram& app, const std::string& link);

std::wstring Widen(const std::string& text);

}  // namespace zentrik::testing

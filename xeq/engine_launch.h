// The engine launch: the engine, or a debugger on it, started in the working
// directory and waited for, inside the engine's own timing.
#pragma once

#include <string>
#include <vector>

#include "common/exit_status.h"
#include "xeq/run_options.h"

// Goes on with kExitDone (whatever the engine did), or with kExitNotStarted
// when the engine could not be started. Stopped with kExitNotStarted when
// the debugger launch was refused after its messages; the engine timing is
// then left open. An engine or debugger that ended by an interrupt is
// noted as one.
StepEnd launch_engine(const std::string& runid, const RunOptions& options, const std::string& engine_path);

// The engine's vector: the quoted engine path, the quoted runid and, when
// /uniqueappid is still set, "/uniqueappid" and its value.
std::vector<std::string> engine_vector(const std::string& engine_path, const std::string& runid,
                                       const RunOptions& options);

struct Debugger {
  std::string path;  // empty when none could be located
  bool devenv_mode = false;  // VS.NET or VSNET defined
};

// ksdebug_exe, else devenv.exe along PATH in devenv mode, else the first of
// devenv.exe, msdev.exe, dfdev.exe along PATH, else the plain "dfdev.exe".
Debugger choose_debugger();

// The debugger's vector for the project (ksdebug_project) when there is one,
// else for the engine and the runid.
std::vector<std::string> debugger_vector(const Debugger& debugger, const std::string& engine_path,
                                         const std::string& runid);

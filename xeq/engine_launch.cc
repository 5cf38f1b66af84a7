/*
 * Starts the engine, or a debugger on it, waits for it to end, and brackets the wait with a start
 * and a stop of the run timer. With /debug set, the debugger is chosen first, its argument vector
 * is then built from that choice, and both go to the spawn. Environment variables steer the choice
 * and the vector, so they are read anew at each launch. Interrupts that ended the child are only
 * noted here, and the caller's remaining steps still run.
 */
#include "xeq/engine_launch.h"

#include <cstdio>

#include "common/exit_status.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "timer/run_timer.h"
#include "xeq/child_args.h"
#include "xeq/child_report.h"

namespace {

// Only whether the name is found counts; the value is dropped.
bool env_defined(const char* name) {
  std::string ignored;
  return platform::get_env(name, ignored);
}

// The run ends by the interrupt that ended the engine or the debugger, as
// by one korva received itself.
void note_interrupt_of(const platform::ChildEnd& end) {
  if (const int signal = platform::interrupt_of(end); signal != 0) platform::note_interrupt(signal);
}

// Starts the debugger chosen for the run; false after the refusal's messages.
bool launch_debugger(const std::string& runid, const std::string& engine_path) {
  const Debugger debugger = choose_debugger();
  if (debugger.path.empty()) {
    std::fputs(debugger.devenv_mode ? "korva: Unable to locate devenv.exe\n"
                                    : "korva: Unable to locate msdev.exe or dfdev.exe\n",
               stderr);
    // Named as the program that was not found: the one searched for in
    // devenv mode, else the one started when no search finds anything.
    report_not_started(debugger.devenv_mode ? "devenv.exe" : "dfdev.exe", ENOENT);
    return false;
  }
  const std::vector<std::string> argv = debugger_vector(debugger, engine_path, runid);
  const platform::ChildEnd end = platform::spawn_wait(debugger.path, argv);
  if (!end.started) {
    // argv[1] is there in every case: debugger_vector adds at least one entry after the program.
    std::fprintf(stderr, "korva: Unable to spawn %s %s\n", debugger.path.c_str(), argv[1].c_str());
    report_not_started(debugger.path, end.error);
    return false;
  }
  note_interrupt_of(end);
  return true;
}

}  // namespace

std::vector<std::string> engine_vector(const std::string& engine_path, const std::string& runid,
                                       const RunOptions& options) {
  std::vector<std::string> argv = {quote_program(engine_path), quote_argument(runid)};
  const RunOption& unique = options[OPT_UNIQUEAPPID];
  if (unique.set) {
    argv.push_back("/uniqueappid");
    // A /uniqueappid without a value still gets an entry of its own after the switch.
    argv.push_back(quote_argument(unique.value ? *unique.value : std::string()));
  }
  return argv;
}

Debugger choose_debugger() {
  Debugger debugger;
  debugger.devenv_mode = env_defined("VS.NET") || env_defined("VSNET");
  // ksdebug_exe overrides the search, but devenv_mode is already set by then and still shapes the
  // vector.
  if (platform::get_env("ksdebug_exe", debugger.path)) return debugger;
  if (debugger.devenv_mode) {
    debugger.path = platform::search_path("devenv.exe");
    return debugger;
  }
  for (const char* name : {"devenv.exe", "msdev.exe", "dfdev.exe"}) {
    debugger.path = platform::search_path(name);
    if (!debugger.path.empty()) return debugger;
  }
  // A path that is not empty takes launch_debugger past its "Unable to locate" branch, so a
  // missing dfdev.exe shows up as a failed spawn.
  debugger.path = "dfdev.exe";
  return debugger;
}

std::vector<std::string> debugger_vector(const Debugger& debugger, const std::string& engine_path,
                                         const std::string& runid) {
  std::vector<std::string> argv = {quote_program(debugger.path)};
  std::string project;
  if (platform::get_env("ksdebug_project", project)) {
    // Decided by the path's text, in this letter case, and not by devenv_mode. The project
    // replaces both engine and runid.
    if (debugger.path.find("devenv") != std::string::npos) argv.push_back("/debugexe");
    argv.push_back(quote_argument(project));
    return argv;
  }
  if (debugger.devenv_mode) {
    argv.push_back("/useenv");
    argv.push_back("/debugexe");
  }
  argv.push_back(quote_argument(engine_path));
  argv.push_back(quote_argument(runid));
  return argv;
}

StepEnd launch_engine(const std::string& runid, const RunOptions& options, const std::string& engine_path) {
  // For runid "case1" this is "/fcase1.fil"; start and stop must name the same file.
  const std::string time_file = "/f" + runid + ".fil";
  const char* start[] = {"kstime", "start", "/l", time_file.c_str()};
  run_timer(4, start);

  int status = kExitDone;
  if (options[OPT_DEBUG].set) {
    if (!launch_debugger(runid, engine_path)) return {true, kExitNotStarted};
  } else {
    const platform::ChildEnd end = platform::spawn_wait(engine_path, engine_vector(engine_path, runid, options));
    if (!end.started) {
      platform::report_error("spawnvp", end.error);
      report_not_started(engine_path, end.error);
      status = kExitNotStarted;
    } else {
      // How the engine ended is reported but leaves status at kExitDone.
      report_engine_end(end);
      note_interrupt_of(end);
    }
  }

  const char* stop[] = {"kstime", "stop", "/l", time_file.c_str(), "/k"};
  run_timer(5, stop);
  // Not stopped even when the engine failed to start, so prepare_and_run goes on to the report and
  // status files.
  return {false, status};
}

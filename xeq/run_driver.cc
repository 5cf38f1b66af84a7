#include "xeq/run_driver.h"

#include <cstdio>
#include <string>

#include "common/exit_status.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "timer/run_timer.h"
#include "xeq/cleanup_agent.h"
#include "xeq/command_file.h"
#include "xeq/command_line.h"
#include "xeq/help.h"
#include "xeq/paths.h"
#include "xeq/prepare_and_run.h"
#include "xeq/run_definition.h"
#include "xeq/run_lock.h"
#include "xeq/validation.h"

namespace {

// The lock names each program korva starts and waits for while it runs.
void note_child_started(long long pid, void* lock) { note_engine_started(*static_cast<RunLock*>(lock), pid); }

bool is_logged(const RunOptions& options) {
  return options[OPT_LOG].set || options[OPT_BATCH].set;
}

// Standard output goes to <runid>.log2. When the log cannot be created (a
// read-only directory) standard output stays where it was rather than being
// lost; the probe of the validation then refuses the runid. A runid holding
// a path separator is refused for its characters in any case, so no log is
// made (or emptied) outside the working directory for it. True when
// standard output now goes to the log.
bool open_log(const std::string& runid) {
  if (last_path_separator(runid) != std::string::npos) return false;
  const std::string log2 = runid + ".log2";
  std::FILE* probe = std::fopen(log2.c_str(), "w");
  if (probe == nullptr) return false;
  std::fclose(probe);
  return platform::reopen_stdout(log2);
}

// A log that could not be written whole (a full disk) does not replace the
// earlier run's log: it stays as <runid>.log2 beside it.
void close_log(const std::string& runid, const RunOptions& options) {
  const bool written = !std::ferror(stdout);
  const bool closed = std::fclose(stdout) == 0;
  const std::string log2 = runid + ".log2";
  const std::string log = runid + ".log";
  if (options[OPT_GETRIDOF].set && !options[OPT_LOG].set) {
    std::remove(log2.c_str());
  } else if (written && closed) {
    std::remove(log.c_str());
    std::rename(log2.c_str(), log.c_str());
  }
}

// The run from the log's opening to its end; the run lock is held throughout
// when locked is true.
int run_request(CommandLine& command, bool locked) {
  RunOptions& options = command.options;
  const RunNames& names = command.names;
  // Only a log that was opened is closed and moved: the console is never
  // closed, and an earlier log is not removed for a log that was not made.
  const bool logged = is_logged(options) && open_log(names.runid);

  if (!validate_request(command, locked)) return kExitRefused;
  std::printf("Runid is %s\n", names.runid.c_str());
  if (options[OPT_SPONLY].set) {
    if (const StepEnd appended = append_sponly_lines(names.runid, options, command.copy_kspdf); appended.stopped)
      return appended.status;
  }

  // /uniqueappid reaches the engine only for a multicase or embedded run.
  if (options[OPT_UNIQUEAPPID].set && !options[OPT_MULTICASE].set && !options[OPT_EMBEDDEDAI].set)
    options[OPT_UNIQUEAPPID].set = 0;

  if (!write_command_file(command)) return kExitFatal;

  const std::string time_file = "/f" + names.runid + ".fil";
  const char* start[] = {"kstime", "start", "/q", time_file.c_str()};
  run_timer(4, start);

  const StepEnd ran = prepare_and_run(names.input_stem, names.runid, names.old_runid, options, names.input_ext,
                                      command.copy_kspdf);
  if (ran.stopped) return ran.status;

  if (options[OPT_GETRIDOF].set) launch_cleanup_agent(names.runid, options);

  std::printf("Total problem time for: korva %s%s\n", quote_if_spaced(names.input_stem).c_str(),
              command.echo.c_str());
  const char* stop[] = {"kstime", "stop", "/l", time_file.c_str()};
  run_timer(4, stop);

  if (logged) close_log(names.runid, options);
  return ran.status;
}

}  // namespace

int run_driver(int argc, const char* const* argv) {
  if (is_help_request(argc, argv)) {
    show_help();
    return kExitDone;
  }
  CommandLine command;
  split_input(argv[1], command.names);
  if (!parse_command_line(argc, argv, command)) return kExitRefused;
  derive_runid(command.names);
  complete_data_file_names(command.options);

  // A device's name opens the device (a serial port waits for ever): such a
  // runid is refused before any file of it is opened.
  if (platform::kDeviceNames && is_device_name(command.names.runid)) {
    std::fprintf(stderr, "Error: bad runid %s\n", quote_if_spaced(command.names.runid).c_str());
    return kExitRefused;
  }

  // A runid holding a path separator names a place outside the working
  // directory and is refused by the validation: no lock is made there, and
  // a file found there is neither judged nor removed.
  const bool lockable = last_path_separator(command.names.runid) == std::string::npos;
  RunLock lock;
  if (lockable && !take_run_lock(command.names.runid, lock)) return kExitBusy;
  platform::set_child_started_hook(note_child_started, &lock);
  const int status = run_request(command, !lock.path.empty());
  platform::set_child_started_hook(nullptr, nullptr);
  release_run_lock(lock);
  return status;
}

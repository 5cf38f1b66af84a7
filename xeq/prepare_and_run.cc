#include "xeq/prepare_and_run.h"

#include <cstdio>

#include "common/exit_status.h"
#include "install/install_search.h"
#include "install/product_tops.h"
#include "platform/platform.h"
#include "xeq/engine_launch.h"
#include "xeq/help.h"
#include "xeq/report_join.h"
#include "xeq/run_definition.h"
#include "xeq/run_files.h"
#include "xeq/run_status.h"

namespace {

constexpr int kTopBufferSize = 256;

// The engine directory: the engine path cut at its last native separator.
std::string engine_directory_of(const std::string& engine_path) {
  const std::size_t cut = engine_path.rfind(platform::kNativeSeparator);
  return cut == std::string::npos ? std::string() : engine_path.substr(0, cut);
}

}  // namespace

StepEnd prepare_and_run(const std::string& input_stem, const std::string& runid, const std::string& old_runid,
                    const RunOptions& options, const std::string& input_ext, bool copy_kspdf) {
  // The top itself is not needed here: reading it proves the installation
  // is registered.
  std::string top;
  if (read_product_top(top, kTopBufferSize) != 0) {
    std::fputs("Registry entry for KORTOP not found\n", stderr);
    report_registry_file();
    return {true, kExitFatal};
  }
  if (input_stem.empty() || runid.empty()) {
    show_help();
    return {true, kExitRefused};
  }

  RunDefinition run{input_stem, input_ext, runid, old_runid, working_directory(), {}};
  // Used whether found or not: a missing engine then fails to start.
  const std::string engine_path = find_install_file(install_name("ksmain.exe"), nullptr);
  run.engine_directory = engine_directory_of(engine_path);

  if (!options[OPT_SPONLY].set) {
    if (const StepEnd written = write_run_definition(run, options); written.stopped) return written;
  }
  // A failed copy is not reported.
  if (copy_kspdf) platform::copy_file_replace(run_file(old_runid, ".kspdf"), run_file(runid, ".kspdf"));

  prepare_status_files(runid, input_stem, options);
  const ReportPartStamps parts_before = stamp_report_parts(runid);
  const StepEnd launched = launch_engine(runid, options, engine_path);
  if (launched.stopped) return launched;
  join_run_report(runid, parts_before);
  finish_status_files(runid, input_stem, input_ext);
  return launched;
}

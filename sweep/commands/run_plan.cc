#include "sweep/commands/run_plan.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/answer_table.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/slurm/claim.h"
#include "sweep/study/grid.h"
#include "sweep/korva_runner.h"
#include "sweep/study/list_inputs.h"
#include "sweep/plan.h"
#include "sweep/progress.h"
#include "sweep/retry.h"
#include "sweep/record.h"
#include "sweep/page/report_file.h"
#include "sweep/run_cases.h"
#include "sweep/show_case.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_submit.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"
#include "sweep/slurm/sweep_state.h"
#include "sweep/sweep_stop.h"
#include "xeq/command_line.h"

namespace sweep {

bool korva_beside(std::string& korva) {
  const std::string self = platform::own_program_file();
  const std::size_t start = name_start(self);
  korva = start == 0 ? "" : self.substr(0, start) + "korva" + platform::kProgramSuffix;
  if (!korva.empty() && platform::file_status_ok(korva)) return true;
  std::fprintf(stderr, "Error: no korva beside ksweep: %s\n", korva.c_str());
  return false;
}

RunEnd run_plan(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, bool lines_only, Tally& tally, ShownCases& not_done,
                bool& all_written, LivePage& page) {
  const std::unique_ptr<CaseRunner> runner = korva_runner(korva);
  ProgressDisplay display = progress_display(lines_only);
  const auto records = [&] { return read_case_records(file); };
  update_page(page, display, file, false, records);
  all_written = true;
  const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress&) {
    count(tally, record.outcome);
    if (record.outcome != Outcome::done) add_shown(not_done, std::size_t(&c - file.cases.data()), record);
    all_written = all_written && written;
    show_case_end(display, record, written, settings.sweep_dir);
  };
  const RunTick on_tick = [&](const RunProgress& progress) {
    show_progress(display, progress);
    update_page(page, display, file, false, records);
  };
  const RunEnd ended =
      run_cases(file, plan, settings, *runner, on_end, display.terminal || page.on ? on_tick : RunTick());
  clear_progress(display);
  return ended;
}

}  // namespace sweep

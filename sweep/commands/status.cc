#include "sweep/commands/commands.h"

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
#include "sweep/commands/command_args.h"
#include "sweep/commands/run_plan.h"

namespace sweep {

int status_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  CaseFileOut out;
  if (!parse_args(argc, argv, Command::status, args) || !case_file_read(args.case_file, file) ||
      (args.case_list && !open_case_file_out(args.out, out)))
    return kExitNotAllDone;
  Tally tally;
  tally.total = file.cases.size();
  ShownCases table;
  const auto show = [&](std::size_t first, std::vector<Record>& records) {
    std::vector<const Record*> shown;
    for (std::size_t i = 0; i < records.size(); ++i) {
      Record& r = records[i];
      r.params = parameters_text(file.cases[first + i].params);
      count(tally, r.outcome);
      if ((args.failed || args.case_list) && r.outcome == Outcome::done) continue;
      if (args.case_list || args.tsv) shown.push_back(&r);
      else add_shown(table, first + i, r);
    }
    if (args.case_list) write_case_file(out, file.folders[0].path, shown, first == 0 ? file.values : std::vector<ValueLine>{});
    else if (args.tsv) print_tsv(stdout, shown, first == 0);
  };
  // A sweep that was never submitted is read a block of records at a time,
  // however large; Slurm's state is of the whole sweep at once.
  if (platform::kCaptureAvailable && !read_jobs(sweep_folder(file.path)).empty()) {
    SweepState state;
    if (!sweep_state(file, state)) {
      close_case_file_out(out, false);
      return kExitNotAllDone;
    }
    show(0, state.records);
  } else {
    read_case_records_in_blocks(file, show);
  }
  if (args.case_list && !close_case_file_out(out, true)) return kExitNotAllDone;
  if (!args.case_list && !args.tsv) {
    print_shown(stdout, file, table);
    std::printf("%s\n", totals_line(tally).c_str());
  }
  return exit_status_of(tally);
}

}  // namespace sweep

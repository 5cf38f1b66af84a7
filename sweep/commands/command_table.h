// ksweep: runs the korva requests of a case file N at a time, keeps a
// record of every case, shows their outcomes and resumes. The command words
// and their wiring to the steps: the case file (case_file.h), the plan
// (plan.h), running the cases (run_cases.h, korva_runner.h), the records
// (record.h), the progress (progress.h), the summary (summary.h) and Slurm
// (slurm_submit.h, slurm_files.h, slurm_tools.h, sweep_state.h).
#pragma once

namespace sweep {

// The whole of a ksweep command; returns its exit status (an interrupted
// run ends the process as an interrupted korva does).
int sweep_main(int argc, const char* const* argv);

}  // namespace sweep

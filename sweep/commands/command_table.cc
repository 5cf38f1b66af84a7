#include "sweep/commands/command_table.h"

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
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

void print_usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: ksweep run CASEFILE [/jobs=N] [/timeout=SECONDS] [/timeout-grace=SECONDS]\n"
               "                  [/all] [/report[=FILE]] [/refresh=SECONDS] [retries] [/halt=...]\n"
               "       ksweep status CASEFILE [/failed] [/tsv] [/casefile [/out=FILE]]\n"
               "       ksweep show CASEFILE LINE|RUNID\n"
               "       ksweep report CASEFILE [/out=FILE] [/refresh=SECONDS]\n"
               "       ksweep list PATTERN... [/out=FILE] [korva words]\n"
               "       ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN]\n"
               "                   [/out=FILE] [korva words]\n"
               "       ksweep table CASEFILE [/csv] [/tsv] [/json]\n"
               "       ksweep submit CASEFILE [/tasks=M] [/limit=K] [/jobs=J] [/all] [/wait]\n"
               "                     [/report[=FILE]] [/refresh=SECONDS] [/timeout-grace=SECONDS]\n"
               "                     [retries] [/halt=...] [-- sbatch words...]\n"
               "       ksweep cancel CASEFILE\n"
               "\n"
               "A case file holds korva lines, one case each (the words after korva, as\n"
               "typed in a command window), and cd lines (the folder of the lines after\n"
               "them, relative to the one before; the first lines run in the case file's\n"
               "folder). Blank lines and lines that begin with # are passed over.\n"
               "\"param NAME=VALUE...\" gives the parameters of the korva line after it.\n"
               "The case files that list, grid and status /casefile write have their cd\n"
               "lines lead from the folder of the file they go to (/out=FILE, or the file\n"
               "standard output is redirected into), else from the working folder.\n"
               "\n"
               "run     runs each case that is not done, as the korva beside ksweep, in its\n"
               "        folder, and keeps its record and its output in CASEFILE.sweep; a case\n"
               "        is done when it has a done record of its words and its input files\n"
               "        as they are now (for every command)\n"
               "  /jobs=N            at most N cases at once (default: the processors, %u)\n"
               "  /timeout=SECONDS   interrupts a case still running after SECONDS\n"
               "  /timeout-grace=SECONDS  ends outright a case that has not stopped that\n"
               "                     long after its interrupt (its timeout, Ctrl-C or a\n"
               "                     termination request; default %.0f)\n"
               "  /all               runs every case again\n"
               "  /retries=N         runs a case whose outcome is transient up to N times more\n"
               "  /retry-wait=SECONDS  the wait before its second attempt (default 10),\n"
               "                     doubling for each one after\n"
               "  /retry-on=OUTCOME,...  the outcomes that run again (default: busy,\n"
               "                     not started, interrupted (not by ksweep), and lost on Slurm)\n"
               "  /halt=K, /halt=P%%  starts no case once K cases (P %% of the file's) ended\n"
               "                     not done; without it a sweep whose first 10 attempts\n"
               "                     all end fatal or not started for one reason stops;\n"
               "                     /halt=none never stops\n"
               "  /report[=FILE]     rewrites the page of report as cases end\n"
               "status  prints every case with its outcome, attempts and why, and the\n"
               "        totals; a case whose record is of other words or input files shows\n"
               "        as changed; the cases of a submitted sweep that have no record yet\n"
               "        show as pending or running, or lost (with Slurm's state) when their\n"
               "        task ended without one\n"
               "  /failed            only the cases that are not done\n"
               "  /tsv               tab-separated lines, for scripts and spreadsheets\n"
               "  /casefile          a case file of the cases that are not done\n"
               "  /out=FILE          writes that case file into FILE, whole or not at all\n"
               "show    prints one case, by its line number or runid: its line, folder and\n"
               "        record with every attempt, korva's output and error, and the end of\n"
               "        the run's status and log files\n"
               "report  writes the sweep as one web page: its outcomes, a timeline, the wall\n"
               "        times, the cases not done and a table of all (and that table as CSV\n"
               "        beside it)\n"
               "  /out=FILE          the page (default CASEFILE.sweep/report.html)\n"
               "  /refresh=SECONDS   the page reloads itself in the browser that often\n"
               "list    prints a case file for the input files that the patterns (* and ?)\n"
               "        match: a cd to each file's folder and a korva line with its name,\n"
               "        followed by the korva words (from the first korva option)\n"
               "  /out=FILE          writes the case file into FILE, whole or not at all\n"
               "grid    writes one input per case from a template, its placeholders {NAME}\n"
               "        filled ({{ and }} are braces), and prints a case file with each case's\n"
               "        parameters on a param line before its korva line\n"
               "  NAME=v1,v2,...     a list of values; NAME=FROM:TO:STEP a range (300:400:25)\n"
               "  FILE.csv, FILE.tsv a table: a header line of names, then a case per row\n"
               "                     (several lists and tables: every combination)\n"
               "  /into=FOLDER       where the inputs go (default: the template's folder)\n"
               "  /runid=PATTERN     the runids, with placeholders (default: the template's\n"
               "                     name and the case number)\n"
               "  /out=FILE          writes the case file into FILE, keeping its value lines\n"
               "table   prints a row per case: line, folder, runid, the parameters, outcome,\n"
               "        attempts, code, runtype, wall, host, and the values that the case\n"
               "        file's lines \"value NAME FILE TEXT [/last]\" read: the number after\n"
               "        TEXT on the first (or last) line holding it in the run's <runid>.FILE\n"
               "  /csv /tsv /json    CSV (the default), tab-separated, or a JSON object a line\n"
               "submit  puts the cases that are not done (or queued) on Slurm as one job\n"
               "        array (posix only); prints the job id and records it in CASEFILE.sweep\n"
               "  /tasks=M           at most M array tasks, each running its block of the\n"
               "                     cases (default: as many tasks as the partition's CPUs\n"
               "                     run at once, each taking its next case as it goes)\n"
               "  /limit=K           at most K tasks at once\n"
               "  /jobs=J            cases at once within a task (default 1)\n"
               "  /all               submits every case again\n"
               "  /wait              waits until the array ends, with the progress of run;\n"
               "                     with /retries=N, submits the cases that end lost again\n"
               "  retries, /halt, /timeout-grace  as for run, within each task\n"
               "  /report[=FILE]     writes the page of report, and rewrites it while waiting\n"
               "  -- sbatch words    passed to sbatch unchanged (--partition=..., --time=...)\n"
               "cancel  cancels the submitted jobs of the sweep that are queued or running\n"
               "\n"
               "Exit status: 0 when every case is done, 1 otherwise or after an error; an\n"
               "interrupted run ends as an interrupted korva does.\n",
               platform::processor_count(), kDefaultGrace);
}

}  // namespace

int sweep_main(int argc, const char* const* argv) {
  if (argc < 2) {
    print_usage(stdout);
    return kExitNotAllDone;
  }
  const std::string command = argv[1];
  if (command == "/?" || command == "?" || equal_ignoring_case(command, "/help")) {
    print_usage(stdout);
    return kExitAllDone;
  }
  if (equal_ignoring_case(command, "run")) return run_command(argc, argv);
  if (equal_ignoring_case(command, "status")) return status_command(argc, argv);
  if (equal_ignoring_case(command, "show")) return show_command(argc, argv);
  if (equal_ignoring_case(command, "report")) return report_command(argc, argv);
  if (equal_ignoring_case(command, "list")) return list_command(argc, argv);
  if (equal_ignoring_case(command, "submit")) return submit_command(argc, argv);
  if (equal_ignoring_case(command, "cancel")) return cancel_command(argc, argv);
  if (equal_ignoring_case(command, "grid")) return grid_command(argc, argv);
  if (equal_ignoring_case(command, "table")) return table_command(argc, argv);
  if (command == "task") return task_command(argc, argv);
  std::fprintf(stderr, "Error: unknown command %s (run, status, show, report, list, grid, table, submit or "
                       "cancel)\n",
               command.c_str());
  return kExitNotAllDone;
}

}  // namespace sweep

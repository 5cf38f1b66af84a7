// The job array script and the readers of Slurm's answers, on the test
// cluster: a stand-in ksweep in an odd-named installation records what each
// task was given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/child.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_state.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

// Writes its words, one a line, to task-<index>.args beside the share file;
// waits while a "hold" file is there, and notes a TERM.
const char* const kStandinKsweep =
    "#!/bin/sh\n"
    "dir=$(dirname \"$3\")\n"
    "for w in \"$@\"; do printf '%s\\n' \"$w\"; done > \"$dir/task-$5.args\"\n"
    "echo \"task $5 out\"; echo \"task $5 err\" >&2\n"
    "trap 'echo term > \"$dir/task-$5.term\"; exit 143' TERM\n"
    "while [ -e \"$dir/hold\" ]; do sleep 0.1; done\n";

// Runs one Slurm client program and returns what it printed. A failure is recorded with EXPECT,
// since gtest's ASSERT macros cannot be used in a function that returns a value; the caller then
// goes on with whatever was captured.
platform::Captured slurm(const std::string& tool, const std::vector<std::string>& args) {
  platform::Captured result;
  EXPECT_TRUE(platform::run_capture(tool, args, result)) << tool;
  EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
  return result;
}

// The job's tasks as squeue lists them now. The tests poll this and take an empty list to mean
// that the job has left the queue.
std::vector<sweep::TaskState> queued(long long job) {
  std::vector<sweep::TaskState> tasks;
  const platform::Captured q = slurm("squeue", sweep::squeue_arguments({job}));
  EXPECT_TRUE(sweep::parse_squeue(q.out, tasks)) << q.out;
  return tasks;
}

// Polls until the condition holds; false after a minute.
template <typename Condition>
bool eventually(Condition condition) {
  // 600 tries with 100 ms between them make the minute; time spent in the condition itself, such
  // as a squeue call, comes on top.
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct Sweep {
  sweep::JobScript job;
  std::string script;
};

// Lays out a study whose folder name holds a quote, blanks, a dollar expression, an ampersand and
// %A, which Slurm replaces by the job number in output file names. A path that the job script
// leaves unquoted or unescaped thus shows up as a wrong word or a missing file. Only ksweep is
// written; korva is just a path to be handed on.
Sweep odd_sweep(std::size_t tasks, std::size_t limit) {
  const std::string dir = harness::make_scratch_dir();
  const std::string study = join(dir, "it's 50%A $(x) & \"q\"");
  Sweep s;
  s.job.case_file = join(study, "study one.txt");
  s.job.sweep_folder = s.job.case_file + ".sweep";
  s.job.share_file = join(s.job.sweep_folder, "job.share");
  s.job.ksweep = join(dir, "in stall/xeq/ksweep");
  s.job.korva = join(dir, "in stall/xeq/korva");
  s.job.tasks = tasks;
  s.job.limit = limit;
  s.job.jobs = 2;
  s.job.scheduler = "slurm";
  harness::make_dir(study);
  harness::make_dir(s.job.sweep_folder);
  harness::make_dir(join(dir, "in stall"));
  harness::make_dir(join(dir, "in stall/xeq"));
  harness::write_file(s.job.ksweep, kStandinKsweep);
  std::filesystem::permissions(s.job.ksweep, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  s.script = join(s.job.sweep_folder, "job.sh");
  std::string text;
  EXPECT_TRUE(sweep::job_script_text(s.job, text));
  harness::write_file(s.script, text);
  return s;
}

long long submit(const Sweep& s) {
  // With --parsable sbatch prints the job number without its usual sentence, so atoll can read it.
  // Output without a leading number gives 0, which the callers' check for a job above 0 stops.
  const platform::Captured out = slurm("sbatch", {"--parsable", s.script});
  return std::atoll(out.out.c_str());
}

std::string task_file(const Sweep& s, std::size_t task, const char* suffix) {
  return join(s.job.sweep_folder, "task-" + std::to_string(task) + suffix);
}

TEST(Slurm, ClusterLimitsFromScontrol) {
  sweep::ClusterLimits limits;
  const platform::Captured config = slurm("scontrol", {"show", "config"});
  ASSERT_TRUE(sweep::parse_cluster_limits(config.out, limits));
  EXPECT_EQ(limits.max_array_size, 8u);  // as the test cluster sets them
  EXPECT_EQ(limits.kill_wait, 2);
}

TEST(Slurm, EachTaskGetsItsWordsAndItsOutputFilesInTheSweepFolder) {
  const Sweep s = odd_sweep(3, 2);
  const long long job = submit(s);
  ASSERT_GT(job, 0);
  ASSERT_TRUE(eventually([&] { return queued(job).empty(); }));

  for (std::size_t t = 0; t < 3; ++t) {
    const std::string index = std::to_string(t);
    EXPECT_EQ(harness::lines_of(harness::read_file(task_file(s, t, ".args"))),
              (std::vector<std::string>{"task", s.job.case_file, s.job.share_file, std::to_string(job), index, "/tasks=3", "/jobs=2",
                                        "/korva=" + s.job.korva, "/scheduler=slurm"}));
    const std::string name = "slurm-" + std::to_string(job) + "_" + index;
    EXPECT_EQ(harness::read_file(join(s.job.sweep_folder, name + ".out")), "task " + index + " out\n");
    EXPECT_EQ(harness::read_file(join(s.job.sweep_folder, name + ".err")), "task " + index + " err\n");
  }
  std::vector<sweep::TaskState> ended;
  // Ended tasks are gone from squeue, but scontrol still shows them for a while, so their final
  // state is read there.
  ASSERT_TRUE(sweep::parse_show_job(slurm("scontrol", sweep::show_job_arguments(job)).out, ended));
  ASSERT_EQ(ended.size(), 3u);
  for (const sweep::TaskState& task : ended) {
    EXPECT_EQ(task.job, job);
    EXPECT_EQ(task.state, "COMPLETED") << task.task;
  }
}

TEST(Slurm, CancelSignalsTheRunningTasksAndLeavesTheirStateKnown) {
  const Sweep s = odd_sweep(4, 2);
  // The file must be there before the submit, or the tasks could end before the cancel reaches
  // them.
  harness::write_file(join(s.job.sweep_folder, "hold"), "");
  const long long job = submit(s);
  ASSERT_GT(job, 0);

  // Two running (the limit), two waiting for it.
  std::vector<sweep::TaskState> tasks;
  ASSERT_TRUE(eventually([&] {
    tasks = queued(job);
    int running = 0;
    for (const sweep::TaskState& t : tasks)
      running += t.state == "RUNNING" && harness::exists(task_file(s, t.task, ".args"));
    return running == 2;
  }));
  ASSERT_EQ(tasks.size(), 4u);
  for (const sweep::TaskState& t : tasks) {
    if (t.state != "RUNNING") {
      EXPECT_EQ(t.state + " " + t.reason, "PENDING JobArrayTaskLimit");
    }
  }

  slurm("scancel", {std::to_string(job)});
  ASSERT_TRUE(eventually([&] { return queued(job).empty(); }));

  std::vector<sweep::TaskState> ended;
  ASSERT_TRUE(sweep::parse_show_job(slurm("scontrol", sweep::show_job_arguments(job)).out, ended));
  ASSERT_EQ(ended.size(), 4u);
  for (const sweep::TaskState& t : ended) EXPECT_EQ(t.state, "CANCELLED") << t.task;
  // This list dates from before the cancel: the two tasks running then leave both files, the two
  // still waiting never started and leave neither.
  for (const sweep::TaskState& t : tasks) {
    const bool ran = t.state == "RUNNING";
    EXPECT_EQ(harness::exists(task_file(s, t.task, ".term")), ran) << t.task;
    EXPECT_EQ(harness::exists(task_file(s, t.task, ".args")), ran) << t.task;
  }
}

}  // namespace

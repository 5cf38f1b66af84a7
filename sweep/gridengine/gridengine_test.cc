// Grid Engine's answers as its 8.1 tools give them, its job script and
// qsub words, and what the qsub words ask of the queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweep/gridengine/gridengine_scheduler.h"
#include "sweep/gridengine/gridengine_state.h"

namespace sweep {
namespace {

// One array of six tasks, three running and three waiting, and a held one
// of a job that is no array; as `qstat -xml -g d` wrote it.
const char* const kQstat = R"(<?xml version='1.0'?>
<job_info  xmlns:xsd="http://arc.liv.ac.uk/repos/darcs/sge/source/dist/util/resources/schemas/qstat/qstat.xsd">
  <queue_info>
    <job_list state="running">
      <JB_job_number>2</JB_job_number>
      <JAT_prio>0.50000</JAT_prio>
      <JB_name>gejob.sh</JB_name>
      <JB_owner>root</JB_owner>
      <state>r</state>
      <JAT_start_time>2026-12-31T10:02:28</JAT_start_time>
      <queue_name>all.q@vm</queue_name>
      <slots>1</slots>
      <tasks>1</tasks>
    </job_list>
    <job_list state="running">
      <JB_job_number>2</JB_job_number>
      <JAT_prio>0.50000</JAT_prio>
      <JB_name>gejob.sh</JB_name>
      <JB_owner>root</JB_owner>
      <state>r</state>
      <JAT_start_time>2026-12-31T10:02:28</JAT_start_time>
      <queue_name>all.q@vm</queue_name>
      <slots>1</slots>
      <tasks>3</tasks>
    </job_list>
  </queue_info>
  <job_info>
    <job_list state="pending">
      <JB_job_number>2</JB_job_number>
      <JAT_prio>0.00000</JAT_prio>
      <JB_name>gejob.sh</JB_name>
      <JB_owner>root</JB_owner>
      <state>qw</state>
      <JB_submission_time>2026-12-31T10:02:28</JB_submission_time>
      <queue_name></queue_name>
      <slots>1</slots>
      <tasks>4-6:1</tasks>
    </job_list>
    <job_list state="pending">
      <JB_job_number>3</JB_job_number>
      <JAT_prio>0.00000</JAT_prio>
      <JB_name>plain</JB_name>
      <JB_owner>root</JB_owner>
      <state>hqw</state>
      <JB_submission_time>2026-12-31T10:02:28</JB_submission_time>
      <queue_name></queue_name>
      <slots>1</slots>
    </job_list>
  </job_info>
</job_info>
)";

// The running tasks come as one entry each, while the waiting ones share the range 4-6:1, which
// has to unfold into three tasks with the same state. Job 3 has no tasks element, so it must be
// passed over without failing the answer.
TEST(GridEngineState, QstatTasks) {
  std::vector<GridTask> tasks;
  ASSERT_TRUE(parse_qstat_tasks(kQstat, tasks));
  const struct {
    std::size_t task;
    const char* state;
    bool pending;
  } want[] = {{1, "r", false}, {3, "r", false}, {4, "qw", true}, {5, "qw", true}, {6, "qw", true}};
  // Fatal on a mismatch, because the loop below indexes want by the position in tasks.
  ASSERT_EQ(tasks.size(), std::size(want));
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(tasks[i].job, 2);
    EXPECT_EQ(tasks[i].task, want[i].task);
    EXPECT_EQ(tasks[i].state, want[i].state);
    EXPECT_EQ(tasks[i].pending, want[i].pending);
  }
  // An idle cluster's answer is a success. tasks still holds the five entries from above, so this
  // also shows that the parser clears its output.
  const std::string empty = "<?xml version='1.0'?>\n<job_info>\n  <queue_info>\n  </queue_info>\n  <job_info>\n"
                            "  </job_info>\n</job_info>\n";
  EXPECT_TRUE(parse_qstat_tasks(empty, tasks));
  EXPECT_TRUE(tasks.empty());
  // In order: no output at all, an error message in place of XML, an entry without its job number,
  // a range that runs backwards, and an entry that is never closed. The first two fail for want of
  // <job_info, the others while the entries are read.
  for (const char* bad : {"", "error: commlib error: got select error (Connection refused)",
                          "<job_info><job_list state=\"running\"><state>r</state><tasks>1</tasks></job_list></job_info>",
                          "<job_info><job_list state=\"running\"><JB_job_number>2</JB_job_number><state>r</state>"
                          "<tasks>5-2</tasks></job_list></job_info>",
                          "<job_info><job_list state=\"running\"><JB_job_number>2</JB_job_number>"})
    EXPECT_FALSE(parse_qstat_tasks(bad, tasks)) << bad;
}

// The two queues hold 4 and 64 slots, so a request that names neither, or names both, is offered
// 68. The first queue carries the other fields qstat prints and the second only the two that are
// read, so the rest must not be needed.
TEST(GridEngineState, SlotsOfTheQueuesAndTheArrayLimit) {
  const std::string summary = R"(<?xml version='1.0'?>
<job_info  xmlns:xsd="http://arc.liv.ac.uk/repos/darcs/sge/source/dist/util/resources/schemas/qstat/qstat.xsd">
  <cluster_queue_summary>
    <name>all.q</name>
    <load>0.37904</load>
    <used>3</used>
    <resv>0</resv>
    <available>1</available>
    <total>4</total>
    <temp_disabled>0</temp_disabled>
    <manual_intervention>0</manual_intervention>
  </cluster_queue_summary>
  <cluster_queue_summary>
    <name>big.q</name>
    <total>64</total>
  </cluster_queue_summary>
</job_info>
)";
  std::vector<ClusterQueue> queues;
  ASSERT_TRUE(parse_queue_summary(summary, queues));
  ASSERT_EQ(queues.size(), 2u);
  // A queue without its total fails the whole answer. The failed call has already emptied queues,
  // which is why the summary is parsed again before the table uses it.
  EXPECT_FALSE(parse_queue_summary("<job_info><cluster_queue_summary><name>a</name></cluster_queue_summary>"
                                   "</job_info>", queues));
  ASSERT_TRUE(parse_queue_summary(summary, queues));
  // The rows cover no request, one queue, queues given with a host, a queue that does not exist, a
  // fixed slot count followed by other words, and a range. "2-8" counts as 2 slots per task, and
  // the -q after it must still be found once the name and the range have been skipped.
  const struct {
    std::vector<std::string> words;
    std::size_t slots, per_task;
  } table[] = {
      {{}, 68, 1},
      {{"-q", "all.q"}, 4, 1},
      {{"-q", "big.q@vm,all.q@vm"}, 68, 1},
      {{"-q", "nosuch.q"}, 0, 1},
      {{"-pe", "smp", "4", "-l", "h_rt=60"}, 68, 4},
      {{"-pe", "smp", "2-8", "-q", "big.q"}, 64, 2},
      {{"-q"}, 68, 1},  // qsub refuses it
  };
  for (const auto& t : table) {
    const QueueRequest request = queue_request(t.words);
    // The number of words is printed as a hint to the row that failed.
    EXPECT_EQ(offered_slots(queues, request), t.slots) << t.words.size();
    EXPECT_EQ(request.slots_per_task, t.per_task) << t.words.size();
  }

  std::size_t most = 0;
  // The line before shares the beginning max_aj_ and must not be taken for the setting; the run of
  // blanks before the value has to be skipped.
  EXPECT_TRUE(parse_max_aj_tasks("max_aj_instances             2000\nmax_aj_tasks                 75000\n", most));
  EXPECT_EQ(most, 75000u);
  // Zero is a valid value at this level; the scheduler's array_limit turns it into the largest
  // size_t.
  EXPECT_TRUE(parse_max_aj_tasks("max_aj_tasks 0\n", most));
  EXPECT_EQ(most, 0u);
  EXPECT_FALSE(parse_max_aj_tasks("max_aj_instances 2000\n", most));
  // A setting that is there but is no number fails just as a missing one does.
  EXPECT_FALSE(parse_max_aj_tasks("max_aj_tasks many\n", most));

  EXPECT_EQ(submitted_job_id("81723.1-60:1\n"), 81723);
  EXPECT_EQ(submitted_job_id("17\n"), 17);
  // The wordy answer, as given without -terse, holds a job number too, but not at its start. It
  // has to give 0, which submit reports as an error.
  EXPECT_EQ(submitted_job_id("Your job-array 5.1-3:1 (\"x\") has been submitted\n"), 0);
}

// The script names every path quoted, counts the tasks from 0 for ksweep,
// sends each task's output to its files in the sweep folder, and passes
// the warnings of a qdel and of a time limit on to the task as an
// interrupt.
TEST(GridEngineJob, ScriptAndQsubWords) {
  // A quote, blanks, a percent sign and $(x) in one path: any of them left unquoted would change
  // what the shell sees.
  const std::string folder = "/w/it's 50% $(x)/study one.txt.sweep";
  JobScript job{.case_file = "/w/it's 50% $(x)/study one.txt", .sweep_folder = folder,
                .share_file = folder + "/job.share", .ksweep = "/opt/k o/xeq/ksweep",
                .korva = "/opt/k o/xeq/korva", .tasks = 8, .jobs = 2, .task_words = {}, .scheduler = "gridengine"};
  const std::string script = gridengine_script(job);
  // Searching backwards from position 0 can only match at the very start, where the #! line has to
  // stand.
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  // Each text begins and ends with a newline, so whole lines are compared. The path stands in
  // single quotes, where $(x) stays literal and its own quote is written as '\'', while the job
  // and task ids stand in double quotes for the shell to fill in. The exec matters: ksweep takes
  // the place of the subshell, keeps its ignored USR1 and USR2, and has the process id that the
  // kill of the trap line names.
  for (const char* line :
       {"\nexec >'/w/it'\\''s 50% $(x)/study one.txt.sweep/gridengine-'\"$JOB_ID.$SGE_TASK_ID\".out "
        "2>'/w/it'\\''s 50% $(x)/study one.txt.sweep/gridengine-'\"$JOB_ID.$SGE_TASK_ID\".err\n",
        "\n(trap '' USR1 USR2; exec '/opt/k o/xeq/ksweep' task '/w/it'\\''s 50% $(x)/study one.txt' "
        "'/w/it'\\''s 50% $(x)/study one.txt.sweep/job.share' \"$JOB_ID\" \"$((SGE_TASK_ID - 1))\" "
        "/tasks=8 /jobs=2 '/korva=/opt/k o/xeq/korva' /scheduler=gridengine) &\n",
        "\ntrap 'kill -TERM $task' USR1 USR2\n"})
    EXPECT_NE(script.find(line), std::string::npos) << line << "\n" << script;
  // Grid Engine's range counts from 1, so eight tasks are 1-8 although the script passes on 0 to
  // 7. The blank in the file's name becomes an underscore in the job name, and without a limit
  // there is no -tc.
  EXPECT_EQ(gridengine_qsub_words(job), (std::vector<std::string>{"-terse", "-t", "1-8", "-N", "study_one.txt", "-o",
                                                                  "/dev/null", "-e", "/dev/null", "-V", "-notify"}));
  // A limit adds its two words at the end, so only the tail is compared.
  job.limit = 3;
  const std::vector<std::string> limited = gridengine_qsub_words(job);
  EXPECT_EQ(std::vector<std::string>(limited.end() - 2, limited.end()), (std::vector<std::string>{"-tc", "3"}));
}

}  // namespace
}  // namespace sweep

// ksweep submit, status and cancel on the test Grid Engine cell (all.q of
// 7 slots, small.q of 1): the cases of tests/cluster/ with what Grid Engine
// says of them.
#include "tests/cluster/cluster_cases.h"
#include "tests/harness/cluster_study.h"

namespace {

using cluster_cases::OnACluster;

const cluster_cases::ClusterTraits kGridEngine{
    .word = "gridengine",
    .name = "Grid Engine",
    .label = "GridEngine",
    .task_joiner = ".",
    .first_task = 1,
    .running_states = {"r", "t"},  // t: its host has not told yet
    // Grid Engine keeps nothing of an ended job: the job file says it was
    // cancelled, and a task that ended otherwise has no state.
    .cancelled_state = "deleted",
    .killed_state = "",
    .cancel_tool = "qdel",
    .hand_cancel_goes_again = true,
    // The hard limit, warned of with SIGUSR2 (-notify) and killed the
    // queue's notify time later; the soft one, warned of with SIGUSR1.
    .time_limits = {{"-l", "h_rt=0:0:20"}, {"-l", "s_rt=0:0:20"}},
    .timed_out_state = "",
    .hold = {"-h"},
    .one_task = {"-q", "small.q"},
    // The slots of the queues named, or of all.
    .default_tasks = {{"study.txt", {}, ": 20 cases in 8 tasks"},
                      {"study.txt", {"-q", "all.q"}, ": 20 cases in 7 tasks"},
                      {"study.txt", {"-q", "small.q"}, ": 20 cases in 1 tasks"},
                      {"few.txt", {}, ": 3 cases in 3 tasks"}},
    .refused = {"-q", "nosuch.q"},
    .refused_message = "Unable to run job: Job was rejected because job requests unknown queue \"nosuch.q\"",
    .missing_tool = "Error: cannot run qconf: No such file or directory",
    .connect = cluster_study::use_gridengine_cell,
};

::testing::Environment* const cell = ::testing::AddGlobalTestEnvironment(cluster_cases::cluster_environment(kGridEngine));
INSTANTIATE_TEST_SUITE_P(GridEngine, OnACluster, ::testing::Values(&kGridEngine));

}  // namespace

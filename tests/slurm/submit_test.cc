// ksweep submit, status and cancel on the test cluster (MaxArraySize 8,
// KillWait 2 s; the partition test of 64 CPUs, small of 6 a node): the
// cases of tests/cluster/ with what Slurm says of them.
#include "tests/cluster/cluster_cases.h"

namespace {

using cluster_cases::OnACluster;

const cluster_cases::ClusterTraits kSlurm{
    .word = "slurm",
    .name = "Slurm",
    .label = "Slurm",
    .task_joiner = "_",
    .first_task = 0,
    .running_states = {"RUNNING"},
    .cancelled_state = "CANCELLED",
    .killed_state = "FAILED",
    .cancel_tool = "scancel",
    // Slurm tells a cancel by hand as CANCELLED: the user's, not the
    // cluster's.
    .hand_cancel_goes_again = false,
    .time_limits = {{"--time=1"}},
    .timed_out_state = "TIMEOUT",
    .hold = {"--hold"},
    .one_task = {"-p", "small", "-c", "6"},
    // The partition's CPUs divided by --cpus-per-task, within MaxArraySize
    // and the cases.
    .default_tasks = {{"study.txt", {}, ": 20 cases in 8 tasks"},
                      {"study.txt", {"--partition=small"}, ": 20 cases in 6 tasks"},
                      {"study.txt", {"-p", "small", "-c", "4"}, ": 20 cases in 1 tasks"},
                      {"study.txt", {"--cpus-per-task=16"}, ": 20 cases in 4 tasks"},
                      {"few.txt", {"--partition=small"}, ": 3 cases in 3 tasks"}},
    .refused = {"--partition=nosuch"},
    .refused_message = "sbatch: error: invalid partition specified: nosuch",
    .missing_tool = "Error: cannot run scontrol: No such file or directory",
    .connect = nullptr,  // SLURM_CONF names the cluster
};

::testing::Environment* const cluster = ::testing::AddGlobalTestEnvironment(cluster_cases::cluster_environment(kSlurm));
INSTANTIATE_TEST_SUITE_P(Slurm, OnACluster, ::testing::Values(&kSlurm));

}  // namespace

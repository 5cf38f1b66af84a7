// What every scheduler's test cluster must do alike with ksweep submit,
// status and cancel (tests/cluster/cluster_cases.cc), run on each real
// cluster by its own test binary: tests/slurm/submit_test.cc and
// tests/gridengine/submit_test.cc describe their cluster by its traits,
// add its environment and instantiate OnACluster with it. The tests of one binary share one
// installation and registry.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace cluster_cases {

// A default count of tasks: a study submitted held with these scheduler
// words, and the words of submit's first line.
struct DefaultTasks {
  const char* study;  // "study.txt" (20 cases) or "few.txt" (3)
  std::vector<std::string> words;
  const char* told;
};

// What differs between the clusters: their words, their states, and what
// their test cluster offers.
struct ClusterTraits {
  const char* word;         // of /scheduler=
  const char* name;         // in a why: "Slurm"
  const char* label;        // in scratch folders' names
  const char* task_joiner;  // between job and task: "_"
  int first_task;           // the number of the first task
  std::vector<std::string> running_states;
  const char* cancelled_state;  // of a case ksweep cancel left unreached
  const char* killed_state;     // of a case whose task was killed
  const char* cancel_tool;      // the scheduler's own cancel: "scancel JOB"
  bool hand_cancel_goes_again;  // its lost cases count as the cluster's loss
  // Time limits of a minute or less for a task, each the scheduler's words
  // of one kind of limit; the first is also the one of the retry.
  std::vector<std::vector<std::string>> time_limits;
  const char* timed_out_state;  // of a case its task's time limit left unreached
  std::vector<std::string> hold;        // submits the job held
  std::vector<std::string> one_task;    // a queue or partition with room for one task
  std::vector<DefaultTasks> default_tasks;
  std::vector<std::string> refused;  // words the submit tool refuses
  const char* refused_message;       // the first line of its error
  const char* missing_tool;          // the message when no client tool is on PATH
  bool (*connect)();                 // readies the clients, or none needed; false without a cluster

  // A task as the scheduler names it: "81723_4".
  std::string task(const std::string& job, int index) const {
    return job + task_joiner + std::to_string(index + first_task);
  }
  // A task's output ("out") or error file in the sweep folder.
  std::string task_file(const std::string& job, int index, const char* stream) const {
    return std::string(word) + "-" + task(job, index) + "." + stream;
  }
};

// The installation of the cases, and the studies that must run a minute
// while the others do (a task's time limit), submitted as the binary
// starts: one per binary, given its cluster.
::testing::Environment* cluster_environment(const ClusterTraits& traits);

// A case of a scratch folder of its own.
class OnACluster : public ::testing::TestWithParam<const ClusterTraits*> {
 protected:
  void SetUp() override;
  const ClusterTraits& traits() const { return *GetParam(); }
  // ksweep in the study's folder; a submit names the scheduler.
  harness::ProcessResult ksweep(const std::vector<std::string>& args, const harness::EnvChanges& env = {}) const;
  std::string in_study(const std::string& name) const { return harness::join(dir, name); }
  std::string dir;
};

}  // namespace cluster_cases

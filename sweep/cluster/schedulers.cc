// Every scheduler a sweep may be submitted to: a new one is added here.
#include "sweep/cluster/scheduler.h"
#include "sweep/gridengine/gridengine_scheduler.h"
#include "sweep/slurm/slurm_scheduler.h"

namespace sweep {

std::span<Scheduler* const> schedulers() {
  static Scheduler* const all[] = {&slurm_scheduler(), &gridengine_scheduler()};
  return all;
}

Scheduler* scheduler_named(const std::string& word) {
  for (Scheduler* s : schedulers())
    if (word == s->word()) return s;
  return nullptr;
}

}  // namespace sweep

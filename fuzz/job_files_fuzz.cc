// The share-file and job-file readers on any text: what they read is
// written back as text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/cluster/job_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = "/s/study.txt";
  sweep::CaseFile share;
  if (sweep::parse_share(text, path, share)) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < share.cases.size(); ++i) {
      if (share.cases[i].folder >= share.folders.size()) __builtin_trap();
      all.push_back(i);
    }
    const std::string written = sweep::share_text(share, all);
    sweep::CaseFile again;
    if (!sweep::parse_share(written, path, again) || sweep::share_text(again, all) != written) __builtin_trap();
    // A task's reading: the same cases first, then those of their chains,
    // every link within them.
    std::size_t submitted = 0;
    if (!sweep::parse_share(text, path, again, &submitted) || submitted != share.cases.size()) __builtin_trap();
    for (const sweep::Case& c : again.cases)
      if (c.folder >= again.folders.size() || (c.start != sweep::kNoStart && c.start >= again.cases.size()))
        __builtin_trap();
  }
  sweep::SubmittedJob job;
  if (sweep::parse_job(text, job)) {
    sweep::SubmittedJob again;
    if (!sweep::parse_job(sweep::job_text(job), again) || sweep::job_text(again) != sweep::job_text(job))
      __builtin_trap();
  }
  return 0;
}

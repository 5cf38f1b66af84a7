// The recorder of a sweep on disk: each case's output files and record in
// the sweep folder (record.h), what its run left read from the case's
// folder.
#pragma once

#include <memory>
#include <string>

#include "sweep/case_recorder.h"

namespace sweep {

// For the cases of file (which must outlive it), in the sweep folder
// sweep_dir (absolute); job is the scheduler's job they run in, for their
// records, 0 for none.
std::unique_ptr<CaseRecorder> disk_recorder(const CaseFile& file, const std::string& sweep_dir, long long job);

}  // namespace sweep

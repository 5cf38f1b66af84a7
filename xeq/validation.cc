#include "xeq/validation.h"

#include <cstdio>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "xeq/paths.h"

namespace {

// The probe: can the runid name a file? A runid in the working directory is
// tried for real (its .tmp is created or emptied, then removed). A runid
// holding a separator is refused a little later in any case, so its probe
// neither empties nor removes a file that was there before: it may point
// anywhere on disk. A failure leaves the system's reason in last_error().
// Where a file of the runid's name was just made beside it, one made and
// removed again would show nothing more, and a file made and removed costs
// far more than a look for one of that name: only a probe file already
// there is emptied and removed for real.
bool probe_runid(const std::string& runid, bool runid_file_made) {
  const std::string probe = runid + ".tmp";
  if (runid_file_made && !file_exists(probe)) return true;
  if (last_path_separator(runid) == std::string::npos) {
    std::FILE* file = std::fopen(probe.c_str(), "w");
    if (file == nullptr) return false;
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
  }
  const bool existed = file_exists(probe) != 0;
  std::FILE* file = std::fopen(probe.c_str(), "a");
  if (file == nullptr) return false;
  std::fclose(file);
  if (!existed) std::remove(probe.c_str());
  return true;
}

void report_not_allowed(const char* what, const std::string& name, const char* because) {
  std::fprintf(stderr, "Error: %s %s is not allowed\n%s", what, quote_if_spaced(name).c_str(), because);
}
}  // namespace

bool has_special_characters(const std::string& runid) {
  return last_path_separator(runid) != std::string::npos || runid.find('.') != std::string::npos;
}

bool validate_request(const CommandLine& command, bool runid_file_made) {
  const RunOptions& options = command.options;
  const RunNames& names = command.names;
  const bool sponly = options[OPT_SPONLY].set != 0;

  if (!sponly) {
    const std::string input = names.input_stem + names.input_ext;
    if (!file_exists(input)) {
      std::fprintf(stderr, "\nSorry, %s not found. Please check input file name.\n",
                   quote_if_spaced(input).c_str());
      return false;
    }
  }

  if (sponly) {
    if (options[OPT_ITONLY].set) {
      std::fputs("Error: /sponly and /itonly are incompatible\n", stderr);
      return false;
    }
    if (options[OPT_INSERT].set) {
      std::fputs("Error: /sponly and /insert are incompatible\n", stderr);
      return false;
    }
    for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) {
      if (options[id].set) {
        std::fprintf(stderr, "Error: /sponly and %s are incompatible\n", options[id].name);
        return false;
      }
    }
  }

  for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) {
    const RunOption& option = options[id];
    if (option.set && !file_exists(option.value.value_or(""))) {
      std::fprintf(stderr, "Error: %s - %s does not exist\n", option.name, option.value.value_or("").c_str());
      return false;
    }
  }

  if (!probe_runid(names.runid, runid_file_made)) {
    const int error = platform::last_error();
    std::fprintf(stderr, "Error: bad runid %s\n", quote_if_spaced(names.runid).c_str());
    std::fprintf(stderr, "       because the probe file %s could not be created: %s\n",
                 quote_if_spaced(names.runid + ".tmp").c_str(), platform::error_text(error).c_str());
    return false;
  }
  if (has_special_characters(names.runid)) {
    report_not_allowed("runid", names.runid, "       because it contains special characters: [\\/:.]\n");
    return false;
  }
  if (names.input_stem.size() > kMaxRunName) {
    report_not_allowed("input file", names.input_stem, "       because it is longer than 250 characters\n");
    return false;
  }
  if (names.runid.size() > kMaxRunName) {
    report_not_allowed("runid", names.runid, "       because it is longer than 250 characters\n");
    return false;
  }

  return true;
}

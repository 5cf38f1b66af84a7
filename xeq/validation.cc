#include "xeq/validation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/exit_status.h"
#include "common/paths.h"
#include "common/text_compare.h"
#include "install/install_search.h"
#include "platform/platform.h"

namespace {

bool ends_in_dat(const std::string& value) {
  return value.size() >= 4 && equal_ignoring_case(std::string_view(value).substr(value.size() - 4), ".dat");
}

// The probe: can the runid name a file? A runid in the working directory is
// tried for real (its .tmp is created or emptied, then removed). A runid
// holding a separator is refused a little later in any case, so its probe
// neither empties nor removes a file that was there before: it may point
// anywhere on disk. A failure leaves the system's reason in errno.
bool probe_runid(const std::string& runid) {
  const std::string probe = runid + ".tmp";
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

bool has_special_characters(const std::string& runid) {
  return last_path_separator(runid) != std::string::npos || runid.find('.') != std::string::npos;
}

void report_not_allowed(const char* what, const std::string& name, const char* because) {
  std::fprintf(stderr, "Error: %s %s is not allowed\n%s", what, quote_if_spaced(name).c_str(), because);
}

// The installation's script file, in the native form of installation names.
std::string installed_script() {
  int found = 0;
  return find_install_file(install_name("iks.scp"), &found);
}

// Appends to the run definition file of the earlier run. -1 after a refusal;
// ends the process when the file cannot be opened or the script is missing.
int append_sponly(const CommandLine& command) {
  const RunOptions& options = command.options;
  const std::string& runid = command.names.runid;
  const std::string problem_file = runid + ".kspdf";
  const std::string definition_file = runid + ".def";
  for (const std::string* name : {&problem_file, &definition_file}) {
    // A new runid's problem definition is the old runid's, seen at the
    // parse; it is copied only when the run can no longer be refused.
    if (name == &problem_file && command.copy_kspdf) continue;
    if (!file_exists(*name)) {
      std::fprintf(stderr, "Error: /sponly - %s does not exist\n", quote_if_spaced(*name).c_str());
      return -1;
    }
  }
  std::FILE* file = std::fopen(definition_file.c_str(), "a");
  if (file == nullptr) {
    std::fprintf(stderr, "Could not open %s for writing\n", quote_if_spaced(definition_file).c_str());
    fatal_exit();
  }
  std::fputs("sponly:\n", file);
  if (options[OPT_SCRIPT].set) {
    const std::string script = options[OPT_SCRIPT].value.value_or("");
    if (!file_exists(script)) {
      std::fclose(file);
      std::fprintf(stderr, "\nSorry, the IKS Script file, %s does not exist.\n", script.c_str());
      fatal_exit();
    }
    std::fprintf(file, "script: %s\n", full_path_of(script).c_str());
  } else if (options[OPT_BATCH].set) {
    std::fprintf(file, "script: %s\n", installed_script().c_str());
  }
  std::fclose(file);
  return 0;
}

}  // namespace

void split_input(const std::string& input, RunNames& names) {
  const std::string::size_type separator = last_path_separator(input);
  std::string::size_type dot = input.rfind('.');
  if (separator != std::string::npos && dot != std::string::npos && dot < separator) dot = std::string::npos;
  if (dot == std::string::npos) {
    names.input_stem = input;
    names.input_ext = ".inp";
  } else {
    names.input_stem = input.substr(0, dot);
    names.input_ext = input.substr(dot);
  }
}

void derive_runid(RunNames& names) {
  if (!names.runid.empty()) return;
  const std::string::size_type separator = last_path_separator(names.input_stem);
  names.runid = separator == std::string::npos ? names.input_stem : names.input_stem.substr(separator + 1);
}

int validate_request(CommandLine& command) {
  RunOptions& options = command.options;
  const RunNames& names = command.names;
  const bool sponly = options[OPT_SPONLY].set != 0;

  if (!sponly) {
    const std::string input = names.input_stem + names.input_ext;
    if (!file_exists(input)) {
      std::fprintf(stderr, "\nSorry, %s not found. Please check input file name.\n",
                   quote_if_spaced(input).c_str());
      return -1;
    }
  }

  if (sponly) {
    if (options[OPT_ITONLY].set) {
      std::fputs("Error: /sponly and /itonly are incompatible\n", stderr);
      return -1;
    }
    if (options[OPT_INSERT].set) {
      std::fputs("Error: /sponly and /insert are incompatible\n", stderr);
      return -1;
    }
    for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) {
      if (options[id].set) {
        std::fprintf(stderr, "Error: /sponly and %s are incompatible\n", options[id].name);
        return -1;
      }
    }
  }

  // Later steps read the data-file names with their ".dat".
  for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) {
    RunOption& option = options[id];
    if (!option.set) continue;
    if (!option.value) option.value.emplace();
    std::string& value = *option.value;
    if (!ends_in_dat(value)) value += ".dat";
    if (!file_exists(value)) {
      std::fprintf(stderr, "Error: %s - %s does not exist\n", option.name, value.c_str());
      return -1;
    }
  }

  if (!probe_runid(names.runid)) {
    const int error = errno;
    std::fprintf(stderr, "Error: bad runid %s\n", quote_if_spaced(names.runid).c_str());
    std::fprintf(stderr, "       because the probe file %s could not be created: %s\n",
                 quote_if_spaced(names.runid + ".tmp").c_str(), std::strerror(error));
    return -1;
  }
  if (has_special_characters(names.runid)) {
    report_not_allowed("runid", names.runid, "       because it contains special characters: [\\/:.]\n");
    return -1;
  }
  if (names.input_stem.size() > kMaxRunName) {
    report_not_allowed("input file", names.input_stem, "       because it is longer than 250 characters\n");
    return -1;
  }
  if (names.runid.size() > kMaxRunName) {
    report_not_allowed("runid", names.runid, "       because it is longer than 250 characters\n");
    return -1;
  }

  std::printf("Runid is %s\n", names.runid.c_str());

  if (sponly) return append_sponly(command);
  return 0;
}

void write_command_file(const CommandLine& command) {
  const std::string command_file = command.names.runid + ".cmd";
  std::FILE* file = platform::open_rewrite(command_file);
  if (file == nullptr) {
    std::fprintf(stderr, "Could not open %s for writing", quote_if_spaced(command_file).c_str());
    fatal_exit();
  }
  std::fprintf(file, "set korcmd=korva0 %s%s\n", quote_if_spaced(command.names.input_stem).c_str(),
               command.echo.c_str());
  platform::close_rewrite(file);
}

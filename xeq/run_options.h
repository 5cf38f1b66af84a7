// The option table and the run names that run_driver owns for the whole run.
#pragma once

#include <array>
#include <optional>
#include <string>

struct RunOption {
  const char* name;  // with its leading slash, at most 12 characters
  int set;           // 1 once given on the command line
  int takes_value;   // 1 for a value option, 0 for a flag
  int match_len;     // leading characters compared for a value option; 0 for a flag
  std::optional<std::string> value;  // the expanded value given last
};

// Positions in RunOptions; a position is the option's id.
enum OptionId {
  OPT_GETRIDOF = 0, OPT_BATCH, OPT_ITONLY, OPT_SPONLY, OPT_MM, OPT_LOG, OPT_MMBACKUP,
  OPT_INSERT, OPT_STRLIB, OPT_DLOPT,
  OPT_UCOST, OPT_INHPCD, OPT_INHSOL, OPT_INHAQU, OPT_INHBIN,
  OPT_PP1A, OPT_PP1B, OPT_PP2A, OPT_PP2B, OPT_PP2C,
  OPT_QSUB, OPT_DEBUG, OPT_SCRIPT, OPT_DEFAULTS, OPT_MULTICASE, OPT_UNIQUEAPPID,
  OPT_EMBEDDEDAI,
  OPTION_COUNT
};
constexpr int kFirstDataFileOption = OPT_UCOST;  // ids 10 to 19: the data files
constexpr int kLastDataFileOption = OPT_PP2C;

using RunOptions = std::array<RunOption, OPTION_COUNT>;

// A fresh table: every set 0, every value none, in the fixed order.
RunOptions make_run_options();

// The run names: the input split into stem and extension, the runid and the
// runid it replaces.
struct RunNames {
  std::string input_stem;
  std::string input_ext;
  std::string runid;
  std::string old_runid;
};

// The longest input stem and runid that a run accepts.
constexpr std::size_t kMaxRunName = 250;

#include "sweep/commands/commands.h"

#include <cstdio>
#include <string>

#include "common/text_compare.h"
#include "sweep/case_file.h"
#include "sweep/study/grid.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// "/name=value": true with the value when word is that option.
bool option_value(const std::string& word, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (!starts_ignoring_case(word, prefix)) return false;
  value = word.substr(prefix.size());
  return true;
}

bool parse_grid_args(int argc, const char* const* argv, GridArgs& args) {
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    std::string value;
    if (equal_ignoring_case(word, "/into") || equal_ignoring_case(word, "/runid") || equal_ignoring_case(word, "/out")) {
      std::fprintf(stderr, "Error: %s needs a value: %s=...\n", word.c_str(), word.c_str());
      return false;
    }
    if (option_value(word, "/into", value)) {
      args.into = value;
    } else if (option_value(word, "/out", value)) {
      args.out = value;
    } else if (option_value(word, "/runid", value)) {
      args.has_runid = true;
      args.runid = value;
    } else if (!args.korva_words.empty() || is_option_word(word, ::is_option_name)) {
      args.korva_words.push_back(word);
    } else if (args.template_path.empty()) {
      args.template_path = word;
    } else {
      args.parameters.push_back(word);
    }
  }
  if (args.template_path.empty()) {
    std::fprintf(stderr, "Error: usage: ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN] [/out=FILE] "
                         "[korva words]\n");
    return false;
  }
  if (args.parameters.empty()) {
    std::fprintf(stderr, "Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)\n");
    return false;
  }
  return true;
}

}  // namespace

// ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN] [/out=FILE] [korva words]
// 0, or 1 after the messages of a refusal.
int grid_command(int argc, const char* const* argv) {
  GridArgs args;
  return parse_grid_args(argc, argv, args) && make_grid(args) ? 0 : 1;
}

}  // namespace sweep

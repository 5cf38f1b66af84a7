#include "xeq/command_line.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/text_compare.h"
#include "xeq/expand_value.h"
#include "xeq/help.h"
#include "xeq/paths.h"

namespace {

// The command echo has room for this many characters.
constexpr std::size_t kEchoRoom = 4095;

// Appends one argument to the echo. An argument that does not fit whole ends
// the echo there: a cut argument could leave an unbalanced quote in the
// command file, and a later one appended past a gap would misstate the order.
void echo_argument(const std::string& argument, CommandLine& command, bool& echo_full) {
  if (echo_full) return;
  const std::string piece = " " + quote_if_spaced(argument);
  if (command.echo.size() + piece.size() > kEchoRoom) {
    echo_full = true;
    return;
  }
  command.echo += piece;
}

std::string unrecognized(const std::string& argument) {
  return "Error: unrecognized option: " + quote_if_spaced(argument);
}

std::string missing_value(const RunOption& option) {
  return std::string("Error: incorrect or missing argument for option <") + option.name + ">";
}

void report_unrecognized(const std::string& argument) { std::fprintf(stderr, "%s\n", unrecognized(argument).c_str()); }

// A new runid in position 3: the old runid's problem definition must exist,
// and is to be copied to the new runid unless the two name the same run.
// False after the error's message.
bool take_new_runid(const std::string& new_runid, CommandLine& command) {
  RunNames& names = command.names;
  names.runid = new_runid;
  const std::string old_file = names.old_runid + ".kspdf";
  if (!file_exists(old_file)) {
    std::fprintf(stderr, "Error: %s does not exist\n", quote_if_spaced(old_file).c_str());
    return false;
  }
  // A runid that holds a path separator is refused by the validation; its
  // copy would land outside the working directory, so none is made.
  command.copy_kspdf =
      !equal_ignoring_case(names.old_runid, new_runid) && last_path_separator(new_runid) == std::string::npos;
  return true;
}

// A flag is named whole, a value option by its leading characters.
bool names_option(const std::string& argument, const RunOption& option) {
  if (!option.takes_value) return equal_ignoring_case(argument, option.name);
  return starts_ignoring_case(argument, std::string_view(option.name, std::size_t(option.match_len)));
}

// The option that argv[index] names, in id order. False after an error's
// message (and the help, where the error asks for it).
bool take_option(int argc, const char* const* argv, int index, CommandLine& command, int& consumed) {
  const std::string argument = argv[index];
  for (RunOption& option : command.options) {
    if (!names_option(argument, option)) continue;
    if (!option.takes_value) {
      option.set = 1;
      consumed = 1;
      return true;
    }
    const std::optional<std::string> value = find_value(argc, argv, index, option.match_len, consumed);
    if (!value) {
      std::fprintf(stderr, "%s\n", missing_value(option).c_str());
      show_help();
      return false;
    }
    std::string expanded;
    bool cut = false;
    if (!expand_value(*value, expanded, cut)) {
      show_help();
      return false;
    }
    // The engine would otherwise get a changed value without a word.
    if (cut) std::fprintf(stderr, "Warning: the value of option <%s> was cut to 1023 characters\n", option.name);
    option.value = std::move(expanded);
    option.set = 1;
    return true;
  }
  report_unrecognized(argument);
  return false;
}

// A word that is not an option, by its place on the command line. False
// after an error's message.
bool take_positional(const std::string& argument, int position, CommandLine& command) {
  RunNames& names = command.names;
  if (equal_ignoring_case(argument, "getridof")) {
    command.options[OPT_GETRIDOF].set = 1;
    return true;
  }
  if (position == 2) {
    names.runid = argument;
    names.old_runid = argument;
    return true;
  }
  if (position == 3) {
    if (equal_ignoring_case(argument, "test")) {
      command.options[OPT_DEBUG].set = 1;
      return true;
    }
    return take_new_runid(argument, command);
  }
  report_unrecognized(argument);
  return false;
}

bool ends_in_dat(const std::string& value) {
  return value.size() >= 4 && equal_ignoring_case(std::string_view(value).substr(value.size() - 4), ".dat");
}

}  // namespace

std::optional<std::string> find_value(int argc, const char* const* argv, int index, int match_len,
                                      int& consumed) {
  const std::string argument = argv[index];
  const std::size_t after = std::size_t(match_len);
  if (after < argument.size() && argument[after] == '=') {
    if (after + 1 < argument.size()) {  // /name=value
      consumed = 1;
      return argument.substr(after + 1);
    }
    if (index + 1 >= argc) return std::nullopt;  // /name= value
    consumed = 2;
    return std::string(argv[index + 1]);
  }
  if (index + 1 >= argc) return std::nullopt;
  const std::string next = argv[index + 1];
  if (next == "=") {  // /name = value
    if (index + 2 >= argc) return std::nullopt;
    consumed = 3;
    return std::string(argv[index + 2]);
  }
  consumed = 2;
  if (!next.empty() && next[0] == '=') return next.substr(1);  // /name =value
  return next;                                                 // /name value
}

int matching_option(const RunOptions& options, const std::string& argument) {
  for (std::size_t id = 0; id < options.size(); ++id)
    if (names_option(argument, options[id])) return int(id);
  return -1;
}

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

void complete_data_file_names(RunOptions& options) {
  for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) {
    RunOption& option = options[id];
    if (!option.set) continue;
    if (!option.value) option.value.emplace();
    if (!ends_in_dat(*option.value)) *option.value += ".dat";
  }
}

bool is_option_name(const std::string& word) {
  // Every option's name begins with "/": other words need no table.
  return !word.empty() && word[0] == '/' && matching_option(make_run_options(), word) >= 0;
}

bool is_help_request(int argc, const char* const* argv) {
  if (argc <= 1) return true;
  const std::string first = argv[1];
  return first == "?" || first == "/?" || equal_ignoring_case(first, "/help");
}

bool parse_command_line(int argc, const char* const* argv, CommandLine& command) {
  bool option_seen = false;
  bool echo_full = false;
  int index = 2;
  while (index < argc) {
    const std::string argument = argv[index];
    echo_argument(argument, command, echo_full);
    int consumed = 1;
    if (option_seen || (!argument.empty() && argument[0] == '/')) {
      option_seen = true;
      if (!take_option(argc, argv, index, command, consumed)) return false;
    } else if (!take_positional(argument, index, command)) {
      return false;
    }
    index += consumed;
  }
  return true;
}

bool option_words_fault(const std::vector<std::string>& words, std::string& message, std::size_t& at) {
  std::vector<const char*> argv{"korva", "input"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  const RunOptions options = make_run_options();
  const int argc = int(argv.size());
  for (int index = 2; index < argc;) {
    at = std::size_t(index - 2);
    const int id = matching_option(options, argv[at + 2]);
    if (id < 0) {
      message = unrecognized(argv[at + 2]);
      return true;
    }
    const RunOption& option = options[std::size_t(id)];
    int consumed = 1;
    if (option.takes_value && !find_value(argc, argv.data(), index, option.match_len, consumed)) {
      message = missing_value(option);
      return true;
    }
    index += consumed;
  }
  return false;
}

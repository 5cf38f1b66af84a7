#include "sweep/commands/command_table.h"

#include <cctype>
#include <string>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

// In the order the usage lists them.
const Command* const kCommands[] = {&kRunCommand,  &kStatusCommand, &kShowCommand,   &kReportCommand,
                                    &kListCommand, &kGridCommand,   &kSampleCommand, &kTableCommand,
                                    &kSensitivityCommand, &kSubmitCommand, &kCancelCommand, &kTaskCommand};

// The columns of a command's name before its summary, and the width the
// synopsis is wrapped to: 79 columns after "Usage: ".
constexpr std::size_t kSummaryColumn = 8;
constexpr std::size_t kWidth = 72;

constexpr const char* kCaseFiles =
    "A case file holds korva lines, one case each (the words after korva, as\n"
    "typed in a command window), and cd lines (the folder of the lines after\n"
    "them, relative to the one before; the first lines run in the case file's\n"
    "folder). Blank lines and lines that begin with # are passed over.\n"
    "\"param NAME=VALUE...\" gives the parameters of the korva line after it.\n"
    "The case files that list, grid and status /casefile write have their cd\n"
    "lines lead from the folder of the file they go to (/out=FILE, or the file\n"
    "standard output is redirected into), else from the working folder.\n";

constexpr const char* kExitStatus =
    "Exit status: 0 when every case is done, 1 otherwise or after an error; an\n"
    "interrupted run ends as an interrupted korva does.\n";

// text with each line after the first indented by width.
std::string indented(const std::string& text, std::size_t width) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\n') out.append(width, ' ');
  }
  return out;
}

// A user's command of that word, in any letter case; the task of a
// submission by its exact word.
const Command* find_command(const std::string& word) {
  for (const Command* c : kCommands)
    if (c->summary ? equal_ignoring_case(word, c->name) : word == c->name) return c;
  return nullptr;
}

// "run, status, ... submit or cancel".
std::string command_names() {
  std::vector<std::string> names;
  for (const Command* c : kCommands)
    if (c->summary) names.push_back(c->name);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

// The words of a synopsis, a bracketed group ("[korva words]") as one.
std::vector<std::string> synopsis_words(const std::string& text) {
  std::vector<std::string> words;
  int depth = 0;
  for (const char c : text) {
    if (c == ' ' && depth == 0) {
      if (!words.empty() && !words.back().empty()) words.emplace_back();
      continue;
    }
    if (words.empty()) words.emplace_back();
    words.back() += c;
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
  }
  if (!words.empty() && words.back().empty()) words.pop_back();
  return words;
}

// Whether a word asks for help: "/?" or "/help" on both builds, "--help"
// on posix.
bool asks_for_help(const std::string& word) {
  return word == "/?" || equal_ignoring_case(word, "/help") || (platform::kNativeSeparator == '/' && word == "--help");
}

// Whether the first word asks for the list of commands: as a command's
// words do, or "?", and on posix "-h".
bool asks_for_list(const std::string& word) {
  return asks_for_help(word) || word == "?" || (platform::kNativeSeparator == '/' && word == "-h");
}

// Whether the words after a command's ask for its help: one of them does,
// before a "--" that passes the rest on.
bool asks_for_command_help(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--") return false;
    if (asks_for_help(word)) return true;
  }
  return false;
}

}  // namespace

std::string command_synopsis(const Command& command) {
  std::string text = command.synopsis;
  const std::string options = options_synopsis(*command.options);
  if (const std::size_t at = text.find("{options}"); at != std::string::npos) text.replace(at, 9, options);
  else if (!options.empty()) text += " " + options;
  const std::string lead = std::string("ksweep ") + command.name + " ";
  std::string line = lead, out;
  for (const std::string& word : synopsis_words(text)) {
    if (line.size() > lead.size() && line.size() + word.size() > kWidth) {
      out += line.substr(0, line.size() - 1) + "\n";
      line = std::string(lead.size(), ' ');
    }
    line += word + " ";
  }
  return out + line.substr(0, line.size() - 1);
}

std::string usage_error(const Command& command) {
  std::string usage = "Error: usage: ";
  for (const char c : command_synopsis(command))
    if (c != '\n' && !(c == ' ' && usage.back() == ' ')) usage += c;
  return usage;
}

void print_commands(std::FILE* out) {
  std::string text =
      "Usage: ksweep COMMAND ...\n"
      "       ksweep help COMMAND, or ksweep COMMAND /?: its usage, options and an example\n\n";
  for (const Command* c : kCommands) {
    if (!c->summary) continue;
    // A name as long as the column stands on a line of its own.
    std::string name = c->name;
    name = name.size() < kSummaryColumn ? name + std::string(kSummaryColumn - name.size(), ' ')
                                        : name + "\n" + std::string(kSummaryColumn, ' ');
    text += name + indented(c->summary, kSummaryColumn) + "\n";
  }
  text += std::string("\n") + kCaseFiles + "\n" + kExitStatus;
  std::fputs(text.c_str(), out);
}

void print_command_help(std::FILE* out, const Command& command) {
  std::string text = "Usage: " + indented(command_synopsis(command), 7) + "\n\n";
  std::string summary = command.summary;
  summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
  text += summary + ".\n";
  if (const std::string options = options_usage(*command.options); !options.empty()) text += "\n" + options;
  if (command.example) text += std::string("\nExample:\n  ksweep ") + command.example + "\n";
  std::fputs(text.c_str(), out);
}

int sweep_main(int argc, const char* const* argv) {
  const bool help = argc >= 2 && equal_ignoring_case(argv[1], "help");
  if (argc < 2 || asks_for_list(argv[1]) || (help && argc == 2)) {
    print_commands(stdout);
    return kExitAllDone;
  }
  const std::string word = argv[help ? 2 : 1];
  const Command* command = find_command(word);
  if (!command || (help && !command->summary)) {
    std::fprintf(stderr, "Error: unknown command %s (%s)\n", word.c_str(), command_names().c_str());
    return kExitNotAllDone;
  }
  const std::vector<std::string> words(argv + 2, argv + argc);
  if (help || (command->summary && asks_for_command_help(words))) {
    print_command_help(stdout, *command);
    return kExitAllDone;
  }
  const CommandEnd end = command->run(words);
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  if (end.interrupt) platform::end_by_interrupt(end.interrupt);
  return end.status;
}

}  // namespace sweep

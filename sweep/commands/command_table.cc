#include "sweep/commands/command_table.h"

#include <string>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

// In the order the usage lists them.
const Command* const kCommands[] = {&kRunCommand,  &kStatusCommand, &kShowCommand,   &kReportCommand,
                                    &kListCommand, &kGridCommand,   &kSampleCommand, &kTableCommand,
                                    &kSensitivityCommand, &kSubmitCommand, &kCancelCommand, &kTaskCommand};

// The columns of a command's name before its summary.
constexpr std::size_t kSummaryColumn = 8;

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

}  // namespace

void print_usage(std::FILE* out) {
  std::string text;
  for (const Command* c : kCommands) {
    if (!c->summary) continue;
    const std::string lead = std::string(text.empty() ? "Usage: " : "       ") + "ksweep " + c->name + " ";
    text += lead + indented(c->synopsis, lead.size()) + "\n";
  }
  text += std::string("\n") + kCaseFiles + "\n";
  for (const Command* c : kCommands) {
    if (!c->summary) continue;
    // A name as long as the column stands on a line of its own.
    std::string name = c->name;
    name = name.size() < kSummaryColumn ? name + std::string(kSummaryColumn - name.size(), ' ')
                                        : name + "\n" + std::string(kSummaryColumn, ' ');
    text += name + indented(c->summary, kSummaryColumn) + "\n" + options_usage(*c->options);
  }
  text += std::string("\n") + kExitStatus;
  std::fputs(text.c_str(), out);
}

int sweep_main(int argc, const char* const* argv) {
  if (argc < 2) {
    print_usage(stdout);
    return kExitNotAllDone;
  }
  const std::string word = argv[1];
  if (word == "/?" || word == "?" || equal_ignoring_case(word, "/help")) {
    print_usage(stdout);
    return kExitAllDone;
  }
  const Command* command = find_command(word);
  if (!command) {
    std::fprintf(stderr, "Error: unknown command %s (%s)\n", word.c_str(), command_names().c_str());
    return kExitNotAllDone;
  }
  const CommandEnd end = command->run(std::vector<std::string>(argv + 2, argv + argc));
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  if (end.interrupt) platform::end_by_interrupt(end.interrupt);
  return end.status;
}

}  // namespace sweep

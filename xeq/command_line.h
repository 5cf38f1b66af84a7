// The first stage of run_driver: the help request, the input's names, the
// positional words and the options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xeq/run_options.h"

struct CommandLine {
  RunOptions options = make_run_options();
  RunNames names;
  // The arguments after the input, each after a blank, quoted when spaced; at
  // most 4095 characters, ending before the first argument that does not fit.
  std::string echo;
  // The old runid's problem definition is to be copied to the new runid's.
  // The copy is made by run preparation once no refusal can follow, under
  // the run lock: a refused request changes no problem definition.
  bool copy_kspdf = false;
};

// True for no argument, "?", "/?" or "/help" as argument 1.
bool is_help_request(int argc, const char* const* argv);

// True when word names one of korva's options, as the command line takes
// them after the input.
bool is_option_name(const std::string& word);

// Splits the input path into input_stem and input_ext.
void split_input(const std::string& input, RunNames& names);

// Derives the runid from the input stem when none was given.
void derive_runid(RunNames& names);

// Gives each data-file value (/ucost to /pp2c) that does not end in ".dat"
// that ending, as every later step reads it.
void complete_data_file_names(RunOptions& options);

// The id of the first entry of the table that argument names (a flag in
// full, a value option by its first match_len characters), or -1.
int matching_option(const RunOptions& options, const std::string& argument);

// The value of a value option whose name matched argv[index]: the text after
// "=", or one of the next two arguments. Sets consumed to the number of
// arguments used; none when the value lies beyond the last argument.
std::optional<std::string> find_value(int argc, const char* const* argv, int index, int match_len, int& consumed);

// What korva refuses in the words after its input when the first of them
// is an option, as parse_command_line takes them: true with korva's message
// ("Error: unrecognized option: /x") and the index of the word it is about.
// Values are not expanded: they are expanded where the run starts.
bool option_words_fault(const std::vector<std::string>& words, std::string& message, std::size_t& at);

// Parses arguments 2 onward (after split_input of argument 1). False after an
// error, its message written and the help shown where that error asks for it.
bool parse_command_line(int argc, const char* const* argv, CommandLine& command);

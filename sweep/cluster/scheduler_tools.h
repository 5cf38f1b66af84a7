// Running a scheduler's command-line tools and reading what they say.
#pragma once

#include <string>
#include <vector>

namespace sweep {

// Runs one of the scheduler's tools. False when it could not be started or
// ended with another status than 0; err is then the tool's own message
// (or why it could not be started).
bool run_scheduler_tool(const std::string& tool, const std::vector<std::string>& args, std::string& out,
                        std::string* err);

// Runs the tool with these job ids as its words (a cancel); false with its
// message.
bool run_scheduler_tool_on_jobs(const std::string& tool, const std::vector<long long>& jobs, std::string* err);

// A tool's answer without the line breaks at its end, for a message.
std::string trimmed_message(const std::string& text);

}  // namespace sweep

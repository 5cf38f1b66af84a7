/*
 * Runs a scheduler's client program to its end and turns its exit status and error output into
 * true or false with a message. The form for job ids makes them into words, goes through the
 * general one and drops what the tool printed.
 */
#include "sweep/cluster/scheduler_tools.h"

#include "platform/child.h"
#include "platform/platform.h"

namespace sweep {

std::string trimmed_message(const std::string& text) {
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

bool run_scheduler_tool(const std::string& tool, const std::vector<std::string>& args, std::string& out,
                        std::string* err) {
  platform::Captured result;
  if (!platform::run_capture(tool, args, result)) {
    // The tools run on the main thread only.
    *err = "Error: cannot run " + tool + ": " + platform::error_text(platform::last_error());
    return false;
  }
  out = result.out;
  if (result.status == 0) return true;
  *err = trimmed_message(result.err);
  // Line breaks are trimmed first, so a tool that fails with only those still gets a message, such
  // as "Error: scancel ended with status 1".
  if (err->empty()) *err = "Error: " + tool + " ended with status " + std::to_string(result.status);
  return false;
}

bool run_scheduler_tool_on_jobs(const std::string& tool, const std::vector<long long>& jobs, std::string* err) {
  std::vector<std::string> ids;
  for (const long long id : jobs) ids.push_back(std::to_string(id));
  std::string out;
  return run_scheduler_tool(tool, ids, out, err);
}

}  // namespace sweep

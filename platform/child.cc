// The uses of the child seam that are the same on every platform: korva's
// spawn and wait, and the capture of a tool's output.
#include <cerrno>
#include <csignal>

#include "platform/child.h"

namespace platform {

namespace {

// Told the id of each child spawn_wait starts.
struct ChildStartedHook {
  void (*hook)(long long pid, void* context) = nullptr;
  void* context = nullptr;
};

ChildStartedHook StartedHook;

// Waits for the one child; an interrupt that did not reach it as well is
// passed on.
ChildEnd wait_for(Child& child) {
  std::vector<Child> children{child};
  for (;;) {
    const Waited waited = wait_any(children, -1);
    if (waited.result == WaitResult::ended) {
      release_child(children[0], false);
      return waited.end;
    }
    if (waited.result == WaitResult::interrupted && !waited.whole_group)
      interrupt_child(children[0], waited.signal == SIGTERM);
  }
}

}  // namespace

void set_child_started_hook(void (*hook)(long long pid, void* context), void* context) {
  StartedHook = {hook, context};
}

ChildEnd spawn_wait(const std::string& program, const std::vector<std::string>& argv) {
  // What arrived before the child starts is noted, not passed on.
  noted_interrupt();
  ChildSpec spec;
  spec.program = program;
  spec.argv = argv;
  spec.spawn_rules = true;
  Child child;
  ChildEnd end;
  if (!start_child(spec, child, &end.error)) {
    errno = end.error;
    return end;
  }
  if (StartedHook.hook) StartedHook.hook(child.id, StartedHook.context);
  return wait_for(child);
}

bool run_capture(const std::string& program, const std::vector<std::string>& args, Captured& result) {
  result = Captured{};
  if (!kCaptureAvailable) {
    errno = ENOSYS;
    return false;
  }
  ChildSpec spec;
  spec.program = program.find('/') == std::string::npos ? search_path(program) : program;
  spec.argv.push_back(program);
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.in.kind = StreamKind::empty;
  spec.out.kind = StreamKind::pipe;
  spec.err.kind = StreamKind::pipe;
  Child child;
  int error = 0;
  if (!start_child(spec, child, &error)) {
    errno = error;
    return false;
  }
  result.truncated = read_output(child, result.out, result.err);
  result.status = shown_status(wait_for(child));
  return true;
}

}  // namespace platform

/*
 * Runs each case as a child process and reports how it ended under an id handed out at its start.
 * The caller starts cases and waits; an ended child stays in the lists until release drops it.
 * Interrupts come by the same path: the constructor takes them over, and a wait then returns with
 * the signal, which is kept for the caller to ask for.
 */
#include "sweep/korva_runner.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/child.h"

namespace sweep {

namespace {

class KorvaRunner : public CaseRunner {
 public:
  explicit KorvaRunner(const std::string& korva) : korva_(korva) { platform::take_interrupts(true); }

  bool start(const Case&, const AttemptStart& how, std::size_t& id, std::string* why) override {
    platform::ChildSpec spec;
    spec.program = korva_;
    spec.argv.reserve(how.words.size() + 1);
    spec.argv.push_back(korva_);
    spec.argv.insert(spec.argv.end(), how.words.begin(), how.words.end());
    spec.directory = how.folder;
    spec.in.kind = platform::StreamKind::empty;
    spec.out = {platform::StreamKind::file, how.out};
    spec.err = {platform::StreamKind::file, how.err};
    spec.own_group = true;
    platform::Child child;
    int error = 0;
    // On failure the id counter and both lists stay as they were, so there is nothing to release.
    if (!platform::start_child(spec, child, &error)) {
      *why = "cannot start " + korva_ + ": " + platform::error_text(error);
      return false;
    }
    id = next_id_++;
    children_.push_back(child);
    ids_.push_back(id);
    return true;
  }

  Waited wait(double seconds, std::size_t& id, CaseEnd& end) override {
    // Cutting to whole milliseconds and adding one keeps the timeout from falling short: 0.0015
    // seconds gives 1 + 1 = 2.
    const platform::Waited waited = platform::wait_any(children_, int(seconds * 1000) + 1);
    if (waited.result == platform::WaitResult::interrupted) {
      interrupt_ = waited.signal;
      return Waited::interrupt;
    }
    if (waited.result == platform::WaitResult::timed_out) return Waited::time_up;
    id = ids_[waited.index];
    end = CaseEnd{};
    end.started = true;
    end.end = waited.end;
    end.shown_status = platform::shown_status(waited.end);
    return Waited::ended;
  }

  int interrupt_received() override { return interrupt_; }

  bool interrupt_waiting() override {
    // With no children and no time to wait, this only polls for an interrupt.
    std::vector<platform::Child> none;
    const platform::Waited waited = platform::wait_any(none, 0);
    if (waited.result != platform::WaitResult::interrupted) return false;
    interrupt_ = waited.signal;
    return true;
  }

  bool interrupt(std::size_t id, bool terminate) override {
    return platform::interrupt_child(children_[at(id)], terminate);
  }

  void kill(std::size_t id) override { platform::kill_child(children_[at(id)]); }

  void release(std::size_t id, bool kill_leftovers) override {
    const std::size_t i = at(id);
    platform::release_child(children_[i], kill_leftovers);
    children_.erase(children_.begin() + std::ptrdiff_t(i));
    ids_.erase(ids_.begin() + std::ptrdiff_t(i));
  }

  double now() override { return platform::monotonic_seconds(); }
  double time_now() override { return platform::clock_seconds(); }

 private:
  // Positions shift on release while ids do not: with ids 4, 5 and 7, releasing 5 moves 7 from
  // position 2 to 1. An id not in the list gives the list's size, past the last child, so callers
  // must pass one not yet released.
  std::size_t at(std::size_t id) const {
    return std::size_t(std::find(ids_.begin(), ids_.end(), id) - ids_.begin());
  }

  std::string korva_;
  // Entry i here and entry i of ids_ are the same case, so both lists must grow and shrink
  // together.
  std::vector<platform::Child> children_;  // running, in the order started
  std::vector<std::size_t> ids_;           // theirs
  std::size_t next_id_ = 0;
  int interrupt_ = 0;  // the last one a wait reported
};

}  // namespace

std::unique_ptr<CaseRunner> korva_runner(const std::string& korva) { return std::make_unique<KorvaRunner>(korva); }

}  // namespace sweep

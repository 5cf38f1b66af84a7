#include "sweep/korva_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/pool.h"
#include "xeq/child_args.h"

namespace sweep {

namespace {

class KorvaRunner : public CaseRunner {
 public:
  explicit KorvaRunner(const std::string& korva) : korva_(korva) { platform::take_interrupts_in_wait(); }

  bool start(const Case& c, const std::string& folder, const std::string& out, const std::string& err,
             std::size_t& id, std::string* why) override {
    // The pool joins the vector into one command line, as Windows needs
    // it: each word quoted so that korva receives it unchanged.
    std::vector<std::string> argv{quote_program(korva_)};
    for (const std::string& word : c.words) argv.push_back(quote_argument(word));
    platform::Child child;
    if (!platform::start_child(korva_, argv, folder, out, err, child)) {
      *why = std::strerror(errno);
      return false;
    }
    id = next_id_++;
    children_.push_back(child);
    ids_.push_back(id);
    return true;
  }

  Waited wait(double seconds, std::size_t& id, CaseEnd& end) override {
    platform::ChildEnd child_end;
    const int hit = platform::wait_any(children_, int(seconds * 1000) + 1, child_end);
    if (hit == platform::kWaitInterrupt) return Waited::interrupt;
    if (hit < 0) return Waited::time_up;
    id = ids_[std::size_t(hit)];
    end = CaseEnd{};
    end.started = true;
    end.end = child_end;
    end.shown_status = platform::shown_status(child_end);
    return Waited::ended;
  }

  int interrupt_received() override { return platform::interrupt_received(); }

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
  long long time_now() override { return platform::time_now(); }

 private:
  std::size_t at(std::size_t id) const {
    return std::size_t(std::find(ids_.begin(), ids_.end(), id) - ids_.begin());
  }

  std::string korva_;
  std::vector<platform::Child> children_;  // running, in the order started
  std::vector<std::size_t> ids_;           // theirs
  std::size_t next_id_ = 0;
};

}  // namespace

std::unique_ptr<CaseRunner> korva_runner(const std::string& korva) { return std::make_unique<KorvaRunner>(korva); }

}  // namespace sweep

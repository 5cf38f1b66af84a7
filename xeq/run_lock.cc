#include "xeq/run_lock.h"

#include <cstdio>
#include <vector>

#include "common/exit_status.h"
#include "common/text_compare.h"
#include "install/version.h"
#include "platform/platform.h"
#include "timer/clock_text.h"
#include "xeq/paths.h"

namespace {

// A lock that cannot be read back and is younger than this is taken to be
// one another korva is writing at this moment.
constexpr long long kUnreadableGraceSeconds = 60;
// Rounds of create / judge / remove before a contended lock is given up.
constexpr int kAttempts = 4;
// A lock file is one short line; anything much longer is not one of ours.
constexpr std::size_t kMaxLockBytes = 4096;
// Start times read back from the system may differ by this much from the
// clock the lock was written by.
constexpr std::int64_t kStartSlackSeconds = 2;

void release_at_fatal_exit(void* lock) { release_run_lock(*static_cast<RunLock*>(lock)); }

std::string field_text(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return clean;
}

bool parse_decimal(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  long long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  value = result;
  return true;
}

bool same_host(const std::string& a, const std::string& b) { return equal_ignoring_case(a, b); }

// True when the process that a lock names lives: one of that id exists, is
// not this process (which does not hold the lock yet) and did not start
// after not_after, as a process that took over the id of a gone one would.
bool named_process_lives(long long pid, std::int64_t not_after) {
  if (pid <= 0 || pid == platform::process_id() || !platform::process_alive(pid)) return false;
  std::int64_t started = 0;
  return !platform::process_start_time(pid, started) || started <= not_after + kStartSlackSeconds;
}

// The file's bytes; false when it cannot be opened or is too long to be a lock.
// C stdio rather than iostreams: korva starts once per case, and the stream
// library's locale machinery would be most of the program.
bool read_lock_file(const std::string& path, std::string& text) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  std::vector<char> bytes(kMaxLockBytes + 1);
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
  const bool bad = std::ferror(in) != 0;
  std::fclose(in);
  if (bad || n > kMaxLockBytes) return false;
  text.assign(bytes.data(), n);
  return true;
}

std::string clock_text(std::int64_t time_value) {
  std::string text;
  const int n = format_clock_time(time_value, text);
  if (n > 0 && static_cast<std::size_t>(n - 1) < text.size()) text.resize(static_cast<std::size_t>(n - 1));
  return text;
}

LockRecord this_run() {
  LockRecord record;
  record.pid = platform::process_id();
  record.host = platform::host_name();
  if (!platform::user_name(record.user)) record.user.clear();
  record.start = platform::time_now();
  const char* version = nullptr;
  ZEVER_GET_VSTRINGS(7, &version);
  record.version = version ? version : "";
  return record;
}

}  // namespace

std::string format_lock_line(const LockRecord& record) {
  std::string line = std::to_string(record.pid) + '\t' + field_text(record.host) + '\t' + field_text(record.user) +
                     '\t' + std::to_string(record.start) + '\t' + field_text(record.version);
  if (record.engine_pid > 0)
    line += '\t' + std::to_string(record.engine_pid) + '\t' + std::to_string(record.engine_start);
  return line + '\n';
}

bool parse_lock_line(const std::string& text, LockRecord& record) {
  if (text.empty() || text.back() != '\n') return false;
  std::string line = text.substr(0, text.size() - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) return false;
  std::vector<std::string> fields;
  std::string::size_type from = 0;
  for (;;) {
    const std::string::size_type tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  // Five fields, as every lock had before it named the engine, or seven.
  if (fields.size() != 5 && fields.size() != 7) return false;
  LockRecord parsed;
  long long start = 0;
  if (!parse_decimal(fields[0], parsed.pid) || parsed.pid <= 0) return false;
  if (fields[1].empty()) return false;
  if (!parse_decimal(fields[3], start)) return false;
  if (fields.size() == 7) {
    long long engine_start = 0;
    if (!parse_decimal(fields[5], parsed.engine_pid) || parsed.engine_pid <= 0) return false;
    if (!parse_decimal(fields[6], engine_start)) return false;
    parsed.engine_start = engine_start;
  }
  parsed.host = fields[1];
  parsed.user = fields[2];
  parsed.start = start;
  parsed.version = fields[4];
  record = parsed;
  return true;
}

LockTaken take_lock_file(const std::string& path, RunLock& lock, LockHolder& holder) {
  const LockRecord self = this_run();
  const std::string line = format_lock_line(self);
  std::string pid_shown = "(unknown)", host_shown = "(unknown)";
  std::int64_t since = self.start;

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const platform::CreateResult created = platform::create_exclusive(path, line);
    if (created == platform::CreateResult::created) {
      lock.path = path;
      lock.record = self;
      set_fatal_cleanup(release_at_fatal_exit, &lock);
      return LockTaken::taken;
    }
    // A directory, a missing directory, a read-only one: no lock, and the
    // validation that follows judges the runid on its own.
    if (created == platform::CreateResult::failed) return LockTaken::none;
    if (platform::is_directory(path)) return LockTaken::none;

    std::string text;
    LockRecord named;
    bool stale = false;
    if (read_lock_file(path, text) && parse_lock_line(text, named)) {
      host_shown = named.host;
      since = named.start;
      // Stale only when neither korva nor the engine it started lives on: an
      // engine that outlived its korva still works on the run's files. The
      // message names the one that lives.
      const bool same = same_host(named.host, self.host);
      const bool korva_lives = !same || named_process_lives(named.pid, named.start);
      const bool engine_lives = same && named_process_lives(named.engine_pid, named.engine_start);
      pid_shown = std::to_string(!korva_lives && engine_lives ? named.engine_pid : named.pid);
      stale = !korva_lives && !engine_lives;
    } else {
      long long age = 0;
      if (!platform::file_age_seconds(path, age)) continue;  // gone meanwhile: try again
      pid_shown = "(unknown)";
      host_shown = "(unknown)";
      since = self.start - age;
      stale = age >= kUnreadableGraceSeconds;
    }
    if (!stale) break;

    // Remove only the lock that was judged: another korva may have replaced
    // it with a fresh one since it was read.
    std::string again;
    if (!read_lock_file(path, again)) {
      if (!platform::file_status_ok(path)) continue;
    } else if (again != text) {
      continue;
    }
    std::fprintf(stderr, "Removing stale lock %s\n", quote_if_spaced(path).c_str());
    if (std::remove(path.c_str()) != 0 && platform::file_status_ok(path)) return LockTaken::none;
  }
  holder = LockHolder{pid_shown, host_shown, clock_text(since)};
  return LockTaken::held;
}

bool take_run_lock(const std::string& runid, RunLock& lock) {
  LockHolder holder;
  if (take_lock_file(runid + ".lck", lock, holder) != LockTaken::held) return true;
  std::fprintf(stderr, "Error: runid %s is in use by process %s on %s since %s\n", quote_if_spaced(runid).c_str(),
               holder.pid.c_str(), holder.host.c_str(), holder.since.c_str());
  return false;
}

void release_run_lock(RunLock& lock) {
  if (lock.path.empty()) return;
  set_fatal_cleanup(nullptr, nullptr);
  std::remove(lock.path.c_str());
  lock.path.clear();
}

void note_engine_started(RunLock& lock, long long pid) {
  if (lock.path.empty() || pid <= 0) return;
  lock.record.engine_pid = pid;
  // The engine has started by the time its id is known, so now is no
  // earlier than its start, which is what the judge of a stale lock
  // compares with; asking the system (/proc on posix) costs more than the
  // rest of the lock.
  lock.record.engine_start = platform::time_now();
  // The line only grows: a reader that meets it half written sees the old
  // line or one without its end, which is a young unreadable lock, in use.
  platform::overwrite_existing(lock.path, format_lock_line(lock.record));
}

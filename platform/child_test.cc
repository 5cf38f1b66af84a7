// The child seam as the pool uses it: many children at once, an interrupt
// to one, an interrupt to this process while children run, and a child
// that writes much to pipes. The children are the stand-in engine.
#include "platform/child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

// A scratch folder with the stand-in engine, which runs a runid's input
// of "standin: " lines.
struct Engines {
  std::string dir = harness::make_scratch_dir();
  std::string engine = join(dir, "ksmain.exe");
  Engines() { harness::copy_program(harness::standin_exe(), engine); }

  platform::ChildSpec spec(const std::string& runid, const std::string& lines) {
    harness::write_file(join(dir, runid + ".def"), "input: " + runid + ".inp\n");
    harness::write_file(join(dir, runid + ".inp"), lines);
    platform::ChildSpec spec;
    spec.program = engine;
    spec.argv = {engine, runid};
    spec.directory = dir;
    spec.in.kind = platform::StreamKind::empty;
    spec.out = {platform::StreamKind::file, join(dir, runid + ".out")};
    spec.err = {platform::StreamKind::file, join(dir, runid + ".err")};
    spec.own_group = true;
    return spec;
  }
  platform::Child start(const std::string& runid, const std::string& lines) {
    platform::Child child;
    int error = 0;
    EXPECT_TRUE(platform::start_child(spec(runid, lines), child, &error)) << runid << " " << error;
    return child;
  }
};

// Waits for every child, each end put at its own place; false when one did
// not end within a minute or a wait was interrupted.
bool wait_all(std::vector<platform::Child> children, std::vector<platform::ChildEnd>& ends) {
  std::vector<std::size_t> place(children.size());
  for (std::size_t i = 0; i < place.size(); ++i) place[i] = i;
  ends.assign(children.size(), platform::ChildEnd{});
  while (!children.empty()) {
    const platform::Waited waited = platform::wait_any(children, 60000);
    if (waited.result != platform::WaitResult::ended) return false;
    ends[place[waited.index]] = waited.end;
    platform::release_child(children[waited.index], false);
    children.erase(children.begin() + std::ptrdiff_t(waited.index));
    place.erase(place.begin() + std::ptrdiff_t(waited.index));
  }
  return true;
}

TEST(Pool, ManyChildrenAtOnceEachEndSeenOnce) {
  // More than one wait's worth of handles on Windows (64).
  Engines engines;
  std::vector<platform::Child> children;
  for (int i = 0; i < 70; ++i)
    children.push_back(
        engines.start("r" + std::to_string(i), "standin: sleep " + std::to_string(i % 7 * 20) +
                                                   "\nstandin: print out " + std::to_string(i) +
                                                   "\\n\nstandin: exit " + std::to_string(i) + "\n"));
  std::vector<platform::ChildEnd> ends;
  ASSERT_TRUE(wait_all(children, ends));
  for (int i = 0; i < 70; ++i) {
    EXPECT_TRUE(ends[std::size_t(i)].started) << i;
    EXPECT_EQ(platform::shown_status(ends[std::size_t(i)]), i) << i;
    EXPECT_EQ(harness::read_file(join(engines.dir, "r" + std::to_string(i) + ".out")),
              harness::text_mode("out " + std::to_string(i) + "\n"));
  }
}

TEST(Pool, FailureToStartStartsNothing) {
  Engines engines;
  platform::ChildSpec spec = engines.spec("r1", "");
  spec.program = join(engines.dir, "nothere.exe");
  platform::Child child;
  int error = 0;
  EXPECT_FALSE(platform::start_child(spec, child, &error));
  EXPECT_EQ(error, ENOENT);
  spec = engines.spec("r1", "");
  spec.out.path = join(join(engines.dir, "no folder"), "r1.out");
  EXPECT_FALSE(platform::start_child(spec, child, &error));
  EXPECT_NE(error, 0);
}

#ifndef _WIN32
// Wine delivers no console control event to a test run that has no console
// of its own (GenerateConsoleCtrlEvent fails): the interrupts are tested
// on posix.
TEST(Pool, InterruptToAChildEndsIt) {
  Engines engines;
  std::vector<platform::Child> children{engines.start("slow", "standin: sleep 60000\n"),
                                        engines.start("quick", "standin: exit 3\n")};
  ASSERT_TRUE(platform::interrupt_child(children[0], false));
  std::vector<platform::ChildEnd> ends;
  ASSERT_TRUE(wait_all(children, ends));
  EXPECT_EQ(platform::interrupt_of(ends[0]), SIGINT) << ends[0].exit_status << " " << ends[0].signal;
  EXPECT_EQ(platform::shown_status(ends[1]), 3);
}

TEST(Pool, InterruptToThisProcessEndsTheWaitWhileChildrenRun) {
  // In a process of its own: the interrupts stay taken.
  EXPECT_EXIT(
      {
              platform::take_interrupts(true);
        Engines engines;
        std::vector<platform::Child> children;
        for (int i = 0; i < 3; ++i) children.push_back(engines.start("s" + std::to_string(i), "standin: sleep 60000\n"));
        kill(getpid(), SIGTERM);
        const platform::Waited waited = platform::wait_any(children, 60000);
        int ended = 0;
        for (platform::Child& child : children) ended += !platform::process_alive(child.id);
        std::fprintf(stderr, "result %d signal %d noted %d ended %d\n", int(waited.result), waited.signal,
                     platform::noted_interrupt(), ended);
        for (platform::Child& child : children) platform::kill_child(child);
        std::vector<platform::ChildEnd> ends;
        std::exit(wait_all(children, ends) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "result 2 signal 15 noted 15 ended 0\n");
}

#endif

TEST(Pool, ChildWritingMuchToBothPipes) {
  // Far more than a pipe holds, on both streams at once: neither blocks
  // the other.
  Engines engines;
  platform::ChildSpec spec = engines.spec("big", "standin: print " + std::string(300000, 'o') +
                                                     "\nstandin: eprint " + std::string(300000, 'e') +
                                                     "\nstandin: print " + std::string(300000, 'p') + "\n");
  spec.out.kind = platform::StreamKind::pipe;
  spec.err.kind = platform::StreamKind::pipe;
  platform::Child child;
  int error = 0;
  ASSERT_TRUE(platform::start_child(spec, child, &error));
  std::string out, err;
  EXPECT_FALSE(platform::read_output(child, out, err));
  std::vector<platform::ChildEnd> ends;
  ASSERT_TRUE(wait_all({child}, ends));
  EXPECT_EQ(platform::shown_status(ends[0]), 0);
  EXPECT_EQ(out, std::string(300000, 'o') + std::string(300000, 'p'));
  EXPECT_EQ(err, std::string(300000, 'e'));
}

}  // namespace

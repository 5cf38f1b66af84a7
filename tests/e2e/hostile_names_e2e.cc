// Runids and option values that a command interpreter would read as
// commands, and runids that name another directory: no command runs and
// nothing outside the working directory is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::read_file;
using harness::text_mode;

class HostileNames : public SiteTest {};

// Elements as the stand-in's record reads back: it ends each with "\n", so
// an element holding a line end reads as several.
std::vector<std::string> as_recorded(const std::vector<std::string>& elements) {
  std::vector<std::string> lines;
  for (const std::string& e : elements) {
    std::size_t start = 0;
    for (std::size_t end; (end = e.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(e.substr(start, end - start));
    lines.push_back(e.substr(start));
  }
  return lines;
}

std::vector<std::string> after_program(const std::vector<std::string>& args) {
  return args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end());
}

bool starts_with(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// What a shell or cmd.exe would make of these: a file "canary" made, or a
// command substituted.
const char* const kHostile[] = {
    "a\"b",        "a'b",        "a&b",    "a|b",          "a;b",
    "a$(touch canary)b", "a`touch canary`b", "%PATH%", "a\nb",         "x\" & echo x > canary & \"y",
    "a>canary",    "a^b",        "a b",    "a\"\"b c",
};

// Each runid names its run's files and nothing else. A name the file system
// cannot hold (Windows: a double quote, a bar...) is a bad runid.
TEST_F(HostileNames, RunidsRunNoCommand) {
  harness::write_input(in_run("case.inp"),
                         {"rp1 part one\\n", "rp2 part two\\n", harness::kFinished});
  const std::vector<std::string> parent = harness::list_dir(site.root);
  for (const std::string runid : kHostile) {
    const harness::ProcessResult r = korva({"case", runid, "getridof"});
    if (r.status == 1) {
#ifdef _WIN32
      const std::string refusal =
          text_mode("Error: bad runid " + (runid.find(' ') != std::string::npos ? "\"" + runid + "\"" : runid) + "\n");
      EXPECT_EQ(r.err.substr(0, refusal.size()), refusal) << runid;
      continue;
#else
      ADD_FAILURE() << "refused on posix: " << runid << "\n" << r.err;
      continue;
#endif
    }
    ASSERT_EQ(r.status, 0) << runid << "\n" << r.err;
    EXPECT_EQ(read_file(in_run(runid + ".sta")), text_mode("F - korinp=case\n")) << runid;
    // Joined without a command interpreter: the parts byte for byte.
    EXPECT_EQ(read_file(in_run(runid + ".rep")), "part one\npart two\n") << runid;
    EXPECT_EQ(after_program(harness::read_args(in_run("engine.args"))), as_recorded({runid})) << runid;
    EXPECT_EQ(after_program(harness::read_args(in_run("agent.args"))), as_recorded({runid, "/nowait", "OUT"}))
        << runid;
    for (const std::string& name : harness::list_dir(site.run)) {
      const bool ours = name == "case.inp" || name == "engine.args" || name == "agent.args" ||
                        starts_with(name, runid + ".");
      EXPECT_TRUE(ours) << "runid " << runid << " left " << name;
    }
    for (const std::string& name : harness::list_dir(site.run))
      if (name != "case.inp") harness::remove_tree(in_run(name));
  }
  EXPECT_FALSE(harness::exists(in_run("canary")));
  EXPECT_EQ(harness::list_dir(site.root), parent);
}

// Option values reach the engine and the messages as they were typed.
TEST_F(HostileNames, OptionValuesRunNoCommand) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  std::vector<std::string> values(std::begin(kHostile), std::end(kHostile));
  for (const char* more : {"c:\\dir\\", "a\\\"b", "\\\\server\\share \\"}) values.push_back(more);
  for (const std::string& value : values) {
    // A dollar sign is typed doubled, as the value expansion asks.
    std::string typed;
    for (const char c : value) typed += c == '$' ? std::string("$$") : std::string(1, c);
    harness::remove_tree(in_run("engine.args"));
    harness::ProcessResult r = korva({"case", "run1", "/multicase", "/uniqueappid", typed, "/qsub=" + typed});
    ASSERT_EQ(r.status, 0) << value << "\n" << r.err;
    EXPECT_EQ(after_program(harness::read_args(in_run("engine.args"))),
              as_recorded({"run1", "/uniqueappid", value}))
        << value;

    r = korva({"case", "run2", "/script=" + typed});
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_EQ(r.err, text_mode("\nSorry, the IKS Script file, " + value + " does not exist.\n")) << value;
  }
  EXPECT_FALSE(harness::exists(in_run("canary")));
}

// On Windows a device's name opens the device (AUX and COM1 wait for ever):
// such runids are refused before any file of theirs is opened. On posix they
// are ordinary names.
TEST_F(HostileNames, DeviceNamesAsRunids) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  const std::string special = "       because it contains special characters: [\\/:.]\n";
  for (const std::string runid : {"aux", "Aux.txt", "COM1", "NUL", "nul.dat", "con", "Prn", "lpt9", "com9"}) {
    const harness::ProcessResult r = korva({"case", runid, "/log"});
#ifdef _WIN32
    EXPECT_EQ(r.status, 1) << runid;
    EXPECT_EQ(r.err, text_mode("Error: bad runid " + runid + "\n")) << runid;
    EXPECT_EQ(r.out, "") << runid;
    EXPECT_EQ(harness::list_dir(site.run), std::vector<std::string>{"case.inp"}) << runid;
#else
    if (runid.find('.') != std::string::npos) {
      EXPECT_EQ(r.status, 1) << runid;
      EXPECT_EQ(r.err, "Error: runid " + runid + " is not allowed\n" + special) << runid;
    } else {
      EXPECT_EQ(r.status, 0) << runid << "\n" << r.err;
      EXPECT_EQ(read_file(in_run(runid + ".sta")), "F - korinp=case\n") << runid;
    }
#endif
  }
}

// A runid that names another directory is refused; neither its lock, its
// log nor its probe touches a file there, even an old one.
TEST_F(HostileNames, RunidsInAnotherDirectoryTouchNothingThere) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  const std::string sub = in_run("sub");
  harness::make_dir(sub);
  for (const char* name : {"victim.lck", "victim.log2", "victim.tmp", "victim.log"})
    harness::write_file(join(site.root, name), std::string("precious ") + name);
  for (const char* name : {"run1.lck", "run1.log2", "run1.tmp"})
    harness::write_file(join(sub, name), std::string("precious ") + name);
  const auto contents = [](const std::string& dir) {
    std::vector<std::string> all;
    for (const std::string& name : harness::list_dir(dir)) all.push_back(name + "=" + read_file(join(dir, name)));
    return all;
  };
  const std::vector<std::string> root_before = contents(site.root);
  const std::vector<std::string> sub_before = contents(sub);
  const std::string not_allowed = "       because it contains special characters: [\\/:.]\n";
  for (const std::string runid : {"../victim", "sub/run1"}) {
    for (const char* option : {"/log", "/batch"}) {
      const harness::ProcessResult r = korva({"case", runid, option});
      EXPECT_EQ(r.status, 1) << runid << " " << option;
      EXPECT_EQ(r.err, text_mode("Error: runid " + runid + " is not allowed\n" + not_allowed)) << runid;
      EXPECT_EQ(r.out, "") << runid;
    }
  }
  EXPECT_EQ(contents(site.root), root_before);
  EXPECT_EQ(contents(sub), sub_before);
  EXPECT_EQ(harness::list_dir(site.run), (std::vector<std::string>{"case.inp", "sub"}));
}

}  // namespace

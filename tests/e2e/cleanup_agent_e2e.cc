// The cleanup agent after a run: its vector, and silence when the
// installation has none.
#include <gtest/gtest.h>

#include "tests/harness/site.h"

namespace {

using harness::join;

class CleanupAgent : public SiteTest {};

TEST_F(CleanupAgent, Vector) {
  // The second word, when it is a runid, replaces the input's name in the vector, and /mm turns
  // "/nowait" into "SAVEMM". The runids with a blank or shell characters must arrive as one
  // unchanged argument.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> tail;  // after the agent path
  } cases[] = {
      {{"case1", "getridof"}, {"case1", "/nowait", "OUT"}},
      {{"case1", "/getridof", "/mm"}, {"case1", "SAVEMM", "OUT"}},
      {{"case1", "my run", "GETRIDOF"}, {"my run", "/nowait", "OUT"}},
      {{"case1", "r&x;$(y)", "/getridof", "/batch"}, {"r&x;$(y)", "/nowait", "OUT"}},
  };
  for (const auto& c : cases) {
    reinstall({});
    input("case1.inp", {});
    // korva must still end with 0 and a silent standard error while STANDIN_EXIT is 4.
    const harness::ProcessResult r = korva(c.args, {{"STANDIN_EXIT", "4"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The recorded vector starts with the agent's own path, ahead of the tail.
    std::vector<std::string> expected = {agent()};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(args_of("agent"), expected);
  }
  // Not asked for: not started.
  reinstall({});
  input("case1.inp", {});
  EXPECT_EQ(korva({"case1"}).status, 0);
  EXPECT_FALSE(has("agent.args"));
}

TEST_F(CleanupAgent, MissingAgentIsSilent) {
  // Only the agent is left out, so the run itself can go through and print its total time.
  reinstall({.engine = true, .agent = false, .help = true, .script = true});
  input("case1.inp", {});
  const harness::ProcessResult r = korva({"case1", "getridof"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(has("agent.args"));
  EXPECT_NE(r.out.find("Total problem time for: korva case1 getridof"), std::string::npos) << r.out;
}

TEST_F(CleanupAgent, AgentThatCannotBeStarted) {
  reinstall({.engine = true, .agent = false, .help = true, .script = true});
  // Here a file does exist at the agent's path but cannot be run, which korva reports, unlike a
  // missing one.
  harness::write_file(agent(), "not a program");
  input("case1.inp", {});
  const harness::ProcessResult r = korva({"case1", "getridof"});
  // The run went through: its exit status stays.
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> err = harness::lines_of(r.err);
  // Stops the test here if a line is missing, since both are indexed below.
  ASSERT_EQ(err.size(), 2u) << r.err;
  ASSERT_EQ(err[0].rfind("spawnvp: ", 0), 0u) << r.err;
  // Dropping the 9 characters of "spawnvp: " leaves the system's reason, which both lines must
  // share whatever its wording.
  EXPECT_EQ(err[1], "korva: cannot start " + agent() + ": " + err[0].substr(9)) << r.err;
  EXPECT_NE(r.out.find("Total problem time for: korva case1 getridof"), std::string::npos) << r.out;
}

}  // namespace

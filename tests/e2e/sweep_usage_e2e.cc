// ksweep's command line: the usage, each command's help, and a mistaken
// word named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using Sweep = sweep_study::SweepSite;

// Starts ksweep as a separate process and judges it by its exit status and its two output streams.
// Requests for help must end with status 0 and print their text to standard output; mistakes must
// end with status 1 and a single line on standard error. The first test looks for documented words
// in the joined help and counts error lines over many bad command lines. The second compares the
// different ways to ask for help with one another, and the third compares error messages word for
// word. Case files are put in place first, so that a request wrongly carried out would leave a
// trace.
TEST_F(Sweep, UsageAndBadOptions) {
  const harness::ProcessResult usage = ksweep({});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(ksweep({"/?"}).out, usage.out);
  std::string help;  // of the commands on this machine
  // Six help texts are joined into one string, so the search below proves that a word stands in
  // the help of some command, not in which one.
  for (const char* command : {"run", "status", "show", "list", "grid", "table"}) help += ksweep({"help", command}).out;
  for (const char* word : {"ksweep run CASEFILE", "ksweep status CASEFILE", "ksweep show CASEFILE", "ksweep list PATTERN",
                           "ksweep grid TEMPLATE PARAMETERS", "ksweep table CASEFILE",
                           "/jobs=N", "/timeout=SECONDS", "/timeout-grace=SECONDS", "/all", "/failed", "/tsv", "/casefile", "/retries=N",
                           "/retry-wait=SECONDS", "/retry-on=OUTCOME", "/halt=K"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // The file exists, so a row that pairs it with a bad option cannot fail merely because the file
  // is missing. none.txt is never made, for the row that needs a missing file.
  put("empty.txt", "");
  harness::make_dir(in_run("folder.txt"));  // opens on posix, but reads as no file
  // The rows mix values out of range (/jobs=0, /halt=101%), options the command does not take
  // (status with /retries=1), missing words, and files that are absent or are folders.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", "empty.txt", "/jobs=0"}, {"run", "empty.txt", "/timeout=x"}, {"status", "empty.txt", "/all"},
           {"run"}, {"walk", "empty.txt"}, {"run", "none.txt"}, {"run", "folder.txt"}, {"status", "folder.txt"},
           {"run", "empty.txt", "/retries=101"}, {"run", "empty.txt", "/retry-wait=-1"},
           {"run", "empty.txt", "/retry-on=done"}, {"run", "empty.txt", "/retry-on=failed,,busy"},
           {"run", "empty.txt", "/halt=0"}, {"run", "empty.txt", "/halt=101%"}, {"status", "empty.txt", "/retries=1"},
           {"show", "empty.txt"}, {"show", "empty.txt", "1"}, {"run", "empty.txt", "/timeout-grace=86401"},
           {"run", "empty.txt", "/timeout-grace"}, {"status", "empty.txt", "/timeout-grace=1"},
           {"status", "empty.txt", "/out=failed.txt"}, {"list", "*.inp", "/out"}}) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << args[0] << " " << args.back();
    // Exactly one line: an error followed by the whole usage would fail here. Its wording is not
    // compared.
    EXPECT_EQ(harness::lines_of(r.err).size(), 1u) << r.err;
  }
}

// The list of commands and each command's help go to standard output with
// exit status 0, however a user asks for them; a command asked for its help
// does nothing else.
TEST_F(Sweep, HelpWhereUsersLookForIt) {
  put("study.txt", "korva a\n");
  const bool posix = platform::kNativeSeparator == '/';
  const harness::ProcessResult list = ksweep({});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  std::vector<std::vector<std::string>> asks{{"help"}, {"HELP"}, {"/?"}, {"/help"}, {"?"}};
  // The dash forms are tried only where the path separator is a slash; elsewhere nothing is
  // checked about them.
  if (posix) asks.insert(asks.end(), {{"--help"}, {"-h"}});
  for (const std::vector<std::string>& args : asks) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, list.out) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
  // The commands are the lines after the first blank line that begin with
  // a name.
  const std::vector<std::string> lines = harness::lines_of(list.out);
  std::vector<std::string> names;
  // The walk stops at the next blank line, and indented lines are skipped. The name ends at the
  // first space; a line with no space is taken whole, since substr then gets npos.
  for (auto line = std::find(lines.begin(), lines.end(), "") + 1; line < lines.end() && !line->empty(); ++line)
    if ((*line)[0] != ' ') names.push_back(line->substr(0, line->find(' ')));
  // Compared whole and in order, so a new command has to be added here and in the text of the
  // unknown command error below.
  EXPECT_EQ(names,
            (std::vector<std::string>{"run", "status", "show", "report", "list", "grid", "sample", "table", "sensitivity", "submit", "cancel"}));
  for (const std::string& name : names) {
    const harness::ProcessResult help = ksweep({"help", name});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.err, "") << name;
    // rfind from position 0 can match only at the very start, so this asks whether the help begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: ksweep " + name + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(harness::text_mode("\nExample:\n  ksweep " + name + " ")), std::string::npos) << help.out;
    // The second form has a valid case file before the help word, so help must win even where the
    // command could have run.
    std::vector<std::vector<std::string>> asks_command{{name, "/?"}, {name, "study.txt", "/?"}, {name, "/HELP"}};
    if (posix) asks_command.push_back({name, "study.txt", "--help"});
    for (const std::vector<std::string>& args : asks_command) {
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 0) << args[0] << " " << args.back();
      EXPECT_EQ(r.out, help.out) << args[0] << " " << args.back();
    }
  }
  // The forms with study.txt above, such as run study.txt /?, must not have started a sweep.
  EXPECT_FALSE(has("study.txt.sweep"));
  // Still mistakes: an unknown command, and one that is no user's.
  const std::string unknown = " (run, status, show, report, list, grid, sample, table, sensitivity, submit or cancel)\n";
  // The last word of each row is the one the message must name: walk for both walk and help walk.
  // --version counts as an unknown command, not as an option.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"walk"}, {"help", "walk"}, {"help", "task"}, {"--version"}}) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_EQ(r.err, harness::text_mode("Error: unknown command " + args.back() + unknown)) << args.back();
  }
}

// A word that looks like an option of the command and is none is named,
// with the nearest option name when one is close, the same on both builds;
// a word too many says what the command takes.
TEST_F(Sweep, AMistakenWordIsNamed) {
  put("study.txt", "korva a\n");
  put("a.inp", "");
  // The err text has no newline, as it also labels failures; one is added when comparing. A
  // suggestion ends in = when the option takes a value: /jbos=4 leads to /jobs=, /jsn to /json.
  // /failed gets none for run, although status knows it.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"run", "study.txt", "/jbos=4"}, "Error: unknown option /jbos=4 for ksweep run (did you mean /jobs=?)"},
      {{"run", "study.txt", "/retrys=2"}, "Error: unknown option /retrys=2 for ksweep run (did you mean /retries=?)"},
      {{"run", "study.txt", "/failed"}, "Error: unknown option /failed for ksweep run"},
      {{"status", "study.txt", "/faild"}, "Error: unknown option /faild for ksweep status (did you mean /failed?)"},
      {{"report", "study.txt", "/refrsh=5"},
       "Error: unknown option /refrsh=5 for ksweep report (did you mean /refresh=?)"},
      {{"table", "study.txt", "/jsn"}, "Error: unknown option /jsn for ksweep table (did you mean /json?)"},
      {{"show", "study.txt", "/all"}, "Error: unknown option /all for ksweep show"},
      {{"show", "study.txt", "e101", "e102"}, "Error: one case at a time, by its line number or runid: e102"},
      {{"run", "study.txt", "other.txt"}, "Error: one case file only: other.txt"},
      {{"list", "*.inp", "/bacth"}, "Error: unknown option /bacth for ksweep list (did you mean /batch?)"},
      {{"list", "*.inp", "/batch", "/ot=x"}, "Error: unknown option /ot=x for ksweep list (did you mean /out=?)"},
      {{"list", "*.inp", "/batch", "b*.inp"}, "Error: korva would refuse the words /batch b*.inp: unrecognized option: b*.inp"},
      {{"list", "*.inp", "/ucost"},
       "Error: korva would refuse the words /ucost: incorrect or missing argument for option </ucost>"},
  };
  for (const auto& c : cases) {
    const harness::ProcessResult r = ksweep(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, harness::text_mode(std::string(c.err) + "\n"));
  }
  // The run rows name a good case file, so this shows that the mistaken word is found before
  // anything is set up for the sweep.
  EXPECT_FALSE(has("study.txt.sweep"));
}

}  // namespace

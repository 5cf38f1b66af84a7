// What ksweep refuses before it runs a case, and why it says: case files
// that cannot be read or name no case, a korva that cannot start, sweep
// folders that cannot be made or written, and a scheduler missing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using harness::join;
using sweep_study::Row;

using Sweep = sweep_study::SweepSite;

// A case file that cannot be read is refused with the system's reason, by
// every command that reads one.
TEST_F(Sweep, ACaseFileThatCannotBeReadSaysWhy) {
  harness::make_dir(in_run("folder.txt"));
  const std::string nowhere = join("nowhere", "s.txt");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"run", "none.txt"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"run", nowhere}, "Error: cannot read the case file " + nowhere + ": No such file or directory"},
      {{"run", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
      {{"status", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
      {{"show", "none.txt", "1"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"report", "none.txt"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"table", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
  };
  for (const auto& c : cases) {
    const harness::ProcessResult r = ksweep(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, harness::text_mode(c.err + "\n")) << c.args[0] << " " << c.args[1];
  }
}

// A refused case file runs nothing: every bad line is told, with its number.
TEST_F(Sweep, RefusedCaseFileRunsNothing) {
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  put("bad.txt", "korva a\nrun b\ncd nowhere\nkorva a /log\n");
  const harness::ProcessResult r = ksweep({"run", "bad.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::lines_of(r.err),
            (std::vector<std::string>{
                "Error: bad.txt line 2: not a korva, cd, param, value or chain line, a comment or a blank line",
                "Error: bad.txt line 3: folder nowhere does not exist",
                "Error: bad.txt line 4: runid a is also the runid of line 1 in folder ."}));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(has("a.ran"));
  EXPECT_FALSE(has("bad.txt.sweep"));
}

// A case file with no korva line (empty, or with no more than comments, cd
// and value lines) is refused by name by every command that reads it.
TEST_F(Sweep, ACaseFileWithNoKorvaLineIsRefused) {
  harness::make_dir(in_run("a"));
  put("empty.txt", "");
  put("no cases.txt", "# a study\n\ncd a\nvalue duty rep Duty:\n");
  std::vector<std::vector<std::string>> commands{{"run"},  {"status"}, {"status", "/casefile"}, {"status", "/tsv"},
                                                 {"show", "1"}, {"report"}, {"table"},             {"table", "/json"}};
#ifndef _WIN32
  commands.push_back({"submit"});
  commands.push_back({"cancel"});
#endif
  for (const std::string file : {"empty.txt", "no cases.txt"}) {
    for (const std::vector<std::string>& words : commands) {
      std::vector<std::string> args{words[0], file};
      args.insert(args.end(), words.begin() + 1, words.end());
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 1) << words[0] << " " << file;
      EXPECT_EQ(r.err, harness::text_mode("Error: the case file " + file + " holds no korva line\n")) << words[0];
      EXPECT_EQ(r.out, "") << words[0];
    }
    EXPECT_FALSE(has(file + ".sweep"));
  }
}

#ifdef _WIN32
// The Windows build runs no scheduler's tools: submit and cancel are
// refused before anything is written, whichever the scheduler.
TEST_F(Sweep, SubmitAndCancelNeedASchedulersClient) {
  inputs(".", {{"a", {harness::kFinished}}});
  harness::write_file(in_run("study.txt"), "korva a\n");
  for (const char* command : {"submit", "cancel"}) {
    const harness::ProcessResult r = ksweep({command, "study.txt"});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(harness::lines_of(r.err),
              std::vector<std::string>{std::string("Error: ksweep ") + command +
                                       " needs the client of Slurm (sbatch, squeue, scontrol, scancel) or Grid Engine "
                                       "(qsub, qstat, qconf, qdel), which this build of ksweep cannot use"});
  }
  EXPECT_FALSE(harness::exists(in_run("study.txt.sweep")));
}
#endif

// A case whose korva cannot be started says why, in its record and in the
// summary.
TEST_F(Sweep, ACaseThatCannotStartSaysWhy) {
  inputs(".", {{"a", {harness::kFinished}}});
  put("long.txt", "korva a /qsub=" + std::string(200000, 'x') + "\nkorva a2\n");
  inputs(".", {{"a2", {harness::kFinished}}});
  const harness::ProcessResult r = ksweep({"run", "long.txt"});
  EXPECT_EQ(r.status, 1);
  const std::string why = "cannot start " + harness::korva_exe() + ": " + std::strerror(E2BIG);
  EXPECT_NE(r.out.find("not started (" + why + ")"), std::string::npos) << r.out;
  const std::map<std::string, Row> rows = status("long.txt");
  EXPECT_EQ(rows.at("./a").at("outcome"), "not started");
  EXPECT_EQ(sweep::unescape_value(rows.at("./a").at("why")), why);
  EXPECT_EQ(rows.at("./a2").at("outcome"), "done");
}

// A korva beside ksweep that is no program it can start: each case's why
// and the early stop name it, with the system's reason.
TEST_F(Sweep, AKorvaThatCannotStartIsNamed) {
  const std::string bin = in_run("bin");
  harness::make_dir(bin);
  const std::string own = join(bin, std::string("ksweep") + platform::kProgramSuffix);
  harness::copy_program(harness::ksweep_exe(), own);
  const std::string korva = join(bin, std::string("korva") + platform::kProgramSuffix);
  harness::write_file(korva, "not a program\n");  // and on posix not executable
  std::string text;
  for (int i = 0; i < 12; ++i) {
    inputs(".", {{"k" + std::to_string(i), {harness::kFinished}}});
    text += "korva k" + std::to_string(i) + "\n";
  }
  put("study.txt", text);
  const harness::ProcessResult r = harness::run_program(own, {"run", "study.txt", "/jobs=1"}, site.run);
  EXPECT_EQ(r.status, 1);
  const std::string cannot = "cannot start " + korva + ": ";
  const std::string why = sweep::unescape_value(status("study.txt").at("./k0").at("why"));
  EXPECT_EQ(why.rfind(cannot, 0), 0u) << why;
  EXPECT_GT(why.size(), cannot.size()) << why;
#ifndef _WIN32
  EXPECT_EQ(why, cannot + std::strerror(EACCES));
#endif
  const std::vector<std::string> lines = harness::lines_of(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Stopped: the first 10 attempts to end all ended not started: " + why) << r.out;
}

// A sweep folder that cannot be made says the system's reason.
TEST_F(Sweep, ASweepFolderThatCannotBeMadeSaysWhy) {
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  put("study.txt", "korva a\n");
  put("study.txt.sweep", "");
  const harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, harness::text_mode("Error: cannot make the sweep folder study.txt.sweep: " +
                                       std::string(std::strerror(EEXIST)) + "\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(has("a.ran"));
}

#ifndef _WIN32
// A read-only folder is found before any case runs: the sweep folder, which
// cannot take records, or the case file's, where the sweep folder cannot be
// made. Root writes into a folder of mode 0555: for root it is made
// read-only by a mount.
TEST_F(Sweep, AReadOnlyFolderRunsNothing) {
  const std::string reason = std::strerror(::geteuid() == 0 ? EROFS : EACCES);
  const struct {
    const char* read_only;  // the folder made read-only
    const char* study;
    const char* text;
    std::string err;
  } cases[] = {
      {"study.txt.sweep", "study.txt", "korva a\n",
       "Error: cannot write records in the sweep folder study.txt.sweep: " + reason},
      {"ro", "ro/study.txt", "cd ..\nkorva a\n", "Error: cannot make the sweep folder ro/study.txt.sweep: " + reason},
  };
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  for (const auto& c : cases) {
    const std::string dir = in_run(c.read_only);
    harness::make_dir(dir);
    put(c.study, c.text);
    struct ReadOnly {
      std::string dir;
      bool mounted = false;
      ~ReadOnly() {
        if (mounted) harness::run_program("/bin/umount", {dir}, "/");
        ::chmod(dir.c_str(), 0755);
      }
    } read_only{dir};
    if (::geteuid() == 0) {
      read_only.mounted = harness::run_program("/bin/mount", {"--bind", dir, dir}, "/").status == 0;
      if (!read_only.mounted ||
          harness::run_program("/bin/mount", {"-o", "remount,bind,ro", dir}, "/").status != 0)
        GTEST_SKIP() << "no read-only bind mount allowed: root writes into any folder";
    } else {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    const harness::ProcessResult r = ksweep({"run", c.study});
    EXPECT_EQ(r.status, 1) << c.read_only;
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(has("a.ran"));
  }
}
#endif

}  // namespace

// The checks korva makes before it hands a run on: the input and data files,
// the /sponly rules, the probe, the runid's characters and lengths, the
// append to the run definition file and the command file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::ProcessResult;
using harness::text_mode;
using Args = std::vector<std::string>;

// Runs korva in prepared directories and compares its exit status, its output streams and the
// files it leaves behind. A test takes a directory from work_dir(), adds the files its case needs,
// runs korva there and reads the result; the input called in is not made here but relied on to be
// present. Early refusals give status 1 and no output, while failures after the checks follow the
// line that announces the runid. That line and the command file <runid>.cmd are the usual signs
// that a request was accepted.
const std::string kSep(1, platform::kNativeSeparator);
// The second line of a refusal, put after the line that names the runid. It lists both kinds of
// path separator on either platform.
const char kSpecial[] = "       because it contains special characters: [\\/:.]\n";
// Shared by the refusals of a runid and of an input file.
const char kTooLong[] = "       because it is longer than 250 characters\n";

class Validation : public SiteTest {};

// Each refusal in the order of the checks: when a request breaks several
// rules, the first check decides. Nothing is announced and no command file
// is written.
TEST_F(Validation, RefusalsInOrder) {
  struct Case {
    Args args;
    std::vector<std::string> files;  // made in the working directory first
    // The whole error stream, so a second complaint after the deciding one would fail the row.
    std::string message;
  };
  // Rows that break two rules fix the order. With nosuch and /ucost=x both files are missing and
  // the input is reported; with /pp2c=a before /ucost=b it is /ucost that is named, so the order
  // typed does not count. A name ending in a bare dot gets no .inp, and a name with a space is
  // quoted in the message.
  const Case cases[] = {
      {{"nosuch.inp"}, {}, "\nSorry, nosuch.inp not found. Please check input file name.\n"},
      {{"nosuch"}, {}, "\nSorry, nosuch.inp not found. Please check input file name.\n"},
      {{"my case.dat"}, {}, "\nSorry, \"my case.dat\" not found. Please check input file name.\n"},
      {{"nosuch", "/ucost=x"}, {}, "\nSorry, nosuch.inp not found. Please check input file name.\n"},
      {{"in.", "run1"}, {}, "\nSorry, in. not found. Please check input file name.\n"},
      // /sponly tests no input; its incompatibilities in id order.
      {{"nosuch", "/sponly", "/itonly", "/insert=x", "/ucost=y"},
       {},
       "Error: /sponly and /itonly are incompatible\n"},
      {{"nosuch", "/ucost=y", "/insert=x", "/SPONLY"}, {}, "Error: /sponly and /insert are incompatible\n"},
      {{"in", "/sponly", "/pp2c=a", "/pp1a=b", "/inhbin=c"},
       {},
       "Error: /sponly and /inhbin are incompatible\n"},
      {{"in", "/sponly", "/pp2c=a", "/qsub=q", "/script=s", "/defaults=d", "/dlopt=o", "/strlib=l"},
       {},
       "Error: /sponly and /pp2c are incompatible\n"},
      // Data files, in id order, with ".dat" added unless the value ends in it.
      {{"in", "/pp2c=a", "/ucost=b"}, {}, "Error: /ucost - b.dat does not exist\n"},
      {{"in", "/pp1b=cost"}, {}, "Error: /pp1b - cost.dat does not exist\n"},
      {{"in", "/inhpcd=COST.DAT"}, {}, "Error: /inhpcd - COST.DAT does not exist\n"},
      {{"in", "/inhsol=ab"}, {}, "Error: /inhsol - ab.dat does not exist\n"},
      {{"in", "/inhaqu=dat"}, {}, "Error: /inhaqu - dat.dat does not exist\n"},
      {{"in", "/pp1a=x.dat.bak"}, {}, "Error: /pp1a - x.dat.bak.dat does not exist\n"},
      {{"in", "/pp2a=here.dat", "/pp2b=there"}, {"here.dat"}, "Error: /pp2b - there.dat does not exist\n"},
      {{"in", "run.1", "/ucost=c"}, {"c.dat"}, std::string("Error: runid run.1 is not allowed\n") + kSpecial},
      // The probe comes before the character test.
      {{"in", "nodir" + kSep + "run1"}, {}, "Error: bad runid nodir" + kSep + "run1\n" +
       "       because the probe file nodir" + kSep + "run1.tmp could not be created: No such file or directory\n"},
      {{"in", "no dir" + kSep + "run1"}, {}, "Error: bad runid \"no dir" + kSep + "run1\"\n" +
       "       because the probe file \"no dir" + kSep + "run1.tmp\" could not be created: No such file or directory\n"},
      {{"case.1.inp"}, {"case.1.inp"}, std::string("Error: runid case.1 is not allowed\n") + kSpecial},
      {{"in", "a b.c"}, {}, std::string("Error: runid \"a b.c\" is not allowed\n") + kSpecial},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The index gives each row its own directory, so here.dat or c.dat made for one row cannot
    // satisfy another.
    const std::string dir = work_dir(std::to_string(i));
    for (const std::string& file : c.files) harness::write_file(join(dir, file), "");
    const ProcessResult r = harness::run_korva(c.args, dir);
    EXPECT_EQ(r.status, 1) << i;
    EXPECT_EQ(r.err, text_mode(c.message)) << i;
    EXPECT_EQ(r.out, "") << i;
    // Every name is searched, not just one expected file, because a refused runid such as run.1
    // could have led to a command file of another name.
    for (const std::string& name : harness::list_dir(dir))
      EXPECT_EQ(name.find(".cmd"), std::string::npos) << i << " " << name;
  }
}

TEST_F(Validation, AnInputInADirectory) {
  const std::string dir = work_dir();
  // The dot in the directory's name matters: an extension must be sought only in the last part of
  // the path, or my.dir/case2 would seem to have one already.
  harness::make_dir(join(dir, "my.dir"));
  harness::write_file(join(join(dir, "my.dir"), "case1.bkp"), "");
  harness::write_file(join(join(dir, "my.dir"), "case2.inp"), "");
  const std::string case1 = "my.dir" + kSep + "case1.bkp";
  ProcessResult r = harness::run_korva({case1}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is case1\n"), 0), 0u) << r.out << r.err;
  // The command file lands in the working directory, not beside the input. Its line keeps the
  // input's directory but drops .bkp, and names no runid because none was given.
  EXPECT_EQ(harness::read_file(join(dir, "case1.cmd")),
            text_mode("set korcmd=korva0 my.dir" + kSep + "case1\n"));

  r = harness::run_korva({"my.dir" + kSep + "case2"}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is case2\n"), 0), 0u) << r.out << r.err;

  // The stem of the first run, now without its extension: only .inp is tried, and the case1.bkp
  // lying there is not taken instead.
  r = harness::run_korva({"my.dir" + kSep + "case1"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            text_mode("\nSorry, my.dir" + kSep + "case1.inp not found. Please check input file name.\n"));
}

// A data file that exists passes with its ".dat" added; the run goes on.
TEST_F(Validation, DataFilesThatExist) {
  const std::string dir = work_dir();
  harness::write_file(join(dir, "cost.dat"), "");
  // The ending is matched without regard to case. Were .dat added here too, SOL.DAT.dat would be
  // looked for and not found.
  harness::write_file(join(dir, "SOL.DAT"), "");
  // One value is a word of its own and the other is joined with an equals sign; both forms must
  // reach the file check.
  const ProcessResult r = harness::run_korva({"in", "/ucost", "cost", "/inhsol=SOL.DAT"}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is in\n"), 0), 0u) << r.out << r.err;
  EXPECT_TRUE(harness::exists(join(dir, "in.cmd")));
}

// The probe creates <runid>.tmp to learn whether files can be made under that runid. The runs
// share one directory, so each part uses names the parts before it have not touched.
TEST_F(Validation, TheProbe) {
  // An earlier <runid>.tmp of the working directory is gone after the probe.
  const std::string dir = work_dir();
  harness::write_file(join(dir, "run1.tmp"), "earlier");
  ProcessResult r = harness::run_korva({"in", "run1"}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is run1\n"), 0), 0u) << r.out << r.err;
  EXPECT_FALSE(harness::exists(join(dir, "run1.tmp")));

  // One there that cannot be written refuses the runid, although its lock
  // could be made beside it; the lock is gone with the refusal.
  harness::make_dir(join(dir, "run2.tmp"));
  // A directory in the probe's place makes the open fail whatever rights the user has, which a
  // read-only file would not do for root.
  r = harness::run_korva({"in", "run2"}, dir);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // Only the first line is compared; the reason after it is left open.
  EXPECT_EQ(r.err.rfind(text_mode("Error: bad runid run2\n"), 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
  // The cleanup after a refusal must not take away what the probe did not make.
  EXPECT_TRUE(platform::is_directory(join(dir, "run2.tmp")));
  EXPECT_FALSE(harness::exists(join(dir, "run2.lck")));

  // A runid naming an existing directory passes the probe and is refused
  // for its separator; a file already there is left as it was.
  harness::make_dir(join(dir, "sub"));
  const std::string runid = "sub" + kSep + "run1";
  r = harness::run_korva({"in", runid}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_mode("Error: runid " + runid + " is not allowed\n" + kSpecial));
  // Neither the probe file nor a lock may stay behind in the other directory.
  EXPECT_TRUE(harness::list_dir(join(dir, "sub")).empty());

  harness::write_file(join(join(dir, "sub"), "run1.tmp"), "keep me");
  r = harness::run_korva({"in", runid}, dir);
  EXPECT_EQ(r.status, 1);
  // Unlike run1.tmp in the working directory, which the probe removes, a file in another directory
  // must survive. Reading its text also catches a probe that emptied it.
  EXPECT_EQ(harness::read_file(join(join(dir, "sub"), "run1.tmp")), "keep me");
}

TEST_F(Validation, LengthsOfTheInputAndTheRunid) {
  // The limit is inclusive: 250 characters pass and 251 are refused, for the runid and for the
  // input's stem alike.
  const std::string name250(250, 'r');
  const std::string name251(251, 'r');

  std::string dir = work_dir("-runid250");
  ProcessResult r = harness::run_korva({"in", name250}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is " + name250 + "\n"), 0), 0u) << r.err;
  EXPECT_EQ(harness::read_file(join(dir, name250 + ".cmd")),
            text_mode("set korcmd=korva0 in " + name250 + "\n"));

  dir = work_dir("-runid251");
  r = harness::run_korva({"in", name251}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_mode("Error: runid " + name251 + " is not allowed\n" + kTooLong));

  const std::string stem250(250, 's');
  const std::string stem251(251, 's');
  dir = work_dir("-input250");
  harness::write_file(join(dir, stem250 + ".inp"), "");
  // A short runid is given, since otherwise the runid would come from the long stem and its own
  // limit could decide the result.
  r = harness::run_korva({stem250 + ".inp", "run1"}, dir);
  EXPECT_EQ(r.out.rfind(text_mode("Runid is run1\n"), 0), 0u) << r.err;
  // The length is counted without the extension: stem and .inp make 254 characters and still pass.
  // The command line carries the stem alone.
  EXPECT_EQ(harness::read_file(join(dir, "run1.cmd")), text_mode("set korcmd=korva0 " + stem250 + " run1\n"));

  dir = work_dir("-input251");
  // With .inp the name has 255 characters, which common file systems still accept, so the file
  // exists and only the length can be the cause of the refusal.
  harness::write_file(join(dir, stem251 + ".inp"), "");
  r = harness::run_korva({stem251 + ".inp", "run1"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_mode("Error: input file " + stem251 + " is not allowed\n" + kTooLong));
}

// A resubmission with /sponly appends to the definition file of the earlier
// run; the refusals come after the announcement.
TEST_F(Validation, SponlyAppendsToTheDefinitionFile) {
  const std::string script_path = site.top + kSep + "xeq" + kSep + "iks.scp";
  struct Case {
    Args args;
    // Whether run1.kspdf and, by the next field, run1.def are made before the run; /sponly needs
    // both.
    bool kspdf;
    bool def;
    int status;
    std::string err;
    // Text expected after the earlier content. <my.scp> stands for the script's full path, which
    // is known only once the row has its directory.
    std::string appended;
  };
  // The rows with a missing script end with the fatal status and still expect the sponly: line,
  // because it is appended before the script is looked for. Without /script, a /batch run records
  // the installation's script.
  const Case cases[] = {
      {{"/sponly"}, false, true, 1, "Error: /sponly - run1.kspdf does not exist\n", ""},
      {{"/sponly"}, true, false, 1, "Error: /sponly - run1.def does not exist\n", ""},
      {{"/sponly"}, true, true, 0, "", "sponly:\n"},
      {{"/sponly", "/batch"}, true, true, 0, "", "sponly:\nscript: " + script_path + "\n"},
      {{"/sponly", "/script=my.scp", "/batch"}, true, true, 0, "", "sponly:\nscript: <my.scp>\n"},
      {{"/sponly", "/script", "gone.scp"},
       true,
       true,
       harness::kFatalStatus,
       "\nSorry, the IKS Script file, gone.scp does not exist.\n",
       "sponly:\n"},
      {{"/sponly", "/script", "gone dir/x.scp"},
       true,
       true,
       harness::kFatalStatus,
       "\nSorry, the IKS Script file, gone dir/x.scp does not exist.\n",
       "sponly:\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    if (c.kspdf) harness::write_file(join(dir, "run1.kspdf"), "problem");
    const std::string earlier = text_mode("input: in.inp\nrunid: run1\n");
    if (c.def) harness::write_file(join(dir, "run1.def"), earlier);
    harness::write_file(join(dir, "my.scp"), "");
    // The input named does not exist, so a row can succeed only if /sponly leaves it unchecked.
    Args args = {"nosuch", "run1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = harness::run_korva(args, dir);
    // A row that expects 0 does not have its status compared; it is judged by its error stream,
    // definition file and command file.
    if (c.status != 0) {
      EXPECT_EQ(r.status, c.status) << i;
    }
    EXPECT_EQ(r.err, text_mode(c.err)) << i;
    // With /batch the announcement is in the log.
    const std::string out =
        r.out + harness::read_file(join(dir, "run1.log2")) + harness::read_file(join(dir, "run1.log"));
    EXPECT_EQ(out.rfind(text_mode("Runid is run1\n"), 0), 0u) << i << out;
    std::string appended = c.appended;
    const std::string::size_type mark = appended.find("<my.scp>");
    // 8 is the length of <my.scp>. The relative name given to /script must be recorded as a full
    // path.
    if (mark != std::string::npos) appended.replace(mark, 8, join(dir, "my.scp"));
    const std::string expected = earlier + text_mode(appended);
    if (c.def) {
      // Only the beginning is compared: the earlier content must still come first with the new
      // lines right after it, and more may follow.
      EXPECT_EQ(harness::read_file(join(dir, "run1.def")).substr(0, expected.size()), expected) << i;
    }
    // The command file must exist in exactly the rows that succeed, so a missing script also
    // prevents it.
    EXPECT_EQ(harness::exists(join(dir, "run1.cmd")), c.status == 0) << i;
  }
}

TEST_F(Validation, SponlyScriptFromTheInstallationEvenWhenMissing) {
  const std::string top = harness::make_scratch_dir("-bare");
  // Everything but the script is installed, so the path expected below can only be built from the
  // installation's top, not found by looking for the file.
  harness::make_installation(top, {.engine = true, .agent = true, .help = true, .script = false});
  harness::set_registry({top, std::nullopt, std::nullopt});
  const std::string dir = work_dir();
  harness::write_file(join(dir, "run1.kspdf"), "");
  // Left empty, so that the appended lines are the first in the file when it is read back.
  harness::write_file(join(dir, "run1.def"), "");
  // The result is not kept: how the run ends without a script is not the question here, only what
  // it recorded.
  harness::run_korva({"in", "run1", "/sponly", "/batch"}, dir);
  const std::string def = harness::read_file(join(dir, "run1.def"));
  EXPECT_EQ(def.rfind(text_mode("sponly:\nscript: " + top + kSep + "xeq" + kSep + "iks.scp\n"), 0), 0u)
      << def;
}

// Files that cannot be written end the process.
TEST_F(Validation, UnwritableFilesAreFatal) {
  std::string dir = work_dir("-def");
  harness::write_file(join(dir, "run1.kspdf"), "");
  // A directory of that name exists, so the check for run1.def passes, but opening it for writing
  // fails.
  harness::make_dir(join(dir, "run1.def"));
  ProcessResult r = harness::run_korva({"in", "run1", "/sponly"}, dir);
  EXPECT_EQ(r.status, harness::kFatalStatus);
  EXPECT_EQ(r.err, text_mode("Could not open run1.def for writing\n"));
  EXPECT_EQ(r.out, text_mode("Runid is run1\n"));
  // The append comes before the command file, so its failure must leave none.
  EXPECT_FALSE(harness::exists(join(dir, "run1.cmd")));

  dir = work_dir("-cmd");
  harness::make_dir(join(dir, "my run.cmd"));
  r = harness::run_korva({"in", "my run"}, dir);
  EXPECT_EQ(r.status, harness::kFatalStatus);
  // This message ends without a newline, unlike the one for run1.def. The name is quoted for its
  // space, while the announcement shows it bare.
  EXPECT_EQ(r.err, "Could not open \"my run.cmd\" for writing");
  EXPECT_EQ(r.out, text_mode("Runid is my run\n"));
}

TEST_F(Validation, TheCommandFileByteForByte) {
  const std::string dir = work_dir();
  // Longer than the new content, so a file overwritten without being cut short would show
  // leftovers at its end.
  harness::write_file(join(dir, "run1.cmd"), "an earlier, longer command file\n\n\n");
  // /qsub is given twice. The expected line keeps the first /qsub without its value x y, and the
  // second as typed, capitals included, quoted whole because of its space.
  const ProcessResult r = harness::run_korva({"in", "run1", "/itonly", "/qsub", "x y", "/QSUB=a b"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(join(dir, "run1.cmd")),
            text_mode("set korcmd=korva0 in run1 /itonly /qsub \"/QSUB=a b\"\n"));
}

}  // namespace

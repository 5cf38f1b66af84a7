// The run definition file <runid>.def: its lines in order, the defaults files
// and environment variables it picks up, and the refusals when a named file
// is missing.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::text_of;

// Joins the expected paths in the same form the product writes them, and also gives the separator
// that closes the xpdflc folder.
const char kSep = platform::kNativeSeparator;

// The logon name as the run definition file carries it.
std::string definition_user() {
  // A failed lookup and an empty name both give dos_user. A longer name is cut to its first 25
  // bytes, so 30 bytes lose the last 5; a shorter one passes unchanged, as substr stops at its
  // end.
  std::string name;
  if (!platform::user_name(name) || name.empty()) return "dos_user";
  return name.substr(0, 25);
}

class Prepare : public SiteTest {
 protected:
  // The lines from "input:" to "old_runid:"; extra stands after "username:".
  std::vector<std::string> head(const std::string& input, const std::string& runid,
                                const std::string& old_runid, const std::vector<std::string>& extra = {}) const {
    // The order here is what the tests compare byte for byte: three lines, then extra, then six
    // more, so nine lines plus extra. MissingFilesRefuseTheRun cuts the result after 3 +
    // extra.size() lines and depends on extra following "username:" directly.
    std::vector<std::string> lines = {"input: " + input, "runid: " + runid,
                                      "username: " + definition_user()};
    lines.insert(lines.end(), extra.begin(), extra.end());
    const std::string xeq = join(site.top, "xeq");
    // A braced list in a range-for needs one element type throughout, so the line made of a
    // literal alone is wrapped in std::string; the others become strings through their
    // concatenation.
    for (const std::string& line :
         {"xmod: " + xeq + kSep + "ksmain.exe", "xpdflc: " + site.run + kSep, "xmodlc: " + xeq,
          std::string("modname: ksmain"), "new_runid: " + runid, "old_runid: " + old_runid})
      lines.push_back(line);
    return lines;
  }
  std::string full(const std::string& name) const { return join(site.run, name); }
};

// With one argument the runid is the input's name without its extension, and the old runid is the
// same. No defaults file is present, so nothing is announced on stderr.
TEST_F(Prepare, BareRequest) {
  input("case1.inp", {});
  const harness::ProcessResult r = korva({"case1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read("case1.def"), text_of(head("case1.inp", "case1", "case1")));
}

// Whatever was there before, the definition holds this run's bytes
// afterwards and nothing is left beside it: none, the same bytes as a run
// again leaves them, another run's, a longer one's.
TEST_F(Prepare, TheDefinitionOverAnEarlierOne) {
  input("case1.inp", {});
  const std::string bytes = text_of(head("case1.inp", "case1", "case1"));
  // The "another" bytes have the same length as the expected ones and differ in a single character
  // of old_runid, so a check of the size alone would not notice them. The "longer" ones would
  // leave a tail behind if the file were overwritten without being shortened.
  const struct {
    const char* name;
    std::string earlier;  // "-": none
  } cases[] = {
      {"none", "-"},
      {"the same", bytes},
      {"another", text_of(head("case1.inp", "case1", "case0"))},
      {"longer", bytes + bytes},
  };
  for (const auto& c : cases) {
    // Each pass leaves a definition behind, so it is removed first; otherwise "none" would hold
    // only for as long as it stays the first case.
    harness::remove_tree(full("case1.def"));
    if (c.earlier != "-") put("case1.def", c.earlier);
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(read("case1.def"), bytes) << c.name;
    EXPECT_FALSE(harness::exists(full("case1.def~"))) << c.name;
  }
}

// With three names the second is the old runid and the third the new one, so the definition is
// run2.def with "old_runid: run1".
TEST_F(Prepare, FullyLoadedRequest) {
  input("case1.inp", {});
  // user.ilb is there to lose against /insert=mylib, while sdfnew.sdf and ks.ini are picked up
  // just by being present. The run2.bkp and run2.ads files stand for leftovers under the new
  // runid.
  for (const char* name : {"run1.kspdf", "mylib.ilb", "user.ilb", "strm.slb", "dl.opt", "my.defaults", "s.scp",
                           "sdfnew.sdf", "ks.ini", "p1a.dat", "p1b.dat", "p2a.dat", "p2b.dat", "p2c.dat",
                           "cost.dat", "pcd.dat", "sol.dat", "aqu.dat", "bin.dat", "run2.bkp", "run2.ads"})
    put(name, "x");
  const harness::ProcessResult r =
      korva({"case1", "run1", "run2", "/insert=mylib", "/strlib=strm", "/dlopt=dl.opt", "/defaults=my.defaults",
             "/pp1a=p1a", "/pp1b=p1b", "/pp2a=p2a", "/pp2b=p2b", "/pp2c=p2c", "/ucost=cost", "/inhpcd=pcd",
             "/inhsol=sol", "/inhaqu=aqu", "/inhbin=bin", "/script=s.scp", "/mmbackup", "/itonly", "/mm",
             "/multicase", "/uniqueappid=app1", "/batch"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, harness::text_mode("Using mylib.ilb\nUsing sdfnew.sdf\nUsing strm.slb\n"));

  // The defaults and dlopt names are carried as typed, without a folder, and xdef comes first
  // although /dlopt precedes /defaults on the command line.
  std::vector<std::string> expected = head("case1.inp", "run2", "run1", {"xdef: my.defaults", "dlopt: dl.opt"});
  // These lines keep the definition's own order, not that of the options: /strlib is given second,
  // yet xslb follows ibin. Names typed without an extension get .ilb, .slb or .dat and become
  // absolute paths. /uniqueappid adds no line, and /batch adds none either, since /script already
  // names the script.
  for (const std::string& line :
       {"xulb: " + full("mylib.ilb"), "pp1a: " + full("p1a.dat"), "pp1b: " + full("p1b.dat"),
        "pp2a: " + full("p2a.dat"), "pp2b: " + full("p2b.dat"), "pp2c: " + full("p2c.dat"),
        "ucos: " + full("cost.dat"), "xsdf: " + full("sdfnew.sdf"), "ipcd: " + full("pcd.dat"),
        "isol: " + full("sol.dat"), "iaqu: " + full("aqu.dat"), "ibin: " + full("bin.dat"),
        "xslb: " + full("strm.slb"), "ksini: " + full("ks.ini"), "script: " + full("s.scp"),
        std::string("mmbackup:"), std::string("itonly:"), std::string("mm:"), std::string("multicase:")})
    expected.push_back(line);
  EXPECT_EQ(read("run2.def"), text_of(expected));
  // Files left under the new runid must be gone after the run.
  EXPECT_FALSE(has("run2.bkp"));
  EXPECT_FALSE(has("run2.ads"));
  // The engine read the definition it was given.
  EXPECT_EQ(args_of("engine").at(1), "run2");
}

// The lines that follow "old_runid:", and the messages, for the defaults
// files of the working directory and the environment variables.
TEST_F(Prepare, DefaultsFilesAndEnvironment) {
  // The only dot is in the folder's name, but it is enough to keep .slb from being added, so the
  // file is created and reported without a suffix.
  const std::string lib = std::string("lib.d") + kSep + "strm";
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> options;
    harness::EnvChanges env;
    // An "@" marks where the run folder's path goes; a line without one, such as the
    // installation's script, is compared as it stands. An empty list means that nothing follows
    // "old_runid:".
    std::vector<std::string> tail;  // names made absolute below
    std::string err;
  } cases[] = {
      {"nothing", {}, {}, {}, {}, ""},
      {"user.ilb", {"user.ilb"}, {}, {}, {"xulb: @user.ilb"}, "Using user.ilb\n"},
      {"/insert always adds .ilb", {"my.ilb", "my.ilb.ilb", "user.ilb"}, {"/insert=my.ilb"}, {},
       {"xulb: @my.ilb.ilb"}, "Using my.ilb.ilb\n"},
      {"xsdf", {"other.sdf"}, {}, {{"xsdf", "other.sdf"}}, {"xsdf: @other.sdf"}, "Using other.sdf\n"},
      {"sdfnew.sdf before xsdf", {"sdfnew.sdf"}, {}, {{"xsdf", "missing.sdf"}}, {"xsdf: @sdfnew.sdf"},
       "Using sdfnew.sdf\n"},
      {"uslb", {"strm.slb"}, {}, {{"uslb", "strm"}}, {"xslb: @strm.slb"}, "Using strm.slb\n"},
      {"uslb before /strlib", {"env.slb"}, {"/strlib=missing"}, {{"uslb", "env"}}, {"xslb: @env.slb"},
       "Using env.slb\n"},
      {"a dot in a directory: no .slb", {lib}, {"/strlib=" + lib}, {}, {"xslb: @" + lib}, "Using " + lib + "\n"},
      {"ksini", {"my.ini", "ks.ini"}, {}, {{"ksini", "my.ini"}}, {"ksini: @my.ini"}, ""},
      {"ksini missing: ks.ini", {"ks.ini"}, {}, {{"ksini", "missing.ini"}}, {"ksini: @ks.ini"}, ""},
      {"ksini missing, no ks.ini", {}, {}, {{"ksini", "missing.ini"}}, {}, ""},
      {"/batch: the installation's script", {}, {"/batch"}, {}, {"script: " + join(join(site.top, "xeq"), "iks.scp")},
       ""},
  };
  for (const auto& c : cases) {
    // Files like user.ilb and ks.ini count by their presence, so one left from an earlier case
    // would change the next: "ksini missing, no ks.ini" comes straight after a case that had
    // ks.ini.
    reinstall({});
    // Must come before the files are put, because one case places its library inside this folder.
    harness::make_dir(in_run("lib.d"));
    input("case1.inp", {});
    for (const std::string& name : c.files) put(name, "x");
    std::vector<std::string> args = {"case1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const harness::ProcessResult r = korva(args, c.env);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, harness::text_mode(c.err)) << c.what;
    std::vector<std::string> expected = head("case1.inp", "case1", "case1");
    for (std::string line : c.tail) {
      // For "xulb: @user.ilb" the mark is at index 6: the first six characters are kept and the
      // rest, user.ilb, is made absolute. The loop takes each line by value so that it can be
      // rewritten.
      if (const std::size_t at = line.find('@'); at != std::string::npos) line = line.substr(0, at) + full(line.substr(at + 1));
      expected.push_back(line);
    }
    EXPECT_EQ(read("case1.def"), text_of(expected)) << c.what;
  }
}

// Each missing file refuses the run with its messages; the lines due before
// the check stay in the file, and nothing after the definition is done.
TEST_F(Prepare, MissingFilesRefuseTheRun) {
  const std::string again = "Please check and submit your KORVASIM run again.\n";
  // The cases follow the order of the checks: defaults, dlopt, insert library, SDF, stream
  // library, script. Each tail therefore shows how far the definition got. In D5 sdfnew.sdf wins
  // over the missing xsdf, so the run reaches uslb, which is refused even though /strlib names a
  // library that exists. In D7 no "mm:" line appears, because the script is checked before it.
  const struct {
    const char* what;
    std::vector<std::string> options;
    harness::EnvChanges env;
    std::string err;
    std::vector<std::string> extra;  // after "username:"
    std::vector<std::string> tail;   // after "old_runid:"
    // False when the refusal comes before the "xmod:" line, so that only the lines up to
    // "username:" and extra are expected.
    bool full_head;
  } cases[] = {
      {"D1", {"/defaults=nodef"}, {},
       "\nSorry, you have selected to use a supplemental DEFAULTS file:\n\tnodef\n"
       "but it does not exist. Please check and submit your KORVASIM run again.\n",
       {}, {}, false},
      {"D2", {"/defaults=my.defaults", "/dlopt=nodl"}, {},
       "\nSorry, you have selected to use a dynamic link OPT file:\n\tnodl\n"
       "but it does not exist. Please check and submit your KORVASIM run again.\n",
       {"xdef: my.defaults"}, {}, false},
      {"D3", {"/insert=nolib"}, {},
       "\nSorry, you have selected to use the insert library: nolib.ilb\nbut it does not exist\n" + again, {}, {},
       true},
      {"D4", {"/pp1a=p1a"}, {{"xsdf", "nosdf.sdf"}},
       "\nSorry, you have selected to use the SDF file: nosdf.sdfbut it does not exist.\n" + again +
           "Or remove the environment variable xsdf with the DOS command:\n    set xsdf=\n\n",
       {}, {"pp1a: @p1a.dat"}, true},
      {"D5", {"/strlib=strm"}, {{"uslb", "nostrm"}, {"xsdf", "nosdf.sdf"}},
       "Using sdfnew.sdf\n\nSorry, the User stream library file, nostrm.slb does not exist.\n"
       "Please check the environment variable uslb\n",
       {}, {"xsdf: @sdfnew.sdf"}, true},
      {"D6", {"/strlib=no.strm", "/inhbin=bin"}, {},
       "\nSorry, the User stream library file, no.strm does not exist.\n", {}, {"ibin: @bin.dat"}, true},
      {"D7", {"/script=no.scp", "/mm", "/batch"}, {{"ksini", "ks.ini"}},
       "\nSorry, the IKS Script file, no.scp does not exist.\n", {}, {"ksini: @ks.ini"}, true},
  };
  for (const auto& c : cases) {
    reinstall({});
    input("case1.inp", {});
    // A status from before the run; finding it unchanged afterwards shows that the refusal came
    // before the status was touched.
    put("case1.sta", "earlier status\n");
    for (const char* name : {"my.defaults", "p1a.dat", "bin.dat", "strm.slb", "ks.ini"}) put(name, "x");
    // Only D5 may have this file: in D4 it would take precedence over xsdf and hide the missing
    // SDF file. The std::string makes the comparison one of text, not of pointers.
    if (std::string(c.what) == "D5") put("sdfnew.sdf", "x");
    std::vector<std::string> args = {"case1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const harness::ProcessResult r = korva(args, c.env);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, harness::text_mode(c.err)) << c.what;

    std::vector<std::string> expected = head("case1.inp", "case1", "case1", c.extra);
    // D1 keeps 3 lines; D2 keeps 4, as its "xdef:" line was already written when the dlopt check
    // failed.
    if (!c.full_head) expected.resize(3 + c.extra.size());
    for (std::string line : c.tail) {
      if (const std::size_t at = line.find('@'); at != std::string::npos) line = line.substr(0, at) + full(line.substr(at + 1));
      expected.push_back(line);
    }
    EXPECT_EQ(read("case1.def"), text_of(expected)) << c.what;
    EXPECT_EQ(read("case1.sta"), "earlier status\n") << c.what;
    EXPECT_FALSE(has("case1.cod")) << c.what;
    // Without recorded arguments the engine was not started.
    EXPECT_FALSE(has("engine.args")) << c.what;
  }
}

TEST_F(Prepare, SponlyKeepsTheDefinitionFile) {
  input("case1.inp", {});
  put("case1.kspdf", "x");
  // Shorter than what a normal run writes, so a definition built anew would show up as extra
  // lines. The run may only append "sponly:" to it.
  put("case1.def", harness::text_mode("input: case1.inp\nrunid: case1\n"));
  const harness::ProcessResult r = korva({"case1", "/sponly"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("case1.def"), harness::text_mode("input: case1.inp\nrunid: case1\nsponly:\n"));
  EXPECT_EQ(read("case1.sta"), harness::text_mode("3 - korinp=case1\n"));
}

TEST_F(Prepare, EmptyRunNameShowsTheHelp) {
  // The input exists, so the help cannot be put down to a missing file: without its extension the
  // name is empty.
  put(".inp", "");
  const harness::ProcessResult r = korva({".inp"});
  EXPECT_EQ(r.status, 1);
  // Only the first 20 bytes of the help file are looked for, anywhere in stderr, so other text
  // around them does not matter.
  EXPECT_NE(r.err.find(harness::read_file(join(join(site.top, "xeq"), "korva.help")).substr(0, 20)), std::string::npos)
      << r.err;
  // The names that an empty runid would give to the run's files.
  EXPECT_FALSE(has(".def"));
  EXPECT_FALSE(has(".cod"));
}

TEST_F(Prepare, UnregisteredInstallationIsFatal) {
  input("case1.inp", {});
  harness::clear_registry();
  // KSIM_TOPS names the right folder, yet it does not stand in for the registry entry: the run
  // still ends with the fatal status, before any definition is written.
  const harness::ProcessResult r = korva({"case1"}, {{"KSIM_TOPS", site.top}});
  EXPECT_EQ(r.status, harness::kFatalStatus);
  EXPECT_EQ(r.err, harness::text_mode("Registry entry for KORTOP not found\n") + harness::registry_file_line());
  EXPECT_FALSE(has("case1.def"));
}

}  // namespace

// What ksweep grid refuses, before anything is written, and where it says
// the fault is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using Grid = sweep_study::GridSite;

// Every refusal comes before anything is written, and says where.
TEST_F(Grid, RefusalsWriteNothing) {
  put("t.inp", "T={T}\nP={P}\n");
  put("bad.inp", "a\nb {T\n");
  put("rows.csv", "T,P\n1,2\n3\n");
  put("quote.csv", "T,P\n1,x\"y\n");
  put("lines.csv", "T\n1\n\"2\n3\"\n");
  put("empty.csv", "T,P\n");
  // A directory under a table's name exists but cannot be read, which must give a different reason
  // than the absent missing.csv.
  harness::make_dir(in_run("folder.csv"));
  // Cases are numbered with the last parameter changing fastest: T=1,2 with P=1,2 makes T=1 P=1,
  // then T=1 P=2, so /runid=c{T} already collides at cases 1 and 2. Ranges include both ends:
  // 1:1000:1 gives 1000 values and 0:1000:1 gives 1001, in all 1001000, just over the limit of
  // 1000000.
  const struct {
    // The words after "grid", the template first.
    std::vector<std::string> args;
    // The whole of standard error, one element a line, without line ends.
    std::vector<std::string> err;
  } cases[] = {
      {{"t.inp", "T=1,2"}, {"Error: t.inp line 2, column 3: no parameter gives {P}"}},
      {{"t.inp", "T=1", "P=2", "Q=3"}, {"Error: parameter Q (Q=3) is in no placeholder of t.inp"}},
      {{"bad.inp", "T=1"}, {"Error: bad.inp line 2, column 3: a { that no } closes on its line (write {{ for a brace)"}},
      {{"t.inp", "T=1,2", "P=1,2", "/runid=c{T}"},
       {"Error: /runid=c{T}: cases 1 (T=1 P=1) and 2 (T=1 P=2) both get the runid c1"}},
      {{"t.inp", "T=0.5", "P=1", "/runid=t{T}"},
       {"Error: /runid=t{T}: case 1 (T=0.5 P=1) gets the runid t0.5, which korva refuses: it holds \".\""}},
      {{"t.inp", "T=1", "P=1", "/runid=t{X}"}, {"Error: /runid=t{X}: column 2: no parameter gives {X}"}},
      {{"t.inp", "rows.csv"}, {"Error: rows.csv line 3, column 1: 1 field where the header has 2"}},
      {{"t.inp", "quote.csv"}, {"Error: quote.csv line 2, column 4: a quote inside a field that does not begin with one"}},
      {{"t.inp", "T=1:3:0", "P=1"}, {"Error: T=1:3:0: the step is 0"}},
      {{"t.inp", "T=1", "P=1", "T=2"}, {"Error: parameter T is given twice: in T=1 and in T=2"}},
      {{"t.inp", "missing.csv"}, {"Error: cannot read the table missing.csv: No such file or directory"}},
      {{"t.inp", "folder.csv"}, {"Error: cannot read the table folder.csv: Is a directory"}},
      {{"none.inp", "T=1"}, {"Error: cannot read the template none.inp: No such file or directory"}},
      {{"t.inp", "empty.csv"}, {"Error: empty.csv: no row of values after the header line"}},
      {{"t.inp", "T=1:1000:1", "P=0:1000:1"},
       {"Error: the parameters make 1001000 cases (1000 x 1001), more than the 1000000 a grid makes"}},
      {{"t.inp", "lines.csv", "P=1"},
       {"Error: lines.csv: the value of T in row 2 holds a line end, which a param line cannot hold"}},
      {{"t.inp", "T=1,2\n3", "P=1"}, {"Error: T: the list holds a line end, which a param line cannot hold"}},
      {{"t.inp", "T=1", "P=1", "/into"}, {"Error: /into needs a value: /into=..."}},
      {{"t.inp"}, {"Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)"}},
      // A word that is no list and no file, a misspelt option, korva words
      // that korva would refuse.
      {{"t.inp", "T-in=1,2,3", "P=1"},
       {"Error: T-in=1,2,3, taken for a list as no file has that name: a list is NAME=v1,v2,... or "
        "NAME=FROM:TO:STEP, NAME of letters, digits and _"}},
      {{"t.inp", "T=1", "P=1", "/inot=x"}, {"Error: unknown option /inot=x for ksweep grid (did you mean /into=?)"}},
      {{"t.inp", "T=1", "P=1", "/batch", "/btach"},
       {"Error: unknown option /btach for ksweep grid (did you mean /batch?)"}},
      {{"t.inp", "T=1", "/batch", "P=1"}, {"Error: korva would refuse the words /batch P=1: unrecognized option: P=1"}},
      {{"t.inp", "T=1", "P=1", "/insert"},
       {"Error: korva would refuse the words /insert: incorrect or missing argument for option </insert>"}},
  };
  // Taken once, after the inputs are made, so a name left behind by one case also fails the cases
  // after it.
  const std::vector<std::string> before = harness::list_dir(site.run);
  // With /out, a refusal leaves no case file either.
  for (const bool out : {false, true}) {
    for (const auto& c : cases) {
      std::vector<std::string> args{"grid"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      // Added last, so the words under test keep their order. The expected messages stay the same:
      // korva's refused words are still "/batch P=1", without /out.
      if (out) args.push_back("/out=study.txt");
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 1) << c.args[1];
      EXPECT_EQ(r.out, "") << c.args[1];
      EXPECT_EQ(harness::lines_of(r.err), c.err) << c.args[1];
      EXPECT_EQ(harness::list_dir(site.run), before) << c.args[1];
    }
  }
  // A refused grid redirected into the case file leaves it empty, and an
  // empty case file is refused in its turn.
  const harness::ProcessResult r = harness::run_program_into(in_run("study.txt"), harness::ksweep_exe(),
                                                             {"grid", "t.inp", "T=1,2"}, site.run);
  // The template needs {P} and only T is given, so grid fails after the redirection has already
  // created study.txt.
  EXPECT_EQ(r.status, 1);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, harness::text_mode("Error: the case file study.txt holds no korva line\n"));
  // The refusal must come before run makes anything of its own beside the case file.
  EXPECT_FALSE(has("study.txt.sweep"));
}

// A folder name that a value makes and that cannot be one, a pattern that
// cannot be read, and one runid twice in one folder: refused before any
// folder or input is made, with the case and its value.
TEST_F(Grid, FoldersOfValuesThatCannotBeAreRefused) {
  // Both placeholders are used, so giving T and P satisfies the template and what remains to
  // refuse is in the /into or /runid pattern.
  put("t.inp", "T={T} P={P}\n");
  // The tab comes through a table; as row 2 it becomes case 2.
  put("tab.csv", "T\n1\na\tb\n");
  // One byte over the limit by itself; with the x of the pattern the folder name is 257 bytes
  // against 255.
  const std::string too_long(256, 'n');
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // Where a value is at fault, a good one comes before it, so the message must pick out case 2 and
  // not just the first. In the last entry x1/../y and x2/../y are both the folder y, so the runid
  // r1 is there twice, although the two spellings differ. Not const, as entries are added below
  // for one platform.
  std::vector<Refusal> refusals = {
      {{"T=1,..", "P=1", "/into=x/{T}"},
       "Error: /into=x/{T}: case 2 (T=.. P=1) gets the folder x/.., which grid refuses: the value of T makes the "
       "folder name \"..\""},
      {{"T=1,.", "P=1", "/into=x/{T}"},
       "Error: /into=x/{T}: case 2 (T=. P=1) gets the folder x/., which grid refuses: the value of T makes the folder "
       "name \".\""},
      {{"T=1,", "P=1", "/into=x/{T}/y"},
       "Error: /into=x/{T}/y: case 2 (T= P=1) gets the folder x//y, which grid refuses: the value of T leaves a folder "
       "name empty"},
      {{"T=1", "P=1,a/b", "/into=x{T}_{P}"},
       "Error: /into=x{T}_{P}: case 2 (T=1 P=a/b) gets the folder x1_a/b, which grid refuses: the value of P holds "
       "\"/\""},
      {{"T=1", "P=1,a\\b", "/into=x{P}"},
       "Error: /into=x{P}: case 2 (T=1 P=a\\b) gets the folder xa\\b, which grid refuses: the value of P holds "
       "\"\\\""},
      {{"tab.csv", "P=1", "/into=x{T}"},
       "Error: /into=x{T}: case 2 (\"T=a\tb\" P=1) gets the folder \"xa\tb\", which grid refuses: the value of T holds "
       "a control character"},
      {{"T=1," + too_long, "P=1", "/into=x{T}"},
       "Error: /into=x{T}: case 2 (T=" + too_long + " P=1) gets the folder x" + too_long +
           ", which grid refuses: the value of T makes a folder name longer than 255 bytes"},
      {{"T=1", "P=1", "/into=x{T"}, "Error: /into=x{T: column 2: a { that no } closes on its line (write {{ for a brace)"},
      {{"T=1", "P=1", "/into=x}"}, "Error: /into=x}: column 2: a } that no { opens (write }} for a brace)"},
      {{"T=1", "P=1", "/into=x{Q}"}, "Error: /into=x{Q}: column 2: no parameter gives {Q}"},
      {{"T=1,2", "P=1,2", "/into=x{T}", "/runid=r{T}"},
       "Error: /runid=r{T}: cases 1 (T=1 P=1) and 2 (T=1 P=2) both get the runid r1 in the folder x1"},
      // One folder however the values spell it.
      {{"T=1,2", "P=1", "/into=x{T}/../y", "/runid=r{P}"},
       "Error: /runid=r{P}: cases 1 (T=1 P=1) and 2 (T=2 P=1) both get the runid r1 in the folder x2/../y"},
  };
  // Tested at run time, so these entries compile on every platform. A backslash in a value is in
  // the list above because it is refused everywhere.
  if (platform::kNativeSeparator == '\\') {
    // What Windows refuses in a name, or keeps otherwise than as written.
    refusals.push_back({{"T=1,a:b", "P=1", "/into=x{T}"},
                        "Error: /into=x{T}: case 2 (T=a:b P=1) gets the folder xa:b, which grid refuses: the value of T "
                        "holds \":\""});
    // The folder would be made as xa, not under the name that was asked for.
    refusals.push_back({{"T=1,a.", "P=1", "/into=x{T}"},
                        "Error: /into=x{T}: case 2 (T=a. P=1) gets the folder xa., which grid refuses: the value of T "
                        "makes the folder name xa., whose last \".\" Windows drops"});
    // The pattern has no x before {T}: only the whole name con is a device, and xcon would be an
    // ordinary folder.
    refusals.push_back({{"T=1,con", "P=1", "/into={T}"},
                        "Error: /into={T}: case 2 (T=con P=1) gets the folder con, which grid refuses: the value of T "
                        "makes the folder name con, which Windows keeps for a device"});
  }
  // Case 1 of x/{T} is valid, so making folders while still checking would leave x here before
  // case 2 is refused.
  const std::vector<std::string> before = harness::list_dir(site.run);
  for (const Refusal& c : refusals) {
    std::vector<std::string> args{"grid", "t.inp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    // Compares the entire stream, so a second message or a missing line end fails too.
    EXPECT_EQ(r.err, harness::text_mode(c.err + "\n"));
    EXPECT_EQ(harness::list_dir(site.run), before) << c.err;
  }
}

}  // namespace

// A hostile or broken installation: registry contents that hold no usable
// top, a help file of NUL bytes and endless lines, an engine that crashes or
// leaves a completion-code file of junk. korva ends as the rules say and
// loses no file it did not mean to remove.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::read_file;
using harness::text_mode;

class BrokenInstall : public SiteTest {
 protected:
  // Files of an earlier run that this run must leave as they are.
  void put_earlier() const {
    for (const char* name : {"case.def", "case.sta", "case.log", "case.keep", "other.rep"})
      harness::write_file(in_run(name), std::string("earlier ") + name);
  }
  void expect_earlier(const std::vector<const char*>& names, const std::string& what) const {
    for (const char* name : names)
      EXPECT_EQ(read_file(in_run(name)), std::string("earlier ") + name) << what << ": " << name;
  }
};

// A top too long for any buffer it is read into is no top at all.
TEST_F(BrokenInstall, EnormousRegistryValueIsNoTop) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  put_earlier();
  harness::Registry registry;
  registry.product_top = std::string(70000, 'k');
  harness::set_registry(registry);

  harness::ProcessResult r = korva({"case"});
  EXPECT_EQ(r.status, harness::kFatalStatus) << r.err;
  EXPECT_EQ(r.err, text_mode("Registry entry for KORTOP not found\n") + harness::registry_file_line());
  expect_earlier({"case.def", "case.sta", "case.log", "case.keep", "other.rep"}, "enormous top");

  // The expansion fails; the help it then shows finds no top either.
  r = korva({"case", "/qsub=${kortop}"});
  EXPECT_EQ(r.status, harness::kFatalStatus);
  EXPECT_EQ(r.err, text_mode("Fatal: No such environment variable\n       or Registry entry for\nkortop\n"
                             "Fatal: Registry entry for kortop not found.\n") +
                       harness::registry_file_line());
}

#ifndef _WIN32
// The posix registry file cut short, of binary junk, of one endless line, or
// no regular file at all.
TEST_F(BrokenInstall, BrokenRegistryFiles) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  put_earlier();
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n";
  std::string escaped_top;
  for (const char c : site.top) escaped_top += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
  const std::string whole = header + key + "\"kortop\"=\"" + escaped_top + "\"";
  std::string junk;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) junk += char((seed = seed * 1103515245u + 12345u) >> 16);
  struct Row {
    const char* what;
    std::string contents;  // written to the registry file, unless path is set
    std::string path;
    bool usable;
  };
  const Row rows[] = {
      {"cut inside the value", whole.substr(0, whole.size() - 3), "", false},
      {"cut inside the header", header.substr(0, 20), "", false},
      {"cut inside the key", header + key.substr(0, 30), "", false},
      {"cut right after the value", whole, "", true},
      {"binary junk", junk, "", false},
      {"junk after a good header", header + junk, "", false},
      {"the value after junk lines", header + junk + "\n" + key + "\"kortop\"=\"" + escaped_top + "\"\n", "", true},
      {"one endless line", header + std::string(8 << 20, '['), "", false},
      {"UTF-16 cut to an odd length", std::string("\xff\xfe", 2) + std::string("W\0i\0n\0", 6) + "d", "", false},
      {"a directory", "", site.run, false},
      {"endless zeros", "", "/dev/zero", false},
  };
  const std::string file = join(site.root, "broken.reg");
  for (const Row& row : rows) {
    std::string path = row.path;
    if (path.empty()) {
      harness::write_file(file, row.contents);
      path = file;
    }
    const harness::ProcessResult r = korva({"case"}, {{"KORVA_REGISTRY", path}});
    if (row.usable) {
      EXPECT_EQ(r.status, 0) << row.what << "\n" << r.err;
      EXPECT_EQ(read_file(in_run("case.sta")), "F - korinp=case\n") << row.what;
      put_earlier();
    } else {
      EXPECT_EQ(r.status, harness::kFatalStatus) << row.what << "\n" << r.err;
      EXPECT_EQ(r.err, "Registry entry for KORTOP not found\n" + harness::registry_file_line(path)) << row.what;
      expect_earlier({"case.def", "case.sta", "case.log", "case.keep", "other.rep"}, row.what);
    }
  }
}
#endif

// The help file is the installation's: NUL bytes and a line of a megabyte
// are shown piece by piece, and the display comes to its end.
TEST_F(BrokenInstall, HelpFileWithNulBytesAndEndlessLines) {
  const std::string megabyte(1 << 20, 'y');
  harness::write_file(join(join(site.top, "xeq"), "korva.help"),
                      std::string("first\0hidden\n", 13) + "second\n" + megabyte + "\n" + std::string(300, '\0') + "\nlast");
  const harness::ProcessResult r = korva({"/?"}, {}, "\n\n\n");
  EXPECT_EQ(r.status, 0);
  std::size_t ys = 0;
  for (const char c : r.err) ys += c == 'y';
  EXPECT_EQ(ys, megabyte.size());
  const std::string last = "last";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last);
  EXPECT_NE(r.err.find("second"), std::string::npos);
  // One piece of 255 characters a line: thousands of pages, each prompted.
  std::size_t prompts = 0;
  for (std::size_t at = r.err.find("Press Enter"); at != std::string::npos; at = r.err.find("Press Enter", at + 1))
    ++prompts;
  EXPECT_GE(prompts, megabyte.size() / 255 / 21);
}

// What the engine leaves decides the final status; the files of the run
// that korva does not remove stay whatever the engine did.
TEST_F(BrokenInstall, EngineThatCrashesOrLeavesJunk) {
  std::string junk_lines;
  for (int i = 0; i < 100000; ++i) junk_lines += "junk \\x00\\xff\\r line " + std::to_string(i) + "\\n";
  struct Row {
    const char* what;
    std::vector<std::string> directives;
    std::string status;  // the final line of case.sta, text mode
  };
  const Row rows[] = {
      {"crash after a code", {"cod KORCOD=1\\nKORRTYP=1\\n", "crash"}, "F - korinp=case\n"},
      {"crash before any code", {"crash"}, "3 - korinp=case\n"},
      {"never writes a code", {"print working\\n"}, "3 - korinp=case\n"},
      {"removes the code file", {"remove case.cod"}, "B - korinp=case\n"},
      {"megabytes of junk, the code at the end", {"cod " + junk_lines + "KORCOD=4\\nKORRTYP=2"}, "F - korinp=case\n"},
      {"binary around the keys", {"cod \\x00\\xff\\rKORCOD=2\\x00KORRTYP=7\\xfe\\n"}, "F - korinp=case\n"},
      {"a number of megabytes", {"cod KORCOD=" + std::string(3 << 20, '9') + "\\nKORRTYP=1\\n"}, "3 - korinp=case\n"},
      {"a key without a number", {"cod KORCOD=\\nKORRTYP=2\\n"}, "3 - korinp=case\n"},
      {"exit with a large status", {"cod KORCOD=1\\nKORRTYP=2\\n", "exit 255"}, "F - korinp=case\n"},
  };
  for (const Row& row : rows) {
    harness::write_input(in_run("case.inp"), row.directives);
    harness::write_file(in_run("case.rp1"), "part one\n");
    put_earlier();
    const harness::ProcessResult r = korva({"case"});
    EXPECT_EQ(r.status, 0) << row.what << "\n" << r.err.substr(0, 300);
    EXPECT_EQ(read_file(in_run("case.sta")), text_mode(row.status)) << row.what;
    EXPECT_EQ(read_file(in_run("case.rep")), "part one\n") << row.what;
    EXPECT_EQ(read_file(in_run("case.rp1")), "part one\n") << row.what;
    expect_earlier({"case.log", "case.keep", "other.rep"}, row.what);
    EXPECT_NE(r.out.find(text_mode("Total problem time for: korva case\n")), std::string::npos) << row.what;
    EXPECT_FALSE(harness::exists(in_run("case.lck"))) << row.what;
  }
}

}  // namespace

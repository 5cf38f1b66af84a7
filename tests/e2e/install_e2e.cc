// The install rules: the layout of an installed top, its registry export,
// and a run of the installed korva once the export is registered.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/site.h"

namespace {

using harness::exists;
using harness::join;
using harness::read_file;

#ifdef _WIN32
const char* const kExe = ".exe";
const char* const kExportLineEnd = "\r\n";  // as regedit writes it
#else
const char* const kExe = "";
const char* const kExportLineEnd = "\n";
#endif

class Install : public SiteTest {};

TEST_F(Install, LaysOutTheTopWritesItsExportAndRunsOnceRegistered) {
  // Laid out by the install_top step of ctest: cmake --install into it.
  const std::string top = join(harness::binary_dir(), "install-top");
  if (!exists(join(top, "korva.reg"))) GTEST_SKIP() << "no installation at " << top << " (ctest lays it out)";
  const std::string xeq = join(top, "xeq");
  EXPECT_TRUE(exists(join(xeq, std::string("korva") + kExe)));
  EXPECT_TRUE(exists(join(xeq, std::string("kstime") + kExe)));
  EXPECT_EQ(read_file(join(xeq, "korva.help")), read_file(join(join(harness::source_dir(), "xeq"), "korva.help")));

  const std::string eol = kExportLineEnd;
  EXPECT_EQ(read_file(join(top, "korva.reg")),
            "Windows Registry Editor Version 5.00" + eol + eol +
                "[HKEY_LOCAL_MACHINE\\" + harness::kProductKey + "]" + eol + "\"kortop\"=\"" +
                harness::registry_escape(top) + "\"" + eol);

  // The engine of the installation is not ours: the stand-in plays it.
  harness::copy_program(harness::standin_exe(), join(xeq, "ksmain.exe"));
  harness::EnvChanges env;
  harness::clear_registry();
#ifdef _WIN32
  const harness::ProcessResult imported =
      harness::run_program("C:\\windows\\system32\\reg.exe", {"import", join(top, "korva.reg")}, top);
  ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
#else
  env.push_back({"KORVA_REGISTRY", join(top, "korva.reg")});
#endif

  const std::string& run = site.run;
  harness::write_input(join(run, "case.inp"), {harness::kFinished});
  const harness::ProcessResult r = harness::run_program(join(xeq, std::string("korva") + kExe), {"case"}, run, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(join(run, "case.sta")), harness::text_mode("F - korinp=case\n"));
  const std::vector<std::string> engine = harness::read_args(join(run, "engine.args"));
  ASSERT_FALSE(engine.empty()) << "the installed engine did not run: " << r.err;
  EXPECT_EQ(engine[0], join(xeq, "ksmain.exe")) << "the engine of the registered top";

  const harness::ProcessResult usage = harness::run_program(join(xeq, std::string("kstime") + kExe), {}, run, env);
  EXPECT_EQ(usage.out.substr(0, 12 + std::string(harness::kTextLineEnd).size() - 1), harness::text_mode("\nUse KSTIME ")) << usage.out;
}

}  // namespace

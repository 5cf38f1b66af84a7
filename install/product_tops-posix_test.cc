// The product key without its "kortop" value in the posix registry file, as
// an uninstall might leave it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "install/product_tops.h"
#include "tests/harness/harness.h"

namespace {

TEST(ProductTopKey, PresentWithoutValue) {
  const std::string file = harness::join(harness::make_scratch_dir(), "registry.reg");
  harness::write_file(file,
                      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim]\n\"kortop\"=\"/base\"\n");
  harness::set_env("KORVA_REGISTRY", file);
  std::string top = "stale";
  EXPECT_EQ(read_product_top(top, 260), 1);
  EXPECT_EQ(top, "");
  EXPECT_EQ(read_base_top(top, 260), 0);
  EXPECT_EQ(top, "/base");
  harness::clear_registry();
}

}  // namespace

// The product key made without its "kortop" value in the Windows registry, as
// an uninstall might leave it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "install/product_tops.h"
#include "tests/harness/harness.h"

namespace {

TEST(ProductTopKey, PresentWithoutValue) {
  harness::set_registry({{}, {}, "C:\\base"});
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  std::string top = "stale";
  EXPECT_EQ(read_product_top(top, 260), 1);
  EXPECT_EQ(top, "");
  EXPECT_EQ(read_base_top(top, 260), 0);
  EXPECT_EQ(top, "C:\\base");
  harness::clear_registry();
}

}  // namespace

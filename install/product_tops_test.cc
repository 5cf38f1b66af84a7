/*
 * Drives both top readers against a registry filled by the harness and checks status and text
 * together. One test varies which tops exist and which product mode is set; the other varies the
 * size offered. Registry and mode outlive a test, so the fixture resets both afterwards.
 */
#include "install/product_tops.h"

#include <gtest/gtest.h>

#include <string>

#include "install/version.h"
#include "tests/harness/harness.h"

namespace {

struct ProductTops : ::testing::Test {
  void TearDown() override {
    ZEVER_SET_PRODUCT_MODE(1);
    harness::clear_registry();
  }
};

struct Read {
  int status;
  std::string top;
};

Read product(int size) {
  // Starts from a status and a text that no case expects, so a reader that leaves either one
  // untouched fails the comparison.
  Read r{-1, "stale text"};
  r.status = read_product_top(r.top, size);
  return r;
}

Read base(int size) {
  Read r{-1, "stale text"};
  r.status = read_base_top(r.top, size);
  return r;
}

TEST_F(ProductTops, EachReaderItsOwnKey) {
  const struct {
    harness::Registry registry;
    int product_mode;
    Read product, base;
  } kCases[] = {
      {{"/opt/sim", "/opt/mix", "/opt/base"}, 1, {0, "/opt/sim"}, {0, "/opt/base"}},
      {{"/opt/sim", "/opt/mix", "/opt/base"}, 2, {0, "/opt/mix"}, {0, "/opt/base"}},
      {{"/opt/sim", {}, {}}, 1, {0, "/opt/sim"}, {1, ""}},
      {{{}, {}, "/opt/base"}, 1, {1, ""}, {0, "/opt/base"}},
      {{"/opt/sim", {}, "/opt/base"}, 2, {1, ""}, {0, "/opt/base"}},
      {{{}, {}, {}}, 1, {1, ""}, {1, ""}},
  };
  // Registry and mode are both set anew for each row, so no row depends on the one before it.
  for (const auto& c : kCases) {
    harness::set_registry(c.registry);
    ZEVER_SET_PRODUCT_MODE(c.product_mode);
    const Read p = product(256);
    const Read b = base(260);
    EXPECT_EQ(p.status, c.product.status) << c.product.top << " mode " << c.product_mode;
    EXPECT_EQ(p.top, c.product.top) << "mode " << c.product_mode;
    EXPECT_EQ(b.status, c.base.status) << c.base.top;
    EXPECT_EQ(b.top, c.base.top);
  }
}

// The top and its terminator must fit the offered size; else the reader
// fails and leaves the buffer empty.
TEST_F(ProductTops, TopMustFitTheBuffer) {
  // The product top is a slash plus 255 letters, 256 characters, so it needs size 257. The base
  // top is one shorter, 255 characters, and fits in 256 but not in 255.
  const std::string top(255, 'k');
  harness::set_registry({"/" + top, {}, "/" + top.substr(1)});
  EXPECT_EQ(product(256).status, 1);
  EXPECT_EQ(product(256).top, "");
  EXPECT_EQ(product(257).status, 0);
  EXPECT_EQ(product(257).top, "/" + top);
  EXPECT_EQ(base(256).status, 0);
  EXPECT_EQ(base(255).status, 1);
  EXPECT_EQ(base(255).top, "");
  EXPECT_EQ(product(0).status, 1);
  EXPECT_EQ(product(-1).status, 1);
}

}  // namespace

/*
 * Checks the escaping of text for HTML and the percent-encoding of names for URLs.
 */
#include "sweep/report_page.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

TEST(PageText, EscapesAndUrls) {
  EXPECT_EQ(html_text("a<b>&\"c\" 'd'"), "a&lt;b&gt;&amp;&quot;c&quot; &#39;d&#39;");
  EXPECT_EQ(url_part("c 1&x%/y:z~.-_"), "c%201%26x%25%2Fy%3Az~.-_");
}

}  // namespace
}  // namespace sweep

#include "sweep/report_page.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// The CSV quotes a field only when it must (RFC 4180), and every row has
// a field for each parameter and value any row has.
TEST(TableCsv, QuotesAndColumns) {
  PageRow a;
  a.line = 1;
  a.folder = "studies/a,b";
  a.runid = "say \"hi\"";
  a.outcome = Outcome::done;
  a.start = 1800000000;
  a.wall = 2.25;
  a.code = "1";
  a.host = "n1";
  a.parameters = {{"T", "300"}};
  a.values = {{"duty", "1.5"}};
  PageRow b;
  b.line = 2;
  b.folder = ".";
  b.runid = "two\nlines";
  b.outcome = Outcome::lost;
  b.scheduler = "NODE_FAIL";
  b.attempts = 2;
  b.parameters = {{"P", "a b"}, {"T", "325"}};
  EXPECT_EQ(table_csv({a, b}),
            "line,folder,runid,T,P,outcome,attempts,code,runtype,wall,host,duty\r\n"
            "1,\"studies/a,b\",\"say \"\"hi\"\"\",300,,done,,1,,2.2,n1,1.5\r\n"
            "2,.,\"two\nlines\",325,a b,lost (NODE_FAIL),2,,,,,\r\n");
}

TEST(PageText, EscapesAndUrls) {
  EXPECT_EQ(html_text("a<b>&\"c\" 'd'"), "a&lt;b&gt;&amp;&quot;c&quot; &#39;d&#39;");
  EXPECT_EQ(url_part("c 1&x%/y:z~.-_"), "c%201%26x%25%2Fy%3Az~.-_");
}

}  // namespace
}  // namespace sweep

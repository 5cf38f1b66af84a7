#include "sweep/answer_table.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// The CSV quotes a field only when it must (RFC 4180), and every row has a
// field for each parameter any case has and each value line.
TEST(TableCsv, QuotesAndColumns) {
  CaseFile file;
  file.folders = {{"/s", "."}};
  Case a;
  a.line = 1;
  a.runid = "say \"hi\"";
  a.params = "T=300";
  Case b;
  b.line = 2;
  b.runid = "two\nlines";
  b.params = parameters_text({{"P", "a b"}, {"T", "325"}});
  file.cases = {a, b};
  ValueLine duty;
  duty.name = "duty";
  file.values = {duty};

  Record ra;
  ra.folder = "studies/a,b";
  ra.runid = a.runid;
  ra.outcome = Outcome::done;
  ra.start = 1800000000;
  ra.wall = 2.25;
  ra.code = "1";
  ra.host = "n1";
  Record rb;
  rb.folder = ".";
  rb.runid = b.runid;
  rb.attempts.resize(2);
  CaseView va = case_view(file.cases[0], ra), vb = case_view(file.cases[1], rb);
  va.values = {"1.5"};
  vb.values = {""};
  vb.queue = QueueState::lost;
  vb.scheduler = "NODE_FAIL";

  const TableColumns columns = table_columns(file);
  EXPECT_EQ(table_header(columns, TableFormat::csv) + table_row(columns, va, TableFormat::csv) +
                table_row(columns, vb, TableFormat::csv),
            "line,folder,runid,T,P,outcome,attempts,code,runtype,wall,host,duty\r\n"
            "1,\"studies/a,b\",\"say \"\"hi\"\"\",300,,done,1,1,,2.250,n1,1.5\r\n"
            "2,.,\"two\nlines\",325,a b,lost (NODE_FAIL),2,,,,,\r\n");
}

}  // namespace
}  // namespace sweep

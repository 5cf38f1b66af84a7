#include "sweep/answer_table.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/parallel_reads.h"
#include "sweep/file_text.h"
#include "sweep/summary.h"

namespace sweep {

namespace {

// The values of this many cases are read, printed and let go at a time.
constexpr std::size_t kBlock = 16384;

// RFC 4180 ends its lines with CR LF; the Windows build's standard output
// adds the CR to each line feed itself.
const char* const kCsvLineEnd = platform::kNativeSeparator == '\\' ? "\n" : "\r\n";

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 32) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// A whole number (a completion code, a run type) or a value read as a
// number: itself in JSON; null when empty.
std::string json_number(const std::string& text) { return text.empty() ? "null" : text; }

std::string wall_text(const Record& r) {
  if (!r.start) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", r.wall);
  return text;
}

// A case whose last run left results of its own to read values from:
// before the engine starts korva seeds the completion code file and removes
// the results of an earlier run, so a record with a completion code tells
// of them. A refused or busy korva, or one that could not start, left the
// earlier run's report; a submitted case that is queued, running or
// lost, or a changed one, has no code.
bool ran(const Record& r) { return !r.code.empty(); }

std::vector<std::string> header_of(const TableColumns& columns) {
  std::vector<std::string> header{"line", "folder", "runid"};
  header.insert(header.end(), columns.params.begin(), columns.params.end());
  for (const char* name : {"outcome", "attempts", "code", "runtype", "wall", "host"}) header.push_back(name);
  header.insert(header.end(), columns.values.begin(), columns.values.end());
  return header;
}

// The fields joined; a CSV line ends with csv_end.
std::string joined_line(const std::vector<std::string>& fields, TableFormat format, const char* csv_end = kCsvLineEnd) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += format == TableFormat::csv ? "," : "\t";
    line += format == TableFormat::csv ? csv_field(fields[i]) : escape_value(fields[i]);
  }
  return line + (format == TableFormat::csv ? csv_end : "\n");
}

std::vector<std::string> row_fields(const TableColumns& columns, const Case& c, const Record& r,
                                    const std::vector<std::string>& values) {
  const std::string attempts = std::to_string(attempt_count(r));
  const std::string outcome = outcome_text(shown_state(r), outcome_note(r));
  std::vector<std::string> fields{std::to_string(c.line), r.folder, r.runid};
  for (const std::string& name : columns.params) {
    const std::string* value = parameter_value(c.params, name);
    fields.push_back(value ? *value : "");
  }
  for (const std::string* field : {&outcome, &attempts, &r.code, &r.run_type}) fields.push_back(*field);
  fields.push_back(wall_text(r));
  fields.push_back(r.host);
  fields.insert(fields.end(), values.begin(), values.end());
  return fields;
}

std::string row_text(const TableColumns& columns, const Case& c, const Record& r,
                     const std::vector<std::string>& values, TableFormat format) {
  if (format == TableFormat::json) {
    const std::string attempts = std::to_string(attempt_count(r));
    const std::string outcome = outcome_text(shown_state(r), outcome_note(r));
    std::string line = "{\"line\":" + std::to_string(c.line) + ",\"folder\":" + json_string(r.folder) +
                       ",\"runid\":" + json_string(r.runid) + ",\"parameters\":{";
    for (std::size_t i = 0; i < c.params.size(); ++i)
      line += (i ? "," : "") + json_string(c.params[i].name) + ":" + json_string(c.params[i].value);
    line += "},\"outcome\":" + json_string(outcome) + ",\"attempts\":" + attempts + ",\"code\":" + json_number(r.code) +
            ",\"runtype\":" + json_number(r.run_type) + ",\"wall\":" + json_number(wall_text(r)) +
            ",\"host\":" + json_string(r.host) + ",\"values\":{";
    for (std::size_t i = 0; i < columns.values.size(); ++i)
      line += (i ? "," : "") + json_string(columns.values[i]) + ":" + json_number(values[i]);
    return line + "}}\n";
  }
  return joined_line(row_fields(columns, c, r, values), format);
}

}  // namespace

std::vector<std::string> parameter_names(const CaseFile& file) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Case& c : file.cases)
    for (const Parameter& p : c.params)
      if (seen.insert(p.name).second) names.push_back(p.name);
  return names;
}

TableColumns table_columns(const CaseFile& file) {
  TableColumns columns;
  columns.params = parameter_names(file);
  for (const ValueLine& v : file.values) columns.values.push_back(v.name);
  return columns;
}

std::string csv_header(const TableColumns& columns) {
  return joined_line(header_of(columns), TableFormat::csv, "\r\n");
}

std::string csv_row(const TableColumns& columns, const Case& c, const Record& r, const std::vector<std::string>& values) {
  return joined_line(row_fields(columns, c, r, values), TableFormat::csv, "\r\n");
}

std::vector<std::string> case_values(const CaseFile& file, const Case& c, const Record& record) {
  if (!ran(record)) return std::vector<std::string>(file.values.size());
  return read_values(file.folders[c.folder].path, c.runid, file.values);
}

void print_answer_table(std::FILE* out, const CaseFile& file, TableFormat format, const std::vector<Record>* states) {
  const TableColumns columns = table_columns(file);
  if (format != TableFormat::json) std::fputs(joined_line(header_of(columns), format).c_str(), out);
  std::vector<std::vector<std::string>> values(kBlock);
  for (std::size_t from = 0; from < file.cases.size(); from += kBlock) {
    const std::size_t to = std::min(file.cases.size(), from + kBlock);
    const std::vector<Record> block = states ? std::vector<Record>() : read_case_records(file, from, to);
    const Record* records = states ? &(*states)[from] : block.data();
    read_in_parallel(to - from, [&](std::size_t a, std::size_t b) {
      for (std::size_t i = a; i < b; ++i) values[i] = case_values(file, file.cases[from + i], records[i]);
    });
    for (std::size_t i = from; i < to; ++i) {
      const std::string row = row_text(columns, file.cases[i], records[i - from], values[i - from], format);
      std::fwrite(row.data(), 1, row.size(), out);
    }
  }
}

}  // namespace sweep

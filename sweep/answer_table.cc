/*
 * Prints a case file as a table, a row per case, in CSV, tab-separated lines or JSON. The columns
 * are worked out once from the whole file, and then each view becomes a row by the same column
 * list that makes the header, so names and fields stay aligned. CSV and tab-separated rows are a
 * list of fields, joined and escaped at the end; JSON rows are built directly, since their groups
 * are nested objects.
 */
#include "sweep/answer_table.h"

#include <cstdio>
#include <unordered_set>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/start_cases.h"
#include "sweep/summary.h"

namespace sweep {

const char* csv_stream_end() { return platform::kNativeSeparator == '\\' ? "\n" : "\r\n"; }

// Quotes inside are doubled: say "hi" becomes "say ""hi""". A line break stays as it is within the
// quotes, so one row can span several lines of output.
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
        // Compared as unsigned: where char is signed, the bytes of UTF-8 text above 127 would be
        // negative and be escaped as control characters. They pass through unchanged.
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

namespace {

const char* const kCsvLineEnd = csv_stream_end();

// A whole number (a completion code, a run type) or a value read as a
// number: itself in JSON; null when empty.
std::string json_number(const std::string& text) { return text.empty() ? "null" : text; }

// The columns of the table, in their order. A column is one field, or a
// group of a field per name: the parameters (a case's own, by name, in
// JSON) and the values. JSON gives a number column's fields as numbers.
enum class Group { none, from, params, values };
// The group decides how a column is filled: field is called only for none and from, and is null
// for params and values, whose fields come from the view by name or index. A column added with a
// null field must therefore be one of those two.
struct TableColumn {
  const char* name;
  Group group;
  bool number;
  std::string (*field)(const CaseView& view);
};
// Header, rows and JSON objects all follow this order, so moving an entry moves it in each format.
constexpr TableColumn kTableColumns[] = {
    {"line", Group::none, true, [](const CaseView& v) { return std::to_string(v.c->line); }},
    {"folder", Group::none, false, [](const CaseView& v) { return v.record.folder; }},
    {"runid", Group::none, false, [](const CaseView& v) { return v.record.runid; }},
    {"from", Group::from, false, from_runid},  // these two only of a file of chains
    {"added", Group::from, false, [](const CaseView& v) { return std::string(v.c->added ? "yes" : ""); }},
    {"parameters", Group::params, false, nullptr},
    {"outcome", Group::none, false, [](const CaseView& v) { return outcome_text(shown_state(v), outcome_note(v)); }},
    {"attempts", Group::none, true, [](const CaseView& v) { return std::to_string(attempt_count(v)); }},
    {"code", Group::none, true, [](const CaseView& v) { return v.record.code; }},
    {"runtype", Group::none, true, [](const CaseView& v) { return v.record.run_type; }},
    {"wall", Group::none, true, [](const CaseView& v) { return v.record.start ? seconds_text(v.record.wall) : ""; }},
    {"host", Group::none, false, [](const CaseView& v) { return v.record.host; }},
    {"values", Group::values, true, nullptr},
};

// The fields of the header (no view) or of a view's row: a column's name
// or field, or a group's names or fields, in their order.
std::vector<std::string> fields_of(const TableColumns& columns, const CaseView* view) {
  std::vector<std::string> fields;
  for (const TableColumn& column : kTableColumns) {
    if (column.group == Group::from && !columns.from) continue;
    if (column.group == Group::none || column.group == Group::from) {
      fields.push_back(view ? column.field(*view) : column.name);
      continue;
    }
    const std::vector<std::string>& names = column.group == Group::params ? columns.params : columns.values;
    // Parsed once per row rather than once per name; the pointers taken below point into it.
    const Parameters params = view && column.group == Group::params ? parameters_of(view->c->params) : Parameters{};
    for (std::size_t i = 0; i < names.size(); ++i) {
      // A parameter this case does not have gives a null pointer and then an empty field, so the
      // later columns keep their places. With columns T and P, a case of T=300 alone gives 300 and
      // an empty field.
      const std::string* field = !view                          ? &names[i]
                                 : column.group == Group::values ? &view->values[i]
                                                                 : parameter_value(params, names[i]);
      fields.push_back(field ? *field : "");
    }
  }
  return fields;
}

// {"line":1,"folder":"...",...,"parameters":{"T":"300"},...,"values":{"duty":1.5}}
std::string json_row(const TableColumns& columns, const CaseView& v) {
  const auto pair = [](const std::string& name, const std::string& value, bool number) {
    return json_string(name) + ":" + (number ? json_number(value) : json_string(value));
  };
  std::string line;
  for (const TableColumn& column : kTableColumns) {
    if (column.group == Group::from && !columns.from) continue;
    // Comes after the skip above, so that a column left out leaves no stray comma.
    line += line.empty() ? "{" : ",";
    if (column.group == Group::none || column.group == Group::from) {
      line += pair(column.name, column.field(v), column.number);
      continue;
    }
    // A group is an object of its own.
    std::string fields;
    const auto add = [&](const std::string& name, const std::string& value) {
      fields += (fields.empty() ? "" : ",") + pair(name, value, column.number);
    };
    // Only the case's own parameters are written, where the other formats leave empty fields for
    // the rest. The values are written for every value line, null when empty.
    if (column.group == Group::params) {
      for (const Parameter& p : parameters_of(v.c->params)) add(p.name, p.value);
    } else {
      for (std::size_t i = 0; i < columns.values.size(); ++i) add(columns.values[i], v.values[i]);
    }
    line += json_string(column.name) + ":{" + fields + "}";
  }
  return line + "}\n";
}

// The fields joined; a CSV line ends with csv_end.
std::string joined_line(const std::vector<std::string>& fields, TableFormat format, const char* csv_end) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The separator goes before each field but the first, so an empty last field still shows as a
    // trailing comma or tab.
    if (i) line += format == TableFormat::csv ? "," : "\t";
    line += format == TableFormat::csv ? csv_field(fields[i]) : escape_value(fields[i]);
  }
  return line + (format == TableFormat::csv ? csv_end : "\n");
}

}  // namespace

// The set tells whether a name is new and the vector keeps the order: cases with T, then P and T,
// give T, P.
std::vector<std::string> parameter_names(const CaseFile& file) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Case& c : file.cases)
    for (const Parameter& p : parameters_of(c.params))
      if (seen.insert(p.name).second) names.push_back(p.name);
  return names;
}

// Walks every case of the file, so it is called once for a table and its result shared by the
// header and all rows.
TableColumns table_columns(const CaseFile& file) {
  TableColumns columns;
  columns.params = parameter_names(file);
  columns.from = has_chains(file);
  for (const ValueLine& v : file.values) columns.values.push_back(v.name);
  return columns;
}

std::string table_header(const TableColumns& columns, TableFormat format, const char* csv_end) {
  return format == TableFormat::json ? "" : joined_line(fields_of(columns, nullptr), format, csv_end);
}

std::string table_row(const TableColumns& columns, const CaseView& view, TableFormat format, const char* csv_end) {
  if (format == TableFormat::json) return json_row(columns, view);
  return joined_line(fields_of(columns, &view), format, csv_end);
}

bool print_answer_table(std::FILE* out, const CaseFile& file, TableFormat format, const ViewSettings& settings,
                        std::string* err) {
  const TableColumns columns = table_columns(file);
  bool header = true;
  // Takes the views a span at a time. The header waits for the first span, so a failure before any
  // view arrives leaves the output empty.
  const auto print = [&](std::span<CaseView> views) {
    if (header) std::fputs(table_header(columns, format, kCsvLineEnd).c_str(), out);
    header = false;
    for (const CaseView& view : views) {
      const std::string row = table_row(columns, view, format, kCsvLineEnd);
      // Written by its size, so a NUL byte in a row would not cut it short.
      std::fwrite(row.data(), 1, row.size(), out);
    }
  };
  // The caller's settings are const, so a copy asks for the values: the rows index view.values by
  // the value columns and need an entry for each.
  ViewSettings with_values = settings;
  with_values.values = true;
  return for_each_case(file, with_values, print, err);
}

}  // namespace sweep

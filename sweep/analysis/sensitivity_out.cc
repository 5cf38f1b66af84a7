/*
 * Writes a finished Sensitivity as text for a reader or as one row per figure for a program. The
 * text form builds a grid of cells per section, finds the column widths from it, then adds a line
 * on how many cases were used; warnings of all sections are gathered at the end. CSV and JSON
 * share one loop over the figures and give numbers with 17 digits where the text rounds them.
 * Nothing is computed anew here apart from percentages and the merging of equal counts.
 */
#include "sweep/analysis/sensitivity_out.h"

#include <cmath>
#include <cstdio>

#include "sweep/answer_table.h"

namespace sweep {

namespace {

// A figure as text: "0.314", "-1.5e-05"; "" for none.
std::string figure_text(double v, const char* form = "%.4g") {
  // NaN stands for a missing figure, and an empty text keeps it an empty field in CSV.
  if (std::isnan(v)) return "";
  char text[48];
  std::snprintf(text, sizeof text, form, v);
  return text;
}

// JSON has no NaN, so a missing figure becomes null. 17 significant digits are enough to read the
// same double back.
std::string json_figure(double v) { return std::isnan(v) ? "null" : figure_text(v, "%.17g"); }

// The measures of a table, in its columns' order, and how each is headed.
struct Column {
  const char* measure;
  const char* heading;
};
// The order here is the order of the printed columns and of the used line. done_share has no
// column, as cell_text puts it into the cell of the failure region.
constexpr Column kColumns[] = {
    {"spearman", "spearman"}, {"prcc", "prcc"}, {"mu_star", "mu*"}, {"mu", "mu"},   {"sigma", "sigma"},
    {"S1", "S1"},             {"ST", "ST"},     {"ks", "KS"},       {"failure_share", "failure region"},
};

// A text as wide as its column or wider still gets one blank, so neighbouring cells never run
// together.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// "0.314 [0.281, 0.347]", "0.314" without an interval, "-" for none; a
// failure region as "2.00 to 3.14 (100% of failures, 0% of done)".
std::string cell_text(const Section& s, const Figure& f) {
  if (std::isnan(f.estimate.value)) return "-";
  if (f.measure == "failure_share") {
    // The region needs a second figure from the same section, the share of done cases inside it.
    // The shares are fractions, so 0.314 is printed as 31%.
    const Figure* done = figure_of(s, f.input, "done_share");
    return figure_text(f.estimate.low) + " to " + figure_text(f.estimate.high) + " (" +
           figure_text(100 * f.estimate.value, "%.0f") + "% of failures, " +
           (done ? figure_text(100 * done->estimate.value, "%.0f") : "0") + "% of done)";
  }
  std::string text = figure_text(f.estimate.value, "%.3f");
  // A measure without an interval has NaN bounds, and testing low stands for both.
  if (!std::isnan(f.estimate.low))
    text += " [" + figure_text(f.estimate.low, "%.3f") + ", " + figure_text(f.estimate.high, "%.3f") + "]";
  // The mark ties a doubtful cell to the warnings printed below the tables.
  return text + (f.doubtful ? " !" : "");
}

// "used: spearman, prcc 4200 of 5120 cases; S1, ST 800 of 1024 blocks":
// the measures in their columns' order, those of one count together.
std::string used_text(const Section& s) {
  std::vector<std::pair<std::string, std::string>> groups;  // the count, the measures' headings
  for (const Column& c : kColumns) {
    // Its used and given are both just the number of failures, which says nothing about how much
    // of the sample was left.
    if (std::string(c.measure) == "failure_share") continue;
    std::size_t least = 0, most = 0, given = 0;
    const char* unit = "";
    bool any = false;
    for (const Figure& f : s.figures) {
      if (f.measure != c.measure) continue;
      // The first figure sets least, since the starting 0 would otherwise remain the minimum.
      // Inputs that used 790 and 800 of 800 effects give "790 to 800 of 800 effects".
      least = any ? std::min(least, f.used) : f.used, most = std::max(most, f.used);
      given = std::max(given, f.given), unit = f.unit, any = true;
    }
    if (!any) continue;
    const std::string count = (least == most ? "" : std::to_string(least) + " to ") + std::to_string(most) + " of " +
                              std::to_string(given) + " " + unit;
    // Only the group added last is compared, so measures share a count when they follow each other
    // among the columns present.
    if (!groups.empty() && groups.back().first == count)
      groups.back().second += std::string(", ") + c.heading;
    else
      groups.emplace_back(count, c.heading);
  }
  std::string text;
  for (const auto& [count, headings] : groups) text += (text.empty() ? "" : "; ") + headings + " " + count;
  return text.empty() ? "" : "  used: " + text + "\n";
}

std::string section_text(const Sensitivity& sens, const Section& s) {
  std::vector<const Column*> columns;
  // A column appears only when some input has a figure for it, so a study without a morris design
  // shows no mu columns.
  for (const Column& c : kColumns)
    for (const Figure& f : s.figures)
      if (f.measure == c.measure) {
        columns.push_back(&c);
        break;
      }
  // Row 0 is the heading and input k sits in row k + 1. Each row gets one cell per column, "-"
  // where there is no figure, so the widths can be indexed by column.
  std::vector<std::vector<std::string>> cells(sens.inputs.size() + 1);
  cells[0].push_back("input");
  for (const Column* c : columns) cells[0].push_back(c->heading);
  for (std::size_t k = 0; k < sens.inputs.size(); ++k) {
    cells[k + 1].push_back(sens.inputs[k]);
    for (const Column* c : columns) {
      const Figure* f = figure_of(s, sens.inputs[k], c->measure);
      cells[k + 1].push_back(f ? cell_text(s, *f) : "-");
    }
  }
  std::vector<std::size_t> width(columns.size() + 1, 0);
  // The 2 added to the longest cell is the gap between columns.
  for (const auto& row : cells)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size() + 2);
  std::string text = s.of == "outcome" ? "outcome (done or not):\n" : s.of + ":\n";
  for (const auto& row : cells) {
    std::string line = "  ";
    // The last cell is not padded, which keeps blanks off the line ends.
    for (std::size_t c = 0; c < row.size(); ++c) line += c + 1 < row.size() ? padded(row[c], width[c]) : row[c];
    text += line + "\n";
  }
  return text + used_text(s);
}

// The CSV heading. The rows and the JSON keys in sensitivity_text are written out by hand in this
// same order, so a new field has to be added in all three places.
const char* const kFields[] = {"of", "input", "measure", "estimate", "low", "high", "used", "given", "unit", "doubtful"};

}  // namespace

// The number done is given even when it is 0; other states are left out when empty.
std::string cases_said(const Sensitivity& s) {
  std::string text = std::to_string(s.done) + " done";
  for (int state = 0; state < kShownStates; ++state) {
    // Adding 2 and wrapping round only shifts the start, so each state is still visited once. With
    // 5 states the order would be 2, 3, 4, 0, 1.
    const int shown = (state + 2) % kShownStates;  // after done, not run last
    if (shown == shown_state(Outcome::done) || shown == shown_state(Outcome::not_run) || !s.by_state[shown]) continue;
    text += ", " + std::to_string(s.by_state[shown]) + " " + shown_state_name(shown);
  }
  if (s.by_state[shown_state(Outcome::not_run)])
    text += ", " + std::to_string(s.by_state[shown_state(Outcome::not_run)]) + " not run";
  return text;
}

// The text form returns early; what follows it serves CSV and JSON only.
std::string sensitivity_text(const std::string& case_file, const Sensitivity& s, SensitivityFormat format) {
  std::string out;
  if (format == SensitivityFormat::text) {
    out = case_file + ": " + std::to_string(s.cases) + " cases" +
          (s.design.empty() ? "" : " of a " + s.design + " design") + ", " + std::to_string(s.inputs.size()) +
          " inputs: " + cases_said(s) + "\n";
    if (s.failed || s.waiting)
      out += std::to_string(s.failed) + " failed and " + std::to_string(s.waiting) +
             " not run yet; the figures use what they leave, by the rules of docs/sensitivity.md\n";
    for (const Section& sec : s.sections) out += "\n" + section_text(s, sec);
    // Puts one blank line before the first warning of the whole report, whichever section it comes
    // from.
    bool first = true;
    for (const Section& sec : s.sections)
      for (const std::string& w : sec.warnings) {
        out += std::string(first ? "\n" : "") + "Warning: " + w + "\n";
        first = false;
      }
    return out;
  }
  const char* end = csv_stream_end();
  if (format == SensitivityFormat::csv) {
    // out is still empty at the first name, which is how the comma before it is left out.
    for (const char* f : kFields) out += std::string(out.empty() ? "" : ",") + f;
    out += end;
  }
  for (const Section& sec : s.sections)
    for (const Figure& f : sec.figures) {
      if (format == SensitivityFormat::csv) {
        // Value and input names come from the study and are escaped. The measure and the unit are
        // fixed words set by analyse, so they go in as they are.
        out += csv_field(f.of) + "," + csv_field(f.input) + "," + f.measure + "," + figure_text(f.estimate.value, "%.17g") +
               "," + figure_text(f.estimate.low, "%.17g") + "," + figure_text(f.estimate.high, "%.17g") + "," +
               std::to_string(f.used) + "," + std::to_string(f.given) + "," + f.unit + "," +
               (f.doubtful ? "yes" : "no") + end;
      } else {
        // One object per line without an enclosing array, so the output can be read line by line.
        out += "{\"of\":" + json_string(f.of) + ",\"input\":" + json_string(f.input) + ",\"measure\":\"" + f.measure +
               "\",\"estimate\":" + json_figure(f.estimate.value) + ",\"low\":" + json_figure(f.estimate.low) +
               ",\"high\":" + json_figure(f.estimate.high) + ",\"used\":" + std::to_string(f.used) +
               ",\"given\":" + std::to_string(f.given) + ",\"unit\":\"" + f.unit +
               "\",\"doubtful\":" + (f.doubtful ? "true" : "false") + "}\n";
      }
    }
  return out;
}

}  // namespace sweep

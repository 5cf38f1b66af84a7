#include "xeq/run_status.h"

#include <climits>
#include <cstdio>

#include "common/paths.h"
#include "platform/platform.h"
#include "xeq/report_join.h"
#include "xeq/run_files.h"

namespace {

constexpr std::size_t kPieceLength = 255;

// Earlier results of the same runid, in the order of removal.
const struct {
  const char* suffix;
  bool kept_by_sponly;
} kStaleResults[] = {
    {".for", true},  {".his", true},  {".odi", false}, {".scr", false}, {".sor", false},
    {".bka", false}, {".sum", false}, {".txt", false}, {".res", false}, {".rep", false},
};

// The final-status rule: the first row that matches the run type and holds
// the code gives the letter; no row, no line.
enum class RunTypeMatch { one, other };
const struct {
  RunTypeMatch run_type;
  int code_low;
  int code_high;
  char letter;
} kFinalStatus[] = {
    {RunTypeMatch::one, 13, INT_MAX, '3'},
    {RunTypeMatch::one, INT_MIN, 12, 'F'},
    {RunTypeMatch::other, 8, 8, '3'},
    {RunTypeMatch::other, 12, 12, '3'},
    {RunTypeMatch::other, 16, 16, '3'},
    {RunTypeMatch::other, 32, 33, '3'},
    {RunTypeMatch::other, 1, 4, 'F'},
};

const struct {
  std::string_view key;
  int CompletionCodes::*value;
} kCompletionKeys[] = {
    {"KORCOD=", &CompletionCodes::code},
    {"KORRTYP=", &CompletionCodes::run_type},
    {"KORIKSF=", &CompletionCodes::script_flag},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The decimal integer at the start of text, after blanks and an optional
// sign; a number beyond the int range is held at its nearer limit. False
// when no digit follows.
bool parse_number(std::string_view text, int& number) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size() || text[at] < '0' || text[at] > '9') return false;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  number = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

void write_status(const std::string& runid, char letter, const std::string& input_stem) {
  std::FILE* status = platform::open_rewrite(run_file(runid, ".sta"));
  if (!status) return;
  if (letter != 0) {
    std::fputc(letter, status);
    std::fputs(" - korinp=", status);
    std::fwrite(input_stem.data(), 1, input_stem.size(), status);
    std::fputc('\n', status);
  }
  platform::close_rewrite(status);
}

// The script input after a run that asks for it: unless the run was of type
// 1 the input is kept as <runid>.in0 and the engine's <runid>.ia1 becomes
// <runid>.inx; then the copy from before the run goes back over <runid>.inx.
void rotate_script_inputs(const std::string& runid, const std::string& input, int run_type) {
  const std::string inx = run_file(runid, ".inx");
  if (run_type != 1) {
    const std::string in0 = run_file(runid, ".in0");
    const std::string ia1 = run_file(runid, ".ia1");
    remove_if_exists(in0);
    remove_if_exists(inx);
    if (file_exists(input)) platform::copy_file_replace(input, in0);
    if (file_exists(ia1)) platform::rename_replace(ia1, inx);
  }
  const std::string nin = run_file(runid, ".nin");
  if (file_exists(nin)) platform::copy_file_replace(nin, inx);
}

}  // namespace

void scan_completion_codes(std::string_view piece, CompletionCodes& codes) {
  for (const auto& key : kCompletionKeys) {
    const std::size_t at = piece.find(key.key);
    if (at != std::string_view::npos) parse_number(piece.substr(at + key.key.size()), codes.*key.value);
  }
}

CompletionCodes read_completion_codes(const std::string& path) {
  CompletionCodes codes;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return codes;
  std::string piece;
  piece.reserve(kPieceLength);
  for (;;) {
    const int c = std::getc(file);
    if (c != EOF) piece += static_cast<char>(c);
    if (c == EOF || c == '\n' || piece.size() == kPieceLength) {
      scan_completion_codes(piece, codes);
      piece.clear();
      if (c == EOF) break;
    }
  }
  std::fclose(file);
  return codes;
}

char final_status_letter(int run_type, int code) {
  const RunTypeMatch match = run_type == 1 ? RunTypeMatch::one : RunTypeMatch::other;
  for (const auto& row : kFinalStatus)
    if (row.run_type == match && code >= row.code_low && code <= row.code_high) return row.letter;
  return 0;
}

void prepare_status_files(const std::string& runid, const std::string& input_stem, const RunOptions& options) {
  if (std::FILE* cod = platform::open_rewrite(run_file(runid, ".cod"))) {
    std::fputs("SET KORCOD=32\n", cod);
    platform::close_rewrite(cod);
  }
  const bool sponly = options[OPT_SPONLY].set != 0;
  for (const auto& stale : kStaleResults)
    if (!(sponly && stale.kept_by_sponly)) remove_if_exists(run_file(runid, stale.suffix));

  const std::string inx = run_file(runid, ".inx");
  if (file_exists(inx)) platform::copy_file_replace(inx, run_file(runid, ".nin"));

  write_status(runid, 'B', input_stem);
}

ReportPartStamps stamp_report_parts(const std::string& runid) {
  return {platform::file_stamp(run_file(runid, ".rp1")), platform::file_stamp(run_file(runid, ".rp2"))};
}

void finish_status_files(const std::string& runid, const std::string& input_stem, const std::string& input_ext,
                         const ReportPartStamps& before) {
  if (!file_exists(run_file(runid, ".rep"))) {
    // A part the engine did not write is an earlier run's: it stays in place
    // but is not this run's report. It is left out by an empty name, which
    // names no file.
    const ReportNames names = report_names(runid, working_directory());
    const bool new1 = platform::file_stamp(run_file(runid, ".rp1")) != before.part1;
    const bool new2 = platform::file_stamp(run_file(runid, ".rp2")) != before.part2;
    join_report_files(new1 ? names.part1 : std::string(), new2 ? names.part2 : std::string(), names.report);
  }

  const std::string cod = run_file(runid, ".cod");
  if (!file_exists(cod)) return;
  const CompletionCodes codes = read_completion_codes(cod);
  if (codes.script_flag == 1) rotate_script_inputs(runid, input_stem + input_ext, codes.run_type);
  write_status(runid, final_status_letter(codes.run_type, codes.code), input_stem);
}

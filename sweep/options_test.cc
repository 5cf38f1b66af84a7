/*
 * Checks that one table of option rules gives the parsed values, the error messages, the suggested
 * names and the usage text alike. Two tables share the same rules: one refuses unknown words
 * outright and takes words after "--" unread, the other passes korva's words on and has them
 * checked at the end. The expected texts are compared whole, so rewording a message or changing a
 * shared default means changing them here too.
 */
#include "sweep/options.h"

#include <gtest/gtest.h>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "xeq/command_line.h"

namespace sweep {
namespace {

// Every word that begins with "/" counts as an option, so with this table the outcome does not
// depend on which files the machine has.
bool is_test_option(const std::string& word) { return starts_ignoring_case(word, "/"); }

// The order counts: the usage lists the rules in it, and of two names equally near a misspelt word
// the earlier wins. Rules without help are parsed but not listed, and the last one, without a
// name, is a usage line alone.
constexpr OptionRule kSpecs[] = {
    described(kJobsOption, "N", "at most N\nat once"),
    defaulting(kRetryWaitOption, 7),
    kHaltOption,
    {.name = "/all", .form = ValueForm::flag, .field = &Options::all, .help = "every case"},
    {.name = "/out", .form = ValueForm::text, .field = &Options::out},
    {.name = "/report", .form = ValueForm::optional_text, .field = &Options::report, .value_name = "FILE",
     .help = "the page, rewritten as cases end and written last after the totals"},
    {.name = "/into", .form = ValueForm::any_text, .field = &Options::into},
    {.name = "/korva", .form = ValueForm::needed_text, .field = &Options::korva},
    {.value_name = "NAME=v1,v2,...", .help = "a list"},
};
// This table allows one word of the command's own and stops at "--". The one below sets no limit,
// and hands words on from the first that is_option_name accepts. "run" and "list" appear in the
// unknown option messages.
constexpr OptionTable kTable{kSpecs, is_test_option, nullptr, 1, true, "run"};
constexpr OptionTable kPassing{kSpecs, nullptr, ::is_option_name, 0, false, "list"};

// A flag or text rule that turns a word down leaves err empty, so the word falls through to the
// unknown option check. That is why "/out=" is told of "/out=": the search cuts the word at "=",
// and "/out" is then no edits away.
TEST(Options, EachFormTakesItsWordsAndRefusesTheRest) {
  const struct {
    std::vector<std::string> words;
    const char* err;  // empty: taken
  } table[] = {
      {{"s.txt", "/JOBS=12", "/all", "/report", "/out=o", "/into=", "/korva=k", "/halt=10%"}, ""},
      {{"/jobs=0"}, "Error: /jobs needs a whole number from 1 to 100000: /jobs=0"},
      {{"/jobs"}, "Error: /jobs needs a whole number from 1 to 100000: /jobs"},
      {{"/jobs=1e3"}, "Error: /jobs needs a whole number from 1 to 100000: /jobs=1e3"},
      {{"/halt=0"}, "Error: /halt needs a number of cases, a percentage (10%) or none: /halt=0"},
      // A flag with a value, an empty text: no such option.
      {{"/all=1"}, "Error: unknown option /all=1 for ksweep run (did you mean /all?)"},
      {{"/out="}, "Error: unknown option /out= for ksweep run (did you mean /out=?)"},
      {{"/out"}, "Error: unknown option /out for ksweep run (did you mean /out=?)"},
      {{"/report="}, "Error: unknown option /report= for ksweep run (did you mean /report?)"},
      {{"/jbos=1"}, "Error: unknown option /jbos=1 for ksweep run (did you mean /jobs=?)"},
      {{"/timeout=5"}, "Error: unknown option /timeout=5 for ksweep run"},
      {{"/Into"}, "Error: /Into needs a value: /Into=..."},
      {{"/KORVA="}, "Error: /korva needs a value: /korva=..."},
      {{"a.txt", "b.txt"}, "Error: one case file only: b.txt"},
  };
  for (const auto& row : table) {
    // A fresh record for each row, since parsing appends to words: an "s.txt" left from the first
    // row would use up the one word allowed.
    Options options;
    std::string err;
    EXPECT_EQ(parse_options(row.words, kTable, options, &err), std::string(row.err).empty()) << row.words[0];
    EXPECT_EQ(err, row.err) << row.words[0];
  }
  Options options;
  std::string err;
  ASSERT_TRUE(parse_options({"s.txt", "/JOBS=12", "/all", "/report", "/out=o", "/into=", "/korva=k"}, kTable, options,
                            &err));
  EXPECT_EQ(options.words, std::vector<std::string>{"s.txt"});
  EXPECT_EQ(options.jobs.number, 12);
  EXPECT_EQ(options.all.text, "/all");
  EXPECT_TRUE(options.report.given);
  // An empty text alone does not tell a bare "/report" from one not given; the given flag does.
  EXPECT_EQ(options.report.text, "");
  EXPECT_EQ(options.out.text, "o");
  EXPECT_TRUE(options.into.given);
  EXPECT_EQ(options.korva.text, "k");
  EXPECT_FALSE(options.halt.given);
  EXPECT_EQ(options.retry_wait.number, 7) << "a number not given is its default";
}

TEST(Options, WordsPassedOnAndTheTasksOptions) {
  Options options;
  std::string err;
  // "/jobs=0" would be refused before "--", but after it the word is copied without a look at the
  // rules.
  ASSERT_TRUE(parse_options({"s.txt", "/halt=3", "/retry-wait=2", "--", "/jobs=0", "x"}, kTable, options, &err));
  EXPECT_EQ(options.passed, (std::vector<std::string>{"/jobs=0", "x"}));
  EXPECT_EQ(options.task_words, (std::vector<std::string>{"/halt=3", "/retry-wait=2"})) << "as given, in order";
  EXPECT_EQ(options.retry_wait.number, 2);
  EXPECT_EQ(halt_rule(options).value, 3);

  // From the first korva option on, every word that is no option of the
  // table is passed on; before it, a word of the command's own.
  Options list;
  // The table's own names are tried first, so "/jobs=3" is still taken after "/batch", while "x"
  // goes on with korva's words.
  ASSERT_TRUE(parse_options({"*.inp", "b*.inp", "/batch", "/insert", "x", "/jobs=3", "/LOG"}, kPassing, list, &err))
      << err;
  EXPECT_EQ(list.words, (std::vector<std::string>{"*.inp", "b*.inp"}));
  EXPECT_EQ(list.passed, (std::vector<std::string>{"/batch", "/insert", "x", "/LOG"}));
  EXPECT_EQ(list.jobs.number, 3);
}

// The korva words are refused as korva refuses them, a word that looks
// like an option and is neither the command's nor korva's as unknown.
TEST(Options, KorvaWordsAsKorvaTakesThem) {
  // "/isnert=a" comes before any korva word and is refused at once. "/btach" and "/jbos=2" come
  // after "/batch", so they are first passed on and only named as unknown when korva's check of
  // the whole list stops at them.
  const struct {
    std::vector<std::string> words;
    const char* err;
  } table[] = {
      {{"*.inp", "/batch", "x"}, "Error: korva would refuse the words /batch x: unrecognized option: x"},
      {{"*.inp", "/batch", "/insert"},
       "Error: korva would refuse the words /batch /insert: incorrect or missing argument for option </insert>"},
      {{"*.inp", "/batch", "/btach"}, "Error: unknown option /btach for ksweep list (did you mean /batch?)"},
      {{"*.inp", "/isnert=a", "/batch"}, "Error: unknown option /isnert=a for ksweep list (did you mean /insert=?)"},
      {{"*.inp", "/batch", "/jbos=2"}, "Error: unknown option /jbos=2 for ksweep list (did you mean /jobs=?)"},
  };
  for (const auto& row : table) {
    Options options;
    std::string err;
    EXPECT_FALSE(parse_options(row.words, kPassing, options, &err)) << row.words.back();
    EXPECT_EQ(err, row.err);
  }
}

// On posix a word that begins with "/" is a path unless it has the shape
// of an option and no file has its name; on Windows it is an option.
TEST(Options, WhatLooksLikeAnOption) {
  const bool windows = platform::kNativeSeparator == '\\';
  // Only the part before "=" must have an option's shape, so the slash in "/inot=a/b" does no
  // harm, while the dot in "/s.txt" makes it a path. "/tmp" has the shape and is a path because it
  // exists, so these rows rely on the machine having "/tmp" and no "/x".
  const struct {
    const char* word;
    bool on_posix;
  } table[] = {
      {"/jbos=4", true},     {"/inot=a/b", true},    {"/x", true},        {"/retry_on=x", true},
      {"/home/me/s.txt", false}, {"/data/*.inp", false}, {"/s.txt", false}, {"/tmp", false},
      {"/", false},
  };
  for (const auto& row : table) EXPECT_EQ(looks_like_option(row.word, kPassing), row.on_posix || windows) << row.word;
  for (const char* word : {"s.txt", "", "-h", "x=/y"}) EXPECT_FALSE(looks_like_option(word, kPassing)) << word;
  EXPECT_TRUE(looks_like_option("/tmp", kTable)) << "a name of is_option, though a folder has it";
}

TEST(Options, UsageLinesInTheirColumns) {
  EXPECT_EQ(options_usage(kTable),
            "  /jobs=N            at most N\n"
            "                     at once\n"
            "  /all               every case\n"
            "  /report[=FILE]     the page, rewritten as cases end and written last after the totals\n"
            "  NAME=v1,v2,...     a list\n");
  // Help starts at column 21, or two blanks after a longer left part. "  /retry-wait=SECONDS" is
  // exactly 21 characters and gets two; the line with the two file names is 20 and gets one. The
  // default is added to the help only where the help has no "{default}" of its own.
  constexpr OptionRule kLong[] = {
      described(kRetryWaitOption, "SECONDS", "waits (default {default})"),
      described(kGraceOption, "SECONDS", "ends it"),
      {.value_name = "FILE.csv, FILE.tsv", .help = "a table"},
  };
  EXPECT_EQ(options_usage(OptionTable{kLong}),
            "  /retry-wait=SECONDS  waits (default 10)\n"
            "  /timeout-grace=SECONDS  ends it (default 10)\n"
            "  FILE.csv, FILE.tsv a table\n");
}

TEST(Options, NearestNameOfAMisspeltOne) {
  // A name is near within two edits, and only if three times the edits is no more than its length.
  // "/hlat" is one swap from "/halt", and 3 is within 5; counted as two changes it would give 6
  // and miss.
  const struct {
    const char* word;
    const char* nearest;  // none: nullptr
  } table[] = {
      {"/job=4", "/jobs"},       {"/JOB", "/jobs"},           {"/retry-wiat=3", "/retry-wait"},
      {"/hlat=2", "/halt"},      {"/reprot", "/report"},      {"/al", "/all"},
      {"/jobs", "/jobs"},        {"/timeout=5", nullptr},     {"/x", nullptr},
      {"/korvas=k", "/korva"},   {"/ou=f", "/out"},           {"/into-the-wild", nullptr},
      {"/btach", nullptr},
  };
  for (const auto& row : table) {
    const char* nearest = nearest_option(row.word, kTable);
    // No name is a null pointer, which must not be made into a string, so both sides turn it into
    // "none".
    EXPECT_EQ(nearest ? std::string(nearest) : "none", row.nearest ? row.nearest : "none") << row.word;
  }
  // Where korva words are passed on, korva's names are near too.
  EXPECT_STREQ(nearest_option("/btach", kPassing), "/batch");
  // Korva's names are considered after the table's and must be strictly nearer to win, so "/jobs",
  // one swap away, stays.
  EXPECT_STREQ(nearest_option("/jbos", kPassing), "/jobs");
}

}  // namespace
}  // namespace sweep

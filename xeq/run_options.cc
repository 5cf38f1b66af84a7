/*
 * Builds the option table by value, so each caller gets its own unset copy to fill in and index by
 * OptionId.
 */
#include "xeq/run_options.h"

// A row left out would still compile, shifting later ids and leaving the last name null. For a
// value option match_len is the whole name with its slash: /insert gives 7.
RunOptions make_run_options() {
  // name, set, takes_value, match_len, value; the order is the ids'.
  return RunOptions{{
      {"/getridof", 0, 0, 0, {}},  {"/batch", 0, 0, 0, {}},     {"/itonly", 0, 0, 0, {}},
      {"/sponly", 0, 0, 0, {}},    {"/mm", 0, 0, 0, {}},        {"/log", 0, 0, 0, {}},
      {"/mmbackup", 0, 0, 0, {}},  {"/insert", 0, 1, 7, {}},    {"/strlib", 0, 1, 7, {}},
      {"/dlopt", 0, 1, 6, {}},     {"/ucost", 0, 1, 6, {}},     {"/inhpcd", 0, 1, 7, {}},
      {"/inhsol", 0, 1, 7, {}},    {"/inhaqu", 0, 1, 7, {}},    {"/inhbin", 0, 1, 7, {}},
      {"/pp1a", 0, 1, 5, {}},      {"/pp1b", 0, 1, 5, {}},      {"/pp2a", 0, 1, 5, {}},
      {"/pp2b", 0, 1, 5, {}},      {"/pp2c", 0, 1, 5, {}},      {"/qsub", 0, 1, 5, {}},
      {"/debug", 0, 0, 0, {}},     {"/script", 0, 1, 7, {}},    {"/defaults", 0, 1, 9, {}},
      {"/multicase", 0, 0, 0, {}}, {"/uniqueappid", 0, 1, 12, {}}, {"/embeddedai", 0, 0, 0, {}},
  }};
}

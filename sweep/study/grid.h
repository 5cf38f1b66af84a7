// ksweep grid: the cases of a parametric study, one input per case filled
// from a template, and the case file that runs them, with each case's
// parameters on a param line before its korva line.
#pragma once

namespace sweep {

// ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN] [/out=FILE] [korva words]
// Everything is checked before any input is written; the case file goes to
// FILE (keeping the value lines it holds) or to standard output. 0, or 1
// after the messages of a refusal.
int grid_command(int argc, const char* const* argv);

}  // namespace sweep

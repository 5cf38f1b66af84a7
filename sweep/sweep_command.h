// ksweep: runs the korva requests of a case file N at a time, keeps a
// record of every case, shows their outcomes and resumes.
#pragma once

// The whole of a ksweep command; returns its exit status (an interrupted
// run ends the process as an interrupted korva does).
int sweep_main(int argc, const char* const* argv);

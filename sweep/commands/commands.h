// ksweep's commands, one file each; command_table.h dispatches to them.
#pragma once

namespace sweep {

int run_command(int argc, const char* const* argv);
int status_command(int argc, const char* const* argv);
int show_command(int argc, const char* const* argv);
int report_command(int argc, const char* const* argv);
int list_command(int argc, const char* const* argv);
int submit_command(int argc, const char* const* argv);
int cancel_command(int argc, const char* const* argv);
int task_command(int argc, const char* const* argv);
int grid_command(int argc, const char* const* argv);
int table_command(int argc, const char* const* argv);

}  // namespace sweep

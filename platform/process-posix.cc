// Processes, the user and the host. (stub: to be written)
#include "platform/platform.h"

namespace platform {
bool user_name(std::string&) { return false; }
std::string host_name() { return "localhost"; }
long long process_id() { return 0; }
bool process_alive(long long) { return false; }
void ignore_interrupts() {}
int spawn_wait(const std::string&, const std::vector<std::string>&) { return -1; }
std::string search_path(const std::string&) { return ""; }
}  // namespace platform

// The record reader on any text (records come from other processes and
// hosts on a shared file system): a record read is written back as text
// that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sweep/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sweep::Record record;
  if (!sweep::parse_record(text, record)) return 0;
  const std::string written = sweep::record_text(record);
  sweep::Record again;
  if (!sweep::parse_record(written, again) || sweep::record_text(again) != written) __builtin_trap();
  return 0;
}

// FNV-1a, 64 bits: a hash that stays the same across builds, hosts and
// versions (the records' names and the inputs' digests are kept on disk),
// and that can be taken over bytes that come in pieces.
#pragma once

#include <cstdint>
#include <string_view>

namespace sweep {

constexpr std::uint64_t kStableHashStart = 14695981039346656037ull;

inline std::uint64_t stable_hash(std::string_view bytes, std::uint64_t hash = kStableHashStart) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace sweep

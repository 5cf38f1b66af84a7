// The random numbers of a sampled study: each a function of the seed, a
// stream and a place in it, by the mixing function of SplitMix64, so that a
// seed gives the same cases on every machine and both builds (the standard
// library's distributions differ between libraries), and case k is made
// without the cases before it.
#pragma once

#include <cstdint>

namespace sweep {

constexpr std::uint64_t mix64(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// 64 random bits: number index of stream of seed.
constexpr std::uint64_t draw(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
  return mix64(mix64(mix64(seed) ^ stream) ^ index);
}

// A draw as a number from 0 up to (not including) 1, on 53 bits.
constexpr double unit_of(std::uint64_t bits) { return double(bits >> 11) * 0x1p-53; }

// A draw as a whole number from 0 up to (not including) bound.
constexpr std::uint64_t below(std::uint64_t bits, std::uint64_t bound) {
  return std::uint64_t((unsigned __int128)bits * bound >> 64);
}

}  // namespace sweep

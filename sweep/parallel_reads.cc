#include "sweep/parallel_reads.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace sweep {

void read_in_parallel(std::size_t count, const std::function<void(std::size_t, std::size_t)>& read_some) {
  constexpr std::size_t kPerThread = 4096;
  const std::size_t threads =
      std::min<std::size_t>({4, platform::processor_count(), (count + kPerThread - 1) / kPerThread});
  if (threads <= 1) {
    read_some(0, count);
    return;
  }
  std::vector<std::thread> readers;
  const std::size_t share = (count + threads - 1) / threads;
  for (std::size_t from = share; from < count; from += share)
    readers.emplace_back(read_some, from, std::min(count, from + share));
  read_some(0, share);
  for (std::thread& reader : readers) reader.join();
}

}  // namespace sweep

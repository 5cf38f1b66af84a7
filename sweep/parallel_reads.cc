#include "sweep/parallel_reads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace sweep {

void read_in_parallel(std::size_t count, const std::function<void(std::size_t, std::size_t)>& read_some,
                      std::size_t share) {
  // Past a thread for each processor, or for fewer files than kPerThread,
  // a thread costs more than it saves. The threads take shares as they go,
  // so that one slowed by its files does not hold the others.
  constexpr std::size_t kPerThread = 512, kMostThreads = 16;
  const std::size_t threads = std::min<std::size_t>(
      {kMostThreads, platform::processor_count(), (count + kPerThread - 1) / kPerThread});
  if (threads <= 1) {
    read_some(0, count);
    return;
  }
  std::atomic<std::size_t> next{0};
  const auto read_shares = [&] {
    for (std::size_t from; (from = next.fetch_add(share)) < count;) read_some(from, std::min(count, from + share));
  };
  std::vector<std::thread> readers;
  for (std::size_t i = 1; i < threads; ++i)
    readers.emplace_back([&read_shares] {
      platform::own_open_file_table();
      read_shares();
    });
  read_shares();
  for (std::thread& reader : readers) reader.join();
}

}  // namespace sweep

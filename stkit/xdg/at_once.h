// Work on many independent items at once, on the processor's cores.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace stkit {

/// The cores this process may run on: those its affinity allows (a container's limit, taskset's),
/// else as many as the machine has.
inline std::size_t UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

/// Calls `work(helper, i)` for each i below `count`, spread over this thread and up to seven
/// more, no more in all than the usable cores, each thread with a helper of its own, made in that
/// thread by `make_helper()`; returns once every item is done. A system that cannot start a thread
/// leaves its share to the others.
template <typename MakeHelper, typename Work>
void ForEachAtOnce(std::size_t count, const MakeHelper& make_helper, const Work& work) {
  constexpr std::size_t kBlock = 32;  // items a thread takes at a time
  constexpr std::size_t kMostThreads = 8;
  const std::size_t threads =
      std::min({kMostThreads, UsableCores(), (count + kBlock - 1) / kBlock});
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    auto helper = make_helper();
    for (std::size_t start; (start = next.fetch_add(kBlock)) < count;) {
      for (std::size_t i = start; i < std::min(count, start + kBlock); ++i) work(helper, i);
    }
  };
  std::vector<std::thread> started;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& thread : started) thread.join();
}

}  // namespace stkit

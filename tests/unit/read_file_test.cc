// Reading a file whole, as the toolkit reads the menu's files and the system's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "stkit/xdg/fd.h"

namespace stkit {
namespace {

std::atomic<int> signals_handled = 0;

void Count(int) { ++signals_handled; }

// True once the thread `tid` of this process waits in read(2), as /proc tells.
bool WaitsInRead(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return static_cast<bool>(syscall >> number) && number == SYS_read;
}

TEST(ReadUpTo, ReadsOnWhenASignalInterruptsIt) {
  struct sigaction action = {}, before = {};
  action.sa_handler = Count;  // no SA_RESTART: the read returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Fd reader(ends[0]), writer(ends[1]);
  const pthread_t self = pthread_self();
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  std::atomic<bool> returned = false;
  std::thread other([&] {
    while (!WaitsInRead(tid)) std::this_thread::yield();
    const int handled = signals_handled;
    pthread_kill(self, SIGUSR1);  // while the read waits for the text
    while (signals_handled == handled) std::this_thread::yield();
    // The read it interrupted has ended: the text comes when another read waits for it, or when
    // none will.
    while (!returned && !WaitsInRead(tid)) std::this_thread::yield();
    EXPECT_EQ(write(writer.get(), "text", 4), 4);
    writer = Fd();
  });
  const auto text = ReadUpTo(reader.get(), 16, 64);
  returned = true;
  other.join();
  sigaction(SIGUSR1, &before, nullptr);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "text");
}

TEST(ReadUpTo, AFailedReadIsNoText) {
  const Fd directory(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(directory.get(), 0);
  errno = 0;
  EXPECT_FALSE(ReadUpTo(directory.get(), 16, 64).has_value());
  EXPECT_EQ(errno, EISDIR);
}

}  // namespace
}  // namespace stkit

// Runs commands side by side, interleaved round by round, and prints for each run its wall time
// and peak resident set. Keeps its own cost out of the figures: it spawns directly (no shell) and
// times from just before the spawn to the child's end.
//
// Usage: runner ROUNDS COMMAND [--- COMMAND ...]
//   COMMAND: NAME [KEY=VALUE ...] -- PROGRAM [ARGUMENT ...]
//   "{i}" in a value or an argument stands for the round's number.
// Output, one line per run: NAME ROUND SECONDS MAX_RSS_KIB EXIT_STATUS
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> environment;  // KEY=VALUE, added to this process's environment
  std::vector<std::string> argv;
};

std::string WithRound(std::string_view text, int round) {
  std::string result;
  for (std::size_t at; (at = text.find("{i}")) != std::string_view::npos;) {
    result.append(text.substr(0, at)).append(std::to_string(round));
    text.remove_prefix(at + 3);
  }
  return result.append(text);
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void Run(const Command& command, int round) {
  std::vector<std::string> argv, env;
  for (const std::string& a : command.argv) argv.push_back(WithRound(a, round));
  auto key = [](std::string_view kv) { return kv.substr(0, kv.find('=')); };
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& kv : command.environment) replaced |= key(kv) == key(*e);
    if (!replaced) env.emplace_back(*e);
  }
  for (const std::string& kv : command.environment) env.push_back(WithRound(kv, round));
  auto argv_pointers = Pointers(argv);
  auto env_pointers = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawnp(&pid, argv_pointers[0], &actions, nullptr, argv_pointers.data(),
                   env_pointers.data()) != 0) {
    std::fprintf(stderr, "runner: cannot start %s\n", argv[0].c_str());
    std::exit(2);
  }
  int status;
  rusage usage;
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                         static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  std::printf("%s %d %.9f %ld %d\n", command.name.c_str(), round, seconds, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: runner ROUNDS NAME [KEY=VALUE ...] -- PROGRAM [ARG ...] [--- ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands(1);
  bool in_argv = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    Command& c = commands.back();
    if (arg == "---") {
      commands.emplace_back();
      in_argv = false;
    } else if (c.name.empty()) {
      c.name = arg;
    } else if (!in_argv && arg == "--") {
      in_argv = true;
    } else if (in_argv) {
      c.argv.push_back(arg);
    } else {
      c.environment.push_back(arg);
    }
  }
  // Each round runs every command once, starting with a different one each time.
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Run(commands[(k + static_cast<std::size_t>(round)) % commands.size()], round);
    }
  }
  return 0;
}

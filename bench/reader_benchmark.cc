// In-process figures for the INI reader: a lookup in the last sections of catalogs of several
// sizes (each lookup reading the file anew), a following lookup in the same section, and the
// scanner alone on a catalog in memory, also on one catalog of each shape. The catalogs are
// bench.py's, named in PINDREL_BENCH_CATALOGS as "MIB=PATH:MIB=PATH..." and in
// PINDREL_BENCH_SHAPES as "SHAPE=PATH=SOUGHT;...".
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ini/scanner.h"
#include "platform/profile_service.h"

namespace {

// The catalogs' last two sections.
constexpr char kLast[] = "Last Link";
constexpr char kNextToLast[] = "Last Link A";

// The items of the environment variable `name`, separated by `separator`.
std::vector<std::string> Items(const char* name, char separator) {
  std::vector<std::string> items;
  const char* list = std::getenv(name);
  std::string rest = list ? list : "";
  while (!rest.empty()) {
    const std::size_t end = rest.find(separator);
    items.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  return items;
}

std::map<int, std::string> Catalogs() {
  std::map<int, std::string> catalogs;
  for (const std::string& item : Items("PINDREL_BENCH_CATALOGS", ':')) {
    const std::size_t equals = item.find('=');
    if (equals != std::string::npos) catalogs[std::stoi(item)] = item.substr(equals + 1);
  }
  return catalogs;
}

struct Shaped {
  std::string name, path, sought;
};

std::vector<Shaped> Shapes() {
  std::vector<Shaped> shapes;
  for (const std::string& item : Items("PINDREL_BENCH_SHAPES", ';')) {
    const std::size_t first = item.find('='), second = item.find('=', first + 1);
    if (second == std::string::npos) continue;
    shapes.push_back({item.substr(0, first), item.substr(first + 1, second - first - 1),
                      item.substr(second + 1)});
  }
  return shapes;
}

void LookupInLastSection(benchmark::State& state, const std::string& path, int mib) {
  char buffer[255];
  bool last = false;
  for (auto _ : state) {
    // Two sections in turn, so that no lookup finds the other's section kept.
    last = !last;
    benchmark::DoNotOptimize(pindrel::GetPrivateProfileStringA(
        last ? kLast : kNextToLast, "titel", "", buffer, sizeof buffer, path.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (int64_t{mib} << 20));
}

void FollowingLookupInTheSameSection(benchmark::State& state, const std::string& path) {
  char buffer[255];
  pindrel::ProfileService run;  // as a run looks up one key after another
  run.GetPrivateProfileStringA(kLast, "titel", "", buffer, sizeof buffer, path.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        run.GetPrivateProfileStringA(kLast, "folder", "", buffer, sizeof buffer, path.c_str()));
  }
}

void ScanInMemory(benchmark::State& state, const std::string& path, const std::string& sought) {
  std::ifstream in(path, std::ios::binary);
  const std::string catalog{std::istreambuf_iterator<char>(in), {}};
  for (auto _ : state) {
    ini::Scanner scanner(sought, "titel", 263);
    for (std::size_t at = 0;
         at < catalog.size() && scanner.Feed(std::string_view(catalog).substr(at, 1 << 18));
         at += 1 << 18) {
    }
    std::string_view value;
    benchmark::DoNotOptimize(scanner.Finish(&value));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * catalog.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::map<int, std::string> catalogs = Catalogs();
  if (catalogs.empty()) {
    std::fprintf(stderr,
                 "reader_benchmark: PINDREL_BENCH_CATALOGS names no catalog (bench.py "
                 "writes them)\n");
    return 2;
  }
  for (const auto& [mib, path] : catalogs) {
    benchmark::RegisterBenchmark(("LookupInLastSection/" + std::to_string(mib)).c_str(),
                                 LookupInLastSection, path, mib)
        ->Unit(benchmark::kMillisecond);
  }
  const std::string& largest = catalogs.rbegin()->second;
  benchmark::RegisterBenchmark("FollowingLookupInTheSameSection", FollowingLookupInTheSameSection,
                               largest)
      ->Unit(benchmark::kMicrosecond);
  const auto mid = catalogs.upper_bound(16);
  benchmark::RegisterBenchmark("ScanInMemory", ScanInMemory, std::prev(mid)->second,
                               std::string(kLast))
      ->Unit(benchmark::kMillisecond);
  for (const Shaped& shape : Shapes()) {
    benchmark::RegisterBenchmark(("ScanInMemory/" + shape.name).c_str(), ScanInMemory, shape.path,
                                 shape.sought)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

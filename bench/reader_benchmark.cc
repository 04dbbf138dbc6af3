// In-process figures for the INI reader: a lookup in the last section of catalogs of several
// sizes (each lookup reading the file anew), a following lookup in the same section, and the
// scanner alone on a catalog in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ini_scanner.h"
#include "platform/private_profile.h"

namespace {

// About 4,000 sections per MiB, the two sought ones last.
std::string Catalog(std::size_t mib) {
  std::string text;
  char line[512];
  for (std::size_t i = 0; text.size() < mib << 20; ++i) {
    std::snprintf(line, sizeof line,
                  "[Section %08zu]\ntitel=Link number %zu of the catalog\n"
                  "locatie=/opt/catalog/bin/program-%08zu\nfolder=Catalog\\Group %04zu\n"
                  "description=A catalog entry with a longer value, as catalogs carry them, "
                  "to bring each section to about a quarter of a kilobyte.\n\n",
                  i, i, i, i % 1000);
    text += line;
  }
  return text + "[Last Link A]\ntitel=A\n[Last Link B]\ntitel=B\n";
}

std::string WriteCatalog(std::size_t mib) {
  const std::string path =
      "/tmp/pindrel-bench-" + std::to_string(getpid()) + "-" + std::to_string(mib) + ".ini";
  std::ofstream(path, std::ios::binary) << Catalog(mib);
  return path;
}

void BM_LookupInLastSection(benchmark::State& state) {
  const std::size_t mib = static_cast<std::size_t>(state.range(0));
  const std::string path = WriteCatalog(mib);
  char buffer[255];
  bool b = false;
  for (auto _ : state) {
    // Two sections in turn, so that no lookup finds the other's place remembered.
    b = !b;
    benchmark::DoNotOptimize(pindrel::GetPrivateProfileStringA(
        b ? "Last Link B" : "Last Link A", "titel", "", buffer, sizeof buffer, path.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
  std::remove(path.c_str());
}
BENCHMARK(BM_LookupInLastSection)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_FollowingLookupInTheSameSection(benchmark::State& state) {
  const std::string path = WriteCatalog(64);
  char buffer[255];
  pindrel::GetPrivateProfileStringA("Last Link B", "titel", "", buffer, sizeof buffer,
                                    path.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(pindrel::GetPrivateProfileStringA("Last Link B", "folder", "", buffer,
                                                               sizeof buffer, path.c_str()));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_FollowingLookupInTheSameSection)->Unit(benchmark::kMicrosecond);

void BM_ScanInMemory(benchmark::State& state) {
  const std::string catalog = Catalog(16);
  for (auto _ : state) {
    pindrel::IniScanner scanner("Last Link B", "titel", 263);
    for (std::size_t at = 0;
         at < catalog.size() && scanner.Feed(std::string_view(catalog).substr(at, 1 << 18));
         at += 1 << 18) {
    }
    std::string_view value;
    benchmark::DoNotOptimize(scanner.Finish(&value));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * catalog.size()));
}
BENCHMARK(BM_ScanInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

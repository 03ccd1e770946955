// What the scan and the teardown cost against the platform's own work: bare
// loads (load, bind the thirteen entry points, GetPluginInfo, all kept
// loaded) and bare unloads of the same files, measured in the same run.
//
//   tavrel_lifecycle_bench [--quick] PLUGIN_FILE [COUNT...]
//
// Each count takes the best of at least eleven rounds, and of as many as fit
// in a second: a scan of a few plug-ins, over in a millisecond, gets as many
// chances to show its floor as a long one. Bare loads and scans alternate,
// and each round's scan is also weighed against the bare loads just before
// it: the median of those ratios follows the best times' ratio, without the
// chance of one lucky round on either side.
// --quick measures once: the test suite's run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lifecycle.h"
#include "platform.h"
#include "plugin_record.h"
#include "scan.h"

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Times {
  double load = 0, unload = 0;
};

struct Best {
  Times times{1e30, 1e30};
  void keep(const Times &round) {
    times.load = std::min(times.load, round.load);
    times.unload = std::min(times.unload, round.unload);
  }
};

double median(std::vector<double> values) {
  const auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The platform's share of a scan and a teardown, without the registry.
void bare(const std::vector<std::string> &files, Times &times) {
  std::vector<tavrel::PluginRecord> records(files.size());
  auto start = Clock::now();
  for (std::size_t i = 0; i < files.size(); ++i) {
    tavrel::platform::LoadError error;
    records[i].module = tavrel::platform::load_library(files[i].c_str(), error);
    tavrel::bind_entry_points(records[i]);
    if (!records[i].GetPluginInfo || !records[i].StopPlugin) {
      std::fprintf(stderr, "%s is not the benchmark's plug-in\n",
                   files[i].c_str());
      std::exit(1);
    }
    PluginInfo info{};
    info.cbSize = sizeof info;
    records[i].GetPluginInfo(&info);
  }
  times.load = seconds_since(start);
  start = Clock::now();
  for (tavrel::PluginRecord &record : records) {
    record.StopPlugin();
    tavrel::platform::unload_library(record.module);
  }
  times.unload = seconds_since(start);
}

struct Nobody final : tavrel::ScanObserver {};

void library(const std::string &folder, std::size_t count, Times &times) {
  tavrel::Registry registry;
  Nobody nobody;
  auto start = Clock::now();
  tavrel::scan_folder(registry, folder.c_str(), nobody);
  times.load = seconds_since(start);
  // Thirty keys each, all of them distinct.
  if (registry.plugin_count() != count ||
      registry.routes().size() != 30 * count) {
    std::fprintf(stderr, "the scan took %u of %u copies, with %u keys\n",
                 static_cast<unsigned>(registry.plugin_count()),
                 static_cast<unsigned>(count),
                 static_cast<unsigned>(registry.routes().size()));
    std::exit(1);
  }
  start = Clock::now();
  tavrel::tear_down(registry);
  times.unload = seconds_since(start);
}

} // namespace

int main(int argc, char **argv) {
  int least_rounds = 11, first = 1;
  double least_seconds = 1;
  if (argc > 1 && std::string(argv[1]) == "--quick") {
    least_rounds = 1;
    least_seconds = 0;
    first = 2;
  }
  if (argc <= first) {
    std::fprintf(stderr,
                 "usage: tavrel_lifecycle_bench [--quick] PLUGIN [COUNT...]\n");
    return 2;
  }
  const char *plugin = argv[first];
  std::vector<std::size_t> counts;
  for (int i = first + 1; i < argc; ++i)
    counts.push_back(std::strtoul(argv[i], nullptr, 10));
  if (counts.empty())
    counts = {1, 34, 334};

  std::printf("%8s %10s %10s %7s %7s %11s %11s %7s\n", "plug-ins", "bare ms",
              "scan ms", "ratio", "median", "unload ms", "teardown ms",
              "ratio");
  for (std::size_t count : counts) {
    const fs::path folder =
        fs::temp_directory_path() / ("tavrel-bench-" + std::to_string(count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "p%04u%s", static_cast<unsigned>(i),
                    tavrel::platform::kLibrarySuffix);
      fs::copy_file(plugin, folder / name);
      files.push_back((folder / name).u8string());
    }
    Best bare_best, library_best;
    std::vector<double> round_ratios;
    const Clock::time_point start = Clock::now();
    for (int round = 0;
         round < least_rounds || seconds_since(start) < least_seconds;
         ++round) {
      Times bare_times, library_times;
      bare(files, bare_times);
      library(folder.u8string() + tavrel::platform::kPathSeparator, count,
              library_times);
      bare_best.keep(bare_times);
      library_best.keep(library_times);
      round_ratios.push_back(library_times.load / bare_times.load);
    }
    const Times &bare_times = bare_best.times;
    const Times &library_times = library_best.times;
    std::printf("%8u %10.2f %10.2f %7.2f %7.2f %11.2f %11.2f %7.2f\n",
                static_cast<unsigned>(count), bare_times.load * 1e3,
                library_times.load * 1e3, library_times.load / bare_times.load,
                median(round_ratios), bare_times.unload * 1e3,
                library_times.unload * 1e3,
                library_times.unload / bare_times.unload);
    fs::remove_all(folder);
  }
  std::printf("\ntargets: scan <= 1.10x bare loads, teardown <= 3x bare "
              "unloads\n");
  return 0;
}

// The console report that also keeps each benchmark's rate counter (the
// median when repeated), so that a main can print the ratios of two
// benchmarks of the same run once both have run.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

class _rateReporter : public benchmark::ConsoleReporter {
 public:
  explicit _rateReporter(std::string counter) : counter(std::move(counter)) {}
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto it = r.counters.find(counter);
      if (it == r.counters.end()) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        rates[name] = it->second, medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        rates[name] = it->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::string counter;
  std::set<std::string> medians;
};

/*
 * Collects the single repetitions that Google Benchmark reports and turns them into medians.
 * ReportRuns reads figure and seed back from the benchmark's name, files the CPU time in times_
 * and prints a tree's line once a different seed turns up, so the benchmarks of one seed must run
 * one after another. Finalize prints the last tree, then the groups, the whole set and the
 * targets. NaN stands for a figure that was not measured: median drops it and the formatters print
 * a dash.
 */
#include "SummaryReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/Rounding.h"

namespace tilvera::bench {

namespace {

// Takes a copy because it sorts. NaN must go first, as it has no place in the order std::sort
// relies on; if nothing remains, the result is NaN again. For 4, 1, NaN, 3, 2 the middle pair is 2
// and 3, giving 2.5.
double median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Reverses benchmarkName: "raster/seed:12" gives raster and 12. The part before the cut must equal
// a figure's name in full, and the outputs are set only when true is returned.
bool parseName(const std::string& name, Figure& figure, std::uint64_t& seed) {
  const auto cut = name.find("/seed:");
  if (cut == std::string::npos) return false;
  for (Figure f : allFigures)
    if (name.compare(0, cut, nameOf(f)) == 0) {
      figure = f;
      // The 6 skips "/seed:". std::stoull stops at the first character that is not a digit, so a
      // suffix after the number does no harm, but it throws if no number follows.
      seed = std::stoull(name.substr(cut + 6));
      return true;
    }
  return false;
}

// The pattern must take exactly one double; text beyond 31 characters is cut off.
std::string format(const char* pattern, double value) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// 1234567 as "1,234,567".
std::string grouped(long value) {
  std::string digits = std::to_string(value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. In 123456 that is
    // so at i = 3, and also at i = 0, where the first test prevents a leading comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A rate with a unit prefix: "92.4 M".
std::string rate(double perSecond) {
  if (std::isnan(perSecond)) return "-";
  if (perSecond >= 1e9) return format("%.2f G", perSecond / 1e9);
  if (perSecond >= 1e6) return format("%.1f M", perSecond / 1e6);
  // Smaller rates stay in thousands too: 500 prints as "0.5 k".
  return format("%.1f k", perSecond / 1e3);
}

}  // namespace

const char* nameOf(Figure figure) {
  switch (figure) {
    case Figure::whole:
      return "whole";
    case Figure::generator:
      return "generator";
    case Figure::raster:
      return "raster";
    case Figure::floor:
      return "floor";
    case Figure::cairo:
      return "cairo";
  }
  return "";
}

// parseName depends on this layout, so the two must change together.
std::string benchmarkName(Figure figure, std::uint64_t seed) {
  return std::string(nameOf(figure)) + "/seed:" + std::to_string(seed);
}

// Only a reference is kept, so the trees must outlive the reporter.
SummaryReporter::SummaryReporter(const std::vector<BenchTree>& trees) : trees_(trees) {}

bool SummaryReporter::ReportContext(const Context& context) {
  // The machine's details go to the error stream, which leaves the output stream to the tables.
  PrintBasicContext(&GetErrorStream(), context);
  GetOutputStream() << "Per tree: CPU ms per tree, medians of the repetitions\n";
  // Returning false would keep the benchmarks from running.
  return true;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    Figure figure;
    std::uint64_t seed;
    // Aggregates such as mean and standard deviation arrive here as runs too; counted as
    // repetitions they would distort the medians.
    if (run.run_type != Run::RT_Iteration || !parseName(run.benchmark_name(), figure, seed))
      continue;
    // A failed run adds no time, so its figure stays missing unless another repetition succeeds.
    if (run.error_occurred) {
      GetErrorStream() << run.benchmark_name() << ": " << run.error_message << "\n";
      continue;
    }
    // A change of seed means the previous tree is complete. anySeed_ covers the first run, when
    // currentSeed_ does not name a tree yet.
    if (anySeed_ && seed != currentSeed_) printTreeLine(currentSeed_);
    currentSeed_ = seed;
    anySeed_ = true;
    // The accumulated time is in seconds over all iterations: 0.2 s for 50 iterations is stored as
    // 0.004.
    times_[seed].seconds[figure].push_back(run.cpu_accumulated_time /
                                           static_cast<double>(run.iterations));
  }
}

double SummaryReporter::medianRatio(const std::vector<const BenchTree*>& trees, Figure over,
                                    Figure under) const {
  std::vector<double> ratios;
  for (const BenchTree* tree : trees)
    ratios.push_back(medianSeconds(tree->seed, over) / medianSeconds(tree->seed, under));
  return median(ratios);
}

// Uses find so that asking for a figure never adds an entry; Finalize takes an entry in times_ as
// proof that the tree was measured.
double SummaryReporter::medianSeconds(std::uint64_t seed, Figure figure) const {
  const auto tree = times_.find(seed);
  if (tree == times_.end()) return NAN;
  const auto figureTimes = tree->second.seconds.find(figure);
  return figureTimes == tree->second.seconds.end() ? NAN : median(figureTimes->second);
}

void SummaryReporter::printTreeLine(std::uint64_t seed) {
  const auto tree = std::find_if(trees_.begin(), trees_.end(),
                                 [seed](const BenchTree& t) { return t.seed == seed; });
  if (tree == trees_.end()) return;
  std::ostringstream line;
  char head[80];
  std::snprintf(head, sizeof head, "  seed %-4llu %9s lines %10s px ",
                static_cast<unsigned long long>(seed), grouped(tree->lines()).c_str(),
                grouped(tree->pixels()).c_str());
  line << head;
  for (Figure figure : allFigures)
    line << "  " << nameOf(figure) << " " << format("%.3f", medianSeconds(seed, figure) * 1e3);
  // std::endl flushes, so each tree's line shows while the later ones are still running.
  GetOutputStream() << line.str() << std::endl;
}

void SummaryReporter::printGroupHeading(const char* title,
                                        const std::vector<const BenchTree*>& trees) {
  std::vector<double> lines, pixels;
  for (const BenchTree* tree : trees) {
    lines.push_back(static_cast<double>(tree->lines()));
    pixels.push_back(static_cast<double>(tree->pixels()));
  }
  char text[160];
  // With an even number of trees the median may end in a half, so it is rounded to a whole count
  // before grouping.
  std::snprintf(text, sizeof text, "\n%s: %zu trees, median %s lines and %s pixels a tree\n", title,
                trees.size(), grouped(roundHalfEven<long>(median(lines))).c_str(),
                grouped(roundHalfEven<long>(median(pixels))).c_str());
  GetOutputStream() << text;
}

// Strings, not figures: the column heads are a row of the same layout.
void SummaryReporter::printFigureRow(const char* label, const std::string& ms,
                                     const std::string& linesPerSecond,
                                     const std::string& pixelsPerSecond,
                                     const std::string& nsPerLine) {
  char text[160];
  std::snprintf(text, sizeof text, "  %-34s %10s %12s %12s %9s\n", label, ms.c_str(),
                linesPerSecond.c_str(), pixelsPerSecond.c_str(), nsPerLine.c_str());
  GetOutputStream() << text;
}

// The time a line takes is that of the median rate, so that the two columns agree.
void SummaryReporter::printFigureMedians(Figure figure,
                                         const std::vector<const BenchTree*>& trees) {
  // Indexed by the value of Figure, so the labels must keep the order of that enum.
  static const char* const labels[] = {"whole headless tree", "generator alone (counting surface)",
                                       "raster alone (replayed stream)", "floor (plain stores)",
                                       "Cairo (aliased, width 1)"};
  std::vector<double> ms, linesPerSecond, pixelsPerSecond;
  for (const BenchTree* tree : trees) {
    // If the figure is missing, seconds is NaN and so are all three values derived from it; the
    // medians then pass over this tree.
    const double seconds = medianSeconds(tree->seed, figure);
    ms.push_back(seconds * 1e3);
    linesPerSecond.push_back(tree->lines() / seconds);
    pixelsPerSecond.push_back(tree->pixels() / seconds);
  }
  const double medianRate = median(linesPerSecond);
  // A median rate of 20 million lines a second gives 50.0 ns a line.
  printFigureRow(labels[static_cast<int>(figure)], format("%.3f", median(ms)), rate(medianRate),
                 rate(median(pixelsPerSecond)), format("%.1f", 1e9 / medianRate));
}

void SummaryReporter::printRatios(const std::vector<const BenchTree*>& trees) {
  const auto ratio = [&](Figure over, Figure under) { return medianRatio(trees, over, under); };
  char text[160];
  std::snprintf(text, sizeof text,
                "  ratios: raster / floor %s   whole tree / floor %s   Cairo / raster %s\n",
                format("%.2f", ratio(Figure::raster, Figure::floor)).c_str(),
                format("%.2f", ratio(Figure::whole, Figure::floor)).c_str(),
                format("%.1f", ratio(Figure::cairo, Figure::raster)).c_str());
  GetOutputStream() << text;
}

void SummaryReporter::printGroup(const char* title, const std::vector<const BenchTree*>& trees) {
  printGroupHeading(title, trees);
  printFigureRow("figure", "ms/tree", "lines/s", "pixels/s", "ns/line");
  for (Figure figure : allFigures) printFigureMedians(figure, trees);
  printRatios(trees);
}

// atMost sets the direction: the first two ratios must not exceed their bound, the Cairo ratio
// must reach it.
void SummaryReporter::printTargets(const std::vector<const BenchTree*>& all) {
  struct Target {
    const char* what;
    Figure over, under;
    bool atMost;
    double bound;
  };
  const Target targets[] = {{"raster / floor", Figure::raster, Figure::floor, true, 1.5},
                            {"whole tree / floor", Figure::whole, Figure::floor, true, 2.0},
                            {"Cairo / raster", Figure::cairo, Figure::raster, false, 25.0}};
  GetOutputStream() << "\nTargets over all trees\n";
  for (const Target& target : targets) {
    const double value = medianRatio(all, target.over, target.under);
    // NaN is tested first because every comparison with it is false and would read as "missed".
    // The unrounded value is compared, so 1.504 prints as 1.50 yet misses a bound of 1.5.
    const char* verdict = std::isnan(value) ? "not measured"
                          : (target.atMost ? value <= target.bound : value >= target.bound)
                              ? "holds"
                              : "missed";
    char text[120];
    std::snprintf(text, sizeof text, "  %-20s %8s  (target %s %.1f)  %s\n", target.what,
                  format("%.2f", value).c_str(), target.atMost ? "<=" : ">=", target.bound,
                  verdict);
    GetOutputStream() << text;
  }
}

void SummaryReporter::Finalize() {
  // No further seed follows the last tree to trigger its line, so it is printed here.
  if (anySeed_) printTreeLine(currentSeed_);
  std::vector<const BenchTree*> all;
  // The map sorts by LineGroup, so the light trees are printed first. The pointers refer to
  // elements of trees_, which must not be resized meanwhile.
  std::map<LineGroup, std::vector<const BenchTree*>> groups;
  for (const BenchTree& tree : trees_) {
    // Leaves out trees without a single successful repetition, such as those a benchmark filter
    // excluded.
    if (!times_.count(tree.seed)) continue;
    all.push_back(&tree);
    groups[tree.group].push_back(&tree);
  }
  if (all.empty()) {
    // Flags such as --benchmark_report_aggregates_only hand over no single
    // repetition, and a median of nothing would print as nonsense.
    GetOutputStream() << "\nNo tree was measured: the summary needs the repetitions themselves"
                         " (leave out --benchmark_report_aggregates_only)\n"
                      << std::flush;
    return;
  }
  GetOutputStream() << "\nMedians over the trees (CPU time; ratios taken tree by tree)\n";
  for (const auto& [group, trees] : groups) printGroup(describe(group), trees);
  printGroup("All trees", all);
  printTargets(all);
  GetOutputStream() << std::flush;
}

}  // namespace tilvera::bench

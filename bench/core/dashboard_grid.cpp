// One drag step on a 100-tile dashboard grid: the dragged tile placed and every collision pushed down
// (target: under 1 ms per step); also placing the 100 stored tiles, which the grid does on every rebuild.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/kestrun_widgets/dashboard_grid/grid_layout_engine.h"

namespace {

using namespace kestrun;

// 100 tiles of mixed sizes packed on 12 columns, as a busy dashboard looks.
std::vector<GridLayoutItem> hundredTiles() {
  std::vector<GridLayoutItem> items;
  const int widths[] = {4, 2, 3, 3, 6, 2, 4, 4};
  const int heights[] = {3, 2, 2, 4, 3, 2, 2, 3};
  int x = 0, y = 0, rowHeight = 0;
  for (int i = 0; i < 100; ++i) {
    const int w = widths[i % 8], h = heights[i % 8];
    if (x + w > 12) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    items.push_back({"w" + std::to_string(i), {x, y, w, h}});
    x += w;
    rowHeight = std::max(rowHeight, h);
  }
  return items;
}

void BM_GridDragStep(benchmark::State& state) {
  GridLayoutEngine engine(hundredTiles(), 12);
  engine.beginGesture("w0");
  int step = 0;
  for (auto _ : state) {
    // Across the top rows, so most tiles below get pushed.
    const GridRect target{step % 9, (step / 9) % 6, 4, 3};
    benchmark::DoNotOptimize(engine.updateGesture(target));
    ++step;
  }
}
BENCHMARK(BM_GridDragStep)->Unit(benchmark::kMicrosecond);

void BM_GridPlaceStoredTiles(benchmark::State& state) {
  const auto items = hundredTiles();
  for (auto _ : state) benchmark::DoNotOptimize(GridLayoutEngine(items, 12));
}
BENCHMARK(BM_GridPlaceStoredTiles)->Unit(benchmark::kMicrosecond);

}  // namespace

#pragma once
// The placement rules of the dashboard grid component, without a window: items on a grid of slot columns
// (rows unbounded), each a rectangle of whole slots.
// - Placing stored items: an item whose slots are taken by an item placed before it (list order) goes to
//   the first free place scanning rows from the top-left; that placement is not reported.
// - A gesture (move or resize) starts from the layout at its beginning; each step places the gesture's
//   item at its target, shrinking it to fit the columns (never below its minimum), and pushes every
//   colliding item down, in (y, x) order of the start layout, just below what it collides with. Items never
//   slide up into space a gesture frees.
// - Ending a gesture reports each item whose rectangle differs from the start, once.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrun {

struct GridRect {
  int x = 0, y = 0, width = 1, height = 1;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool overlaps(const GridRect& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
  bool operator==(const GridRect&) const = default;
};

struct GridLayoutItem {
  std::string id;
  GridRect rect;
  int minWidth = 1;
  int minHeight = 1;
  bool operator==(const GridLayoutItem&) const = default;
};

class GridLayoutEngine {
 public:
  GridLayoutEngine() = default;
  // Places the items (see above); widths are clamped into the columns first.
  GridLayoutEngine(std::vector<GridLayoutItem> items, int columns);

  int columns() const { return columns_; }
  const std::vector<GridLayoutItem>& items() const { return items_; }
  const GridLayoutItem* item(const std::string& id) const;
  // One past the lowest occupied row.
  int rowCount() const;

  // A gesture on one item; steps may come many times; false when the id is unknown or a gesture runs.
  bool beginGesture(const std::string& id);
  bool isGestureActive() const { return gestureIndex_.has_value(); }
  const std::string* gestureItemId() const;
  // The item's wanted rectangle; the result is placed by the rules above. Returns the item's placed
  // rectangle.
  GridRect updateGesture(const GridRect& target);
  // The items whose rectangles changed since the gesture began, in list order.
  std::vector<GridLayoutItem> endGesture();
  // Puts everything back as at the gesture's beginning.
  void cancelGesture();

  // The item placed at `target` with the shrink-to-place rule: inside the columns, at least its minimum.
  GridRect fitToColumns(const GridRect& target, const GridLayoutItem& item) const;

 private:
  void placeStored();
  void pushDownFrom(size_t fixedIndex);
  bool fits(const GridRect& r, const std::vector<size_t>& placed) const;

  std::vector<GridLayoutItem> items_;
  std::unordered_map<std::string, size_t> index_;
  int columns_ = 1;
  std::optional<size_t> gestureIndex_;
  std::vector<GridLayoutItem> gestureStart_;
  std::vector<size_t> startOrder_;  // the other items in (y, x) order of the start layout
};

}  // namespace kestrun

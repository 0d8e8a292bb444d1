#pragma once
// Readable test failures for Qt geometry values: (left, top, width x height).
#include <QRectF>
#include <QSizeF>
#include <ostream>

inline void PrintTo(const QRectF& rect, std::ostream* os) {
  *os << "(" << rect.left() << ", " << rect.top() << ", " << rect.width() << " x " << rect.height() << ")";
}
inline void PrintTo(const QSizeF& size, std::ostream* os) { *os << size.width() << " x " << size.height(); }

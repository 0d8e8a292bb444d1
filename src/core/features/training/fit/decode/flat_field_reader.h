#pragma once
// Reads a fixed set of numeric fields of decoded messages by the rules of DataMessage::fieldInt and
// fieldReal, with each field's place looked up once per layout instead of once per read: for loops over
// thousands of records of a few definitions. Valid while the decoded file it reads lives.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/features/training/fit/decode/decoded_layout.h"

namespace kestrun::fit {

class FlatFieldReader {
 public:
  // The field numbers, read later by their index in this list.
  FlatFieldReader(std::initializer_list<uint8_t> ids) : ids_(ids), fields_(ids_.size(), nullptr) {}

  // Reads `m` from now on; false when `m` holds built fields (read it through its getters then).
  bool bind(const DataMessage& m) {
    const DecodedLayout* layout = m.decodedLayout();
    if (!layout || !layout->flat) return false;
    if (layout != layout_) resolve(*layout);
    message_ = &m;
    content_ = m.decodedContent();
    return true;
  }

  [[gnu::always_inline]] std::optional<double> real(size_t k) const { return read<double>(k); }
  [[gnu::always_inline]] std::optional<int64_t> integer(size_t k) const { return read<int64_t>(k); }

 private:
  template <class T>
  [[gnu::always_inline]] std::optional<T> read(size_t k) const {
    constexpr bool real = std::is_same_v<T, double>;
    const DecodedLayout::FlatField* f = fields_[k];
    if (!f) return std::nullopt;
    if (f->hasSubFields) {
      if constexpr (real)
        return message_->fieldReal(ids_[k]);
      else
        return message_->fieldInt(ids_[k]);
    }
    const uint64_t bits = f->bitsIn(content_, layout_->endian);
    if (bits == f->invalid) return std::nullopt;
    if constexpr (real)
      return f->decoding.real(bits);
    else
      return f->decoding.integer(bits);
  }

  // A field the layout lacks, or holds with no numeric slot (texts, size 0), reads as absent.
  void resolve(const DecodedLayout& layout) {
    layout_ = &layout;
    for (size_t k = 0; k < ids_.size(); ++k) {
      const uint8_t slot = layout.slotOfId[ids_[k]];
      const DecodedLayout::FlatField* f = slot ? &layout.flatFields[slot - 1u] : nullptr;
      fields_[k] = f && f->width ? f : nullptr;
    }
  }

  std::vector<uint8_t> ids_;
  std::vector<const DecodedLayout::FlatField*> fields_;
  const DecodedLayout* layout_ = nullptr;
  const DataMessage* message_ = nullptr;
  const uint8_t* content_ = nullptr;
};

}  // namespace kestrun::fit

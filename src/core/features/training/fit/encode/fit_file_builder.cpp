#include "core/features/training/fit/encode/fit_file_builder.h"

#include "core/features/training/fit/fit_crc.h"

namespace kestrun::fit {

void FitFileBuilder::add(std::shared_ptr<DataMessage> message) {
  auto candidate = DefinitionMessage::fromDataMessage(*message);
  if (!current_ || !current_->supports(*candidate)) {
    current_ = candidate;
    records_.push_back(FitRecord::fromMessage(candidate));
  }
  if (!message->definitionMessage()) message->setDefinitionMessage(current_);
  records_.push_back(FitRecord::fromMessage(std::move(message)));
}

void FitFileBuilder::addAll(const std::vector<std::shared_ptr<DataMessage>>& messages) {
  for (const auto& m : messages) add(m);
}

FitFile FitFileBuilder::build() const {
  int64_t recordsLength = 0;
  for (const FitRecord& r : records_) recordsLength += r.message().size() + 1;
  FitFileHeader header(recordsLength);
  std::vector<uint8_t> bytes;
  header.toBytes(bytes);
  uint16_t crc = crc16(bytes);
  for (const FitRecord& r : records_) {
    bytes.clear();
    bytes.push_back(r.header.toByte());
    if (r.definition)
      r.definition->toBytes(bytes);
    else
      r.data->toBytes(bytes);
    crc = crc16(bytes, crc);
  }
  return FitFile(std::move(header), records_, crc);
}

}  // namespace kestrun::fit

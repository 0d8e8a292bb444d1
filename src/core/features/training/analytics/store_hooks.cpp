#include "core/features/training/analytics/store_hooks.h"

#include "core/common/uuid.h"

namespace kestrun::analytics {

std::string UuidGenerator::v4() const { return generateRandomUuid(); }

}  // namespace kestrun::analytics

#pragma once
// Small helpers shared by the vocabulary tests.
#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/json.h"
#include "support/temp_env.h"

namespace kestrun::test {

inline Json json(const char* text) { return Json::parse(text); }

inline DateTime localIso(const char* text) { return DateTime::parse(text).toLocal(); }

}  // namespace kestrun::test

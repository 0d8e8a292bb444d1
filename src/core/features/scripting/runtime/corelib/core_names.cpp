#include "core/features/scripting/runtime/corelib/core_names.h"

#include <string>
#include <unordered_map>

namespace kestrun::script {

CoreName coreNameOf(std::string_view text) {
  static const std::unordered_map<std::string_view, CoreName> names = [] {
    std::unordered_map<std::string_view, CoreName> table;
#define KESTRUN_CORE_NAME_ENTRY(n) table.emplace(#n, CoreName::n);
    KESTRUN_CORE_NAMES(KESTRUN_CORE_NAME_ENTRY)
#undef KESTRUN_CORE_NAME_ENTRY
    return table;
  }();
  auto it = names.find(text);
  return it == names.end() ? CoreName::none : it->second;
}

const char* coreNameText(CoreName name) {
  switch (name) {
#define KESTRUN_CORE_NAME_TEXT(n) \
  case CoreName::n: return #n;
    KESTRUN_CORE_NAMES(KESTRUN_CORE_NAME_TEXT)
#undef KESTRUN_CORE_NAME_TEXT
    default: return "";
  }
}

bool isCoreMethodName(CoreName name) {
  using N = CoreName;
  switch (name) {
    case N::toString: case N::compareTo: case N::abs: case N::round: case N::floor: case N::ceil:
    case N::truncate: case N::toInt: case N::toDouble: case N::toStringAsFixed: case N::toStringAsPrecision:
    case N::clamp: case N::remainder: case N::roundToDouble: case N::floorToDouble: case N::ceilToDouble:
    case N::truncateToDouble: case N::parse: case N::tryParse: case N::substring: case N::split: case N::contains:
    case N::startsWith: case N::endsWith: case N::indexOf: case N::lastIndexOf: case N::trim: case N::trimLeft:
    case N::trimRight: case N::toLowerCase: case N::toUpperCase: case N::replaceAll: case N::replaceFirst:
    case N::padLeft: case N::padRight: case N::codeUnitAt: case N::fromCharCode: case N::fromCharCodes:
    case N::add: case N::addAll: case N::insert: case N::remove: case N::removeAt: case N::removeLast:
    case N::removeWhere: case N::retainWhere: case N::clear: case N::where: case N::map: case N::expand:
    case N::fold: case N::reduce: case N::any: case N::every: case N::firstWhere: case N::lastWhere:
    case N::singleWhere: case N::indexWhere: case N::lastIndexWhere: case N::sort: case N::sublist:
    case N::getRange: case N::join: case N::toList: case N::toSet: case N::take: case N::skip:
    case N::takeWhile: case N::skipWhile: case N::forEach: case N::asMap: case N::elementAt: case N::followedBy:
    case N::cast: case N::containsKey: case N::containsValue: case N::putIfAbsent: case N::update:
    case N::updateAll: case N::addEntries: case N::subtract: case N::difference: case N::isBefore:
    case N::isAfter: case N::isAtSameMomentAs: case N::toIso8601String: case N::toUtc: case N::toLocal:
    case N::write: case N::writeln: case N::writeAll: case N::nextInt: case N::nextDouble: case N::nextBool:
    case N::complete: case N::then:
      return true;
    default:
      return false;
  }
}

}  // namespace kestrun::script

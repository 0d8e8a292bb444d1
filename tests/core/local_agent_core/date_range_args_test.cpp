#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/local_agent_core/tools/date_range_args.h"

namespace kestrun::agent {
namespace {

TEST(DateRangeArg, NamesAndAliasesResolveToTheCanonicalName) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Last 7 days", "pastRolling7Days"},
      {"This-Week", "currentCalendarWeek"},
      {"YTD", "currentCalendarYearToDate"},
      {"previous calendar month", "previousCalendarMonth"},
      {"last week", "pastRolling7Days"},
      {"past_rolling_7_days", "pastRolling7Days"},
      {"PASTROLLING7DAYS", "pastRolling7Days"},
      {"30 days", "pastRolling28Days"},
      {"last month", "pastRolling28Days"},
      {"last year", "pastRolling365Days"},
      {"year", "pastRolling365Days"},
      {"all", "allTime"},
      {"custom", "custom"},
      {"customDynamicFromCurrentDate", "customDynamicFromCurrentDate"},
      {"fortnight", std::nullopt},
      {"", std::nullopt},
      {"---", std::nullopt},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(canonicalKestrunDateRangeType(text), name) << text;
  EXPECT_EQ(canonicalKestrunDateRangeTypes().size(), 17u);
  EXPECT_EQ(canonicalKestrunDateRangeTypes().front(), "currentCalendarWeek");
  EXPECT_EQ(canonicalKestrunDateRangeTypes().back(), "custom");
}

TEST(DateRangeArg, ValuesCoerceToARangeObjectOrNothing) {
  struct Case {
    const char* value;
    const char* coerced;  // nullptr: none
  };
  for (const Case& c : std::vector<Case>{
           {R"("last30days")", R"({"type":"pastRolling28Days"})"},
           {R"({"type":"this year","x":1})", R"({"type":"currentCalendarYear","x":1})"},
           {R"({"start":"2025-01-01","end":"2025-02-01"})", R"({"start":"2025-01-01","end":"2025-02-01"})"},
           {R"({"type":7,"start":"a"})", R"({"type":7,"start":"a"})"},
           {R"({"type":"someday"})", nullptr},
           {R"("someday")", nullptr},
           {"12", nullptr},
           {"true", nullptr},
           {"[]", nullptr},
           {"null", nullptr},
       }) {
    const auto coerced = tryCoerceKestrunDateRangeArg(Json::parse(c.value));
    if (c.coerced) {
      ASSERT_TRUE(coerced) << c.value;
      EXPECT_EQ(coerced->dump(), c.coerced);
    } else {
      EXPECT_FALSE(coerced) << c.value;
    }
  }
}

TEST(DateRangeArg, TheInvalidRangeTextNamesTheValueAndAllTypes) {
  const std::string tail =
      R"(). Pass an object, e.g. {"type": "pastRolling7Days"} or {"start": "2025-01-01T00:00:00Z", "end": "2025-12-31T00:00:00Z"}. Valid types: currentCalendarWeek, previousCalendarWeek, previousYearCurrentCalendarWeek, pastRolling7Days, currentCalendarMonth, previousCalendarMonth, previousYearCurrentCalendarMonth, pastRolling28Days, pastRolling6Months, previousYearPastRolling6Months, currentCalendarYear, currentCalendarYearToDate, previousCalendarYear, pastRolling365Days, allTime, customDynamicFromCurrentDate, custom.)";
  EXPECT_EQ(describeInvalidKestrunDateRange("someday"), "Invalid dateRange (\"someday\"" + tail);
  EXPECT_EQ(describeInvalidKestrunDateRange(12), "Invalid dateRange (int" + tail);
  EXPECT_EQ(describeInvalidKestrunDateRange(1.5), "Invalid dateRange (double" + tail);
  EXPECT_EQ(describeInvalidKestrunDateRange(Json::array()), "Invalid dateRange (List" + tail);
}

}  // namespace
}  // namespace kestrun::agent

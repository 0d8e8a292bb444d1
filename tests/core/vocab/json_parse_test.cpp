// The fast JSON reader answers exactly what Json::parse answers: values, number kinds, key order and
// repeated keys, and the same error for text it cannot read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/common/json_parse.h"

namespace kestrun {
namespace {

// Same value, same kinds all the way down (5 without a sign is not -5's kind), same key order.
void expectSameAsJsonParse(const std::string& text) {
  const Json expected = Json::parse(text);
  const Json actual = parseJsonText(text);
  EXPECT_EQ(actual.dump(), expected.dump()) << text;
  std::function<void(const Json&, const Json&)> sameKinds = [&](const Json& a, const Json& b) {
    ASSERT_EQ(a.type(), b.type()) << text;
    if (a.is_array())
      for (size_t i = 0; i < a.size(); ++i) sameKinds(a[i], b[i]);
    if (a.is_object())
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        ASSERT_EQ(ia.key(), ib.key()) << text;
        sameKinds(*ia, *ib);
      }
  };
  sameKinds(actual, expected);
}

TEST(JsonParse, ReadsEveryValueAsJsonParseDoes) {
  for (const std::string text : {
           R"([{"id":"a","n":5,"m":-5,"r":1.0,"e":1e2,"t":true,"f":false,"z":null}])",
           R"({"zeta":1,"alpha":2,"mid":{"b":[],"a":{}}})",           // key order as written
           R"({"k":1,"other":2,"k":3})",                               // the last value at the first place
           R"(["\u00e4\u00f6 \ud83d\ude00","tab\there","quote\"","\u0000"])",
           R"([18446744073709551615,9223372036854775807,-9223372036854775808])",
           R"([123456789012345678901234567890])",                      // beyond 64 bits: a real
           R"([0.1,-0.0,2.5e-308,1.7976931348623157e308])",
           "  \n[ 1 , 2 ]\t ",
           R"("just a text")", "42", "null",
       })
    expectSameAsJsonParse(text);
}

TEST(JsonParse, MalformedTextFailsWithJsonParsesError) {
  for (const std::string text : {"", "[1,2", "{\"a\":}", "[1] trailing", "{'a':1}", "[\"\xff\"]", "[01]"}) {
    std::string expected;
    try {
      const Json ignored = Json::parse(text);
    } catch (const Json::parse_error& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty()) << text;
    try {
      const Json ignored = parseJsonText(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const Json::parse_error& e) {
      EXPECT_EQ(std::string(e.what()), expected) << text;
    }
  }
}

}  // namespace
}  // namespace kestrun

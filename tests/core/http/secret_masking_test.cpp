#include "core/http/http_logs/secret_masking.h"

#include <gtest/gtest.h>

using namespace kestrun::http;

TEST(SecretMasking, BodiesMaskCredentialsAndTheKeysACallNames) {
  const std::vector<std::string> oauth = {"code", "state"};
  const struct {
    std::string body;
    std::vector<std::string> alsoMasked;
    std::string masked;
  } cases[] = {
      {R"({"access_token":"t","code":"c"})", {}, R"({"access_token":"********","code":"c"})"},
      {R"({"code":"c","State":"s","errorCode":"x"})", oauth,
       R"({"code":"********","State":"********","errorCode":"x"})"},
      {R"({"nested":[{"code":42}]})", oauth, R"({"nested":[{"code":"********"}]})"},
      {"code=c&state=s&other=o", oauth, "code=********&state=********&other=o"},
      {R"(echo {"code": "c\"x", "state":"s")", oauth, R"(echo {"code": "********", "state":"********")"},
      {"password=p&code=c", {}, "password=********&code=c"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskBody(c.body, c.alsoMasked), c.masked) << c.body;
}

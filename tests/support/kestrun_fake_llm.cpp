// kestrun-fake-llm --script s.json [--record requests.jsonl]: runs the scripted fake model server on
// 127.0.0.1 until it is killed, after printing its port on the first line of standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "support/fake_llm_server.h"

int main(int argc, char** argv) {
  std::string script, record;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--script") script = argv[i + 1];
    else if (option == "--record") record = argv[i + 1];
  }
  if (script.empty()) {
    std::cerr << "usage: kestrun-fake-llm --script s.json [--record requests.jsonl]\n";
    return 2;
  }
  std::ifstream in(script);
  auto parsed = kestrun::test::FakeLlmServer::Json::parse(in, nullptr, false);
  if (!in || parsed.is_discarded() || !parsed.is_object()) {
    std::cerr << "kestrun-fake-llm: " << script << " is not a JSON object\n";
    return 2;
  }
  kestrun::test::FakeLlmServer server(std::move(parsed), record);
  server.start();
  std::cout << server.port() << std::endl;
  server.listenForever();
  return 0;
}

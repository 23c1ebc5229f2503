// Where the controller is, and what it is told of who asks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../TempFolder.h"
#include "controller/Failure.h"
#include "controller/cli/net/Api.h"
#include "controller/cli/net/ClientOptions.h"

namespace {

using namespace controller::cli;
using controller::ExitStatus;
using controller::Failure;
using testing::HasSubstr;
using testing::Not;

std::string FailureOf(const std::function<void()>& work, ExitStatus status) {
  try {
    work();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Status(), status) << failure.what();
    return failure.what();
  }
  ADD_FAILURE() << "it did not fail";
  return {};
}

TEST(ControllerAddress, IsTakenInManyForms) {
  const struct {
    const char* url;
    const char* address;
    bool loopback;
  } rows[] = {
      {"http://127.0.0.1:7440", "http://127.0.0.1:7440", true},
      {"http://127.0.0.1:7440///", "http://127.0.0.1:7440", true},
      {"127.0.0.1:7440", "http://127.0.0.1:7440", true},
      {"localhost:7440", "http://localhost:7440", true},
      {"http://[::1]:7440", "http://[::1]:7440", true},
      {"https://house.example/behind", "https://house.example/behind", false},
      {"house", "http://house", false},
      {"http://127.example.org", "http://127.example.org", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ClientAddress(row.url), row.address);
    EXPECT_EQ(IsLoopback(row.address), row.loopback) << row.url;
  }
}

TEST(ControllerAddress, IsRefusedWhereItIsNone) {
  const struct {
    const char* url;
    const char* message;
  } rows[] = {
      {"", "--url \"\" is empty; give http://127.0.0.1:7440"},
      {"http://", "--url \"http://\" is no address"},
      {"ftp://house", "is neither http nor https"},
      {"file:///etc/passwd", "--url \"file:///etc/passwd\" is"},
      {"http://house:port", "is no address"},
      {"http://house?x=1", "goes on with ? or #"},
      {"http://house/#x", "goes on with ? or #"},
      {"http://a b", "is no address"},
  };
  for (const auto& row : rows) {
    EXPECT_THAT(FailureOf([&] { ClientAddress(row.url); }, ExitStatus::kBadInput),
                HasSubstr(row.message));
  }
  EXPECT_THAT(FailureOf([] { ClientAddress("http://ada:secret@house"); }, ExitStatus::kBadInput),
              Not(HasSubstr("secret")));
}

TEST(Token, ComesFromItsFileFirst) {
  TempFolder folder;
  ClientOptions options;
  EXPECT_EQ(ClientToken(options), "");
  options.token = "abc";
  EXPECT_EQ(ClientToken(options), "abc");
  options.tokenFile = (folder / "token").string();
  WriteFile(options.tokenFile, "d-e_f.1~+/=\r\n");
  EXPECT_EQ(ClientToken(options), "d-e_f.1~+/=");
  WriteFile(options.tokenFile, " \n");
  EXPECT_THAT(FailureOf([&] { ClientToken(options); }, ExitStatus::kBadInput),
              HasSubstr("is empty"));
  WriteFile(options.tokenFile, "secret\nX-Evil: 1\n");
  const std::string message = FailureOf([&] { ClientToken(options); }, ExitStatus::kBadInput);
  EXPECT_THAT(message, HasSubstr("holds no token"));
  EXPECT_THAT(message, Not(HasSubstr("secret")));
  options.tokenFile = (folder / "none").string();
  EXPECT_THROW(ClientToken(options), Failure);
}

TEST(Actor, IsTheUser) { EXPECT_THAT(ClientActor(), testing::MatchesRegex("cli:.+")); }

TEST(PercentEncoded, LeavesNothingForAUrlToRead) {
  EXPECT_EQ(PercentEncoded("Porch 7/ä&=+?#%"), "Porch%207%2F%C3%A4%26%3D%2B%3F%23%25");
  EXPECT_EQ(PercentEncoded("a-b.c_d~9"), "a-b.c_d~9");
}

TEST(Refusal, HasTheExitStatusOfWhatIsWrong) {
  const auto problem = [](long status, const std::string& name, const std::string& more = "") {
    return HttpAnswer{
        status, "application/problem+json", "",
        R"({"type":"urn:vexalink:problem:)" + name + R"(","title":"T","detail":"D")" + more + "}"};
  };
  const struct {
    HttpAnswer answer;
    ExitStatus status;
    const char* message;
  } rows[] = {
      {problem(422, "invalid"), ExitStatus::kRefused, "the controller refuses: D"},
      {problem(422, "invalid", R"(,"errors":[{"pointer":"/a","detail":"is 0"}])"),
       ExitStatus::kRefused, "the controller refuses: D"},
      {problem(422, "invalid",
               R"(,"errors":[{"pointer":"/a","detail":"is 0"},{"pointer":"/b","detail":"is 1"}])"),
       ExitStatus::kRefused, "the controller refuses: /a is 0; and /b is 1"},
      {problem(404, "not-found"), ExitStatus::kNoSuchEvent, "D"},
      {problem(401, "unauthorized"), ExitStatus::kRefused, "give a token by --token-file"},
      {problem(503, "not-saved"), ExitStatus::kNotSaved, "not saved yet: D"},
      {problem(503, "not-ready"), ExitStatus::kFailed, "the controller fails: D"},
      {{502, "text/html", "", "<h1>Bad Gateway</h1>"},
       ExitStatus::kFailed,
       "what answers at http://h is no controller of this kind: it says 502; is --url right?"},
      {{404, "application/json", "", "[]"}, ExitStatus::kFailed, "is no controller"},
      {{404, "application/json", "", R"({"type":7,"errors":7,"detail":{}})"},
       ExitStatus::kFailed,
       "is no controller"},
      {{400, "application/json", "", std::string(100000, '[')},
       ExitStatus::kFailed,
       "is no controller"},
  };
  for (const auto& row : rows) {
    EXPECT_THAT(FailureOf([&] { ThrowRefusal(row.answer, "http://h"); }, row.status),
                HasSubstr(row.message));
  }
}

}  // namespace

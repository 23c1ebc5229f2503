// What a web hook sends, and what becomes of the answer.

#include <cstdlib>

#include "tests/controller/programming/ActionHelp.h"
#include "tests/controller/programming/HttpReceiver.h"
#include "tests/controller/programming/NameLookup.h"

namespace {

using namespace controller;
using Reply = HttpReceiver::Reply;

class Hooks : public ActionTest {
 protected:
  static HttpReceiver::Answer Always(const Reply& reply) {
    return [reply](const ReceivedRequest&, int) { return reply; };
  }
  static HookAction& HookOf(Action& action) { return std::get<HookAction>(action.what); }
};

TEST_F(Hooks, SendWhatTheWriterSays) {
  HttpReceiver server(Always(HttpReceiver::Plain("200 OK", "switched\n")));
  facts.description = "Porch \"a\" & b/\xC3\xA9";
  Action action = Hook(server.Url("/light?what={description}&id={event}"));
  HookOf(action).headers = {{"X-Key", "abc {trigger}"}, {"X-Empty", ""}};
  HookOf(action).body = "{\"event\": {event}, \"what\": \"{description}\"}";
  const ActionOutcome outcome = Do(action);
  EXPECT_EQ(Text(outcome), "done: 200 OK");
  EXPECT_EQ(outcome.output, "switched\n");
  EXPECT_GE(outcome.milliseconds, 0);
  ASSERT_EQ(server.Requests().size(), 1u);
  ReceivedRequest request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/light?what=Porch%20%22a%22%20%26%20b%2F%C3%A9&id=7");
  EXPECT_EQ(request.body, "{\"event\": 7, \"what\": \"Porch \\\"a\\\" & b/\xC3\xA9\"}");
  EXPECT_EQ(request.headers["x-key"], "abc event");
  EXPECT_EQ(request.headers.count("x-empty"), 1u);
  EXPECT_EQ(request.headers["content-type"], "application/json");
  EXPECT_EQ(request.headers["user-agent"].substr(0, 9), "vexalink/");
  EXPECT_EQ(request.headers.count("expect"), 0u);
}

TEST_F(Hooks, KeepToTheirMethodAndBody) {
  HttpReceiver server(Always(HttpReceiver::Plain("204 No Content")));
  const struct {
    const char* method;
    const char* body;
    const char* length;  // "-": none is told
  } rows[] = {{"GET", "", "-"},    {"GET", "x", "1"},   {"POST", "", "0"},
              {"POST", "xy", "2"}, {"PUT", "", "0"},    {"PUT", "x", "1"},
              {"PATCH", "x", "1"}, {"DELETE", "", "-"}, {"DELETE", "x", "1"}};
  for (const auto& row : rows) {
    Action action = Hook(server.Url());
    HookOf(action).method = row.method;
    HookOf(action).body = row.body;
    EXPECT_EQ(Text(Do(action)), "done: 204 No Content");
    ReceivedRequest request = server.Requests().back();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.body, row.body) << row.method;
    const bool hasLength = request.headers.count("content-length") != 0;
    EXPECT_EQ(hasLength ? request.headers["content-length"] : "-", row.length) << row.method;
    EXPECT_EQ(request.headers.count("content-type"), row.body[0] == '\0' ? 0u : 1u) << row.method;
  }
}

TEST_F(Hooks, LetNobodySmuggleInAHeader) {
  HttpReceiver server(Always(HttpReceiver::Plain("200 OK")));
  facts.description = "a\r\nX-Evil: 1\r\n\r\nGET /evil HTTP/1.1";
  Action action = Hook(server.Url("/{description}"));
  HookOf(action).headers = {{"X-Name", "{description}"}, {"Content-Type", "text/{description}"}};
  EXPECT_EQ(Text(Do(action)), "done: 200 OK");
  ASSERT_EQ(server.Requests().size(), 1u);
  ReceivedRequest request = server.Requests()[0];
  EXPECT_EQ(request.headers["x-name"], "a  X-Evil: 1    GET /evil HTTP/1.1");
  EXPECT_EQ(request.headers.count("x-evil"), 0u);
  EXPECT_EQ(request.target, "/a%0D%0AX-Evil%3A%201%0D%0A%0D%0AGET%20%2Fevil%20HTTP%2F1.1");
}

TEST_F(Hooks, TellUserAndPasswordToTheServerOnly) {
  HttpReceiver server(Always(HttpReceiver::Plain("200 OK")));
  Do(Hook("http://ada:secret@127.0.0.1:" + std::to_string(server.Port()) + "/"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].headers["authorization"], "Basic YWRhOnNlY3JldA==");
}

TEST_F(Hooks, DoNotCareForTheProxyOfTheEnvironment) {
  HttpReceiver server(Always(HttpReceiver::Plain("200 OK")));
  const std::string proxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("ALL_PROXY", proxy.c_str(), 1);
  EXPECT_EQ(Text(Do(Hook(server.Url()))), "done: 200 OK");
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
}

TEST_F(Hooks, FailByWhatTheServerSays) {
  const struct {
    Reply reply;
    const char* text;
  } rows[] = {
      {HttpReceiver::Plain("404 Not Found", "no such light"), "failed: 404 Not Found"},
      {HttpReceiver::Plain("400"), "failed: 400"},
      {HttpReceiver::Plain("304 Not Modified"), "failed: 304 Not Modified"},
      {HttpReceiver::Plain("200 \x1b[2JOK"), "done: 200 \\x1b[2JOK"},
      {{"nonsense\r\n\r\n"}, "failed: received HTTP/0.9 when not allowed"},
  };
  for (const auto& row : rows) {
    HttpReceiver server(Always(row.reply));
    const std::string text = Text(Do(Hook(server.Url(), /*retries=*/3)));
    EXPECT_EQ(text, row.text);
    EXPECT_EQ(server.Requests().size(), 1u) << row.text;
  }
}

TEST_F(Hooks, KeepOnlyTheBeginningOfTheAnswer) {
  HttpReceiver server([](const ReceivedRequest& request, int) {
    if (request.target == "/endless") {
      return Reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false, /*isEndless=*/true};
    }
    return HttpReceiver::Plain("200 OK", std::string(300'000, 'x'));
  });
  for (const char* path : {"/large", "/endless"}) {
    const ActionOutcome outcome = Do(Hook(server.Url(path)));
    EXPECT_EQ(Text(outcome), "done: 200 OK") << path;
    EXPECT_EQ(outcome.output, std::string(4096, 'x')) << path;
  }
}

// A server, or a lookup of its name, that never answers: the loop goes on turning meanwhile.
TEST_F(Hooks, ThatHangEndInTimeAndDoNotHoldTheLoop) {
  HttpReceiver server(Always({"", /*hangs=*/true}));
  int ticks = 0;
  const LoopEvent clock = MakeLoopEvent(
      base.get(), -1, EV_PERSIST, [](int, short, void* count) { ++*static_cast<int*>(count); },
      &ticks);
  const timeval often = Milliseconds(10);
  event_add(clock.get(), &often);
  Action slow = Hook("http://slow.test:" + std::to_string(server.Port()) + "/");
  Action hangs = Hook(server.Url());
  HookOf(slow).timeoutSeconds = 1;
  HookOf(hangs).timeoutSeconds = 1;
  Start({slow, hangs});
  ASSERT_TRUE(RunUntilEnded(2));
  EXPECT_EQ(Text(house.ended[0].outcome), "timed-out: no answer within 1 s");
  EXPECT_EQ(Text(house.ended[1].outcome), "timed-out: no answer within 1 s");
  EXPECT_GE(name_lookup::Slow(), 1) << "the lookup of the name was waited for";
  EXPECT_GT(ticks, 20);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Hooks, LeaveNoDescriptorOpen) {
  HttpReceiver server(Always(HttpReceiver::Plain("200 OK")));
  Do(Hook(server.Url()));
  const std::size_t before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) Do(Hook(server.Url()));
  EXPECT_LE(OpenDescriptors(), before + 1);
  runner.reset();
  EXPECT_LT(OpenDescriptors(), before);
}

}  // namespace

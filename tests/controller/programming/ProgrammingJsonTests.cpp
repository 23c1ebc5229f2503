#include <gtest/gtest.h>
#include <string>

#include "controller/programming/ProgrammingJson.h"

namespace {

using namespace controller;
using nlohmann::json;

Programming Read(const json& value) {
  FieldErrors errors;
  Programming read = ReadProgramming(value, "", errors);
  EXPECT_EQ(ErrorText(errors), "") << value;
  return read;
}

const char* const kComplete = R"({
  "enabled": false, "paused_until": "2026-12-24", "skip_next": true,
  "catch_up": {"policy": "always", "minutes": 30},
  "actions": [
    {"on": "event", "delay": 86400, "if": {"kind": "time", "is": "night"},
     "hook": {"method": "PUT", "url": "https://ada:x@hub.local:8080/light?id={event}",
              "headers": {"X-Key": "abc {trigger}", "Content-Type": "text/plain"},
              "body": "{description}\n", "timeout": 300, "retries": 0}},
    {"on": "push", "delay": 0,
     "command": {"argv": ["/usr/bin/logger", "{description}", ""], "timeout": 3600}},
    {"on": "click", "delay": 5,
     "variable": {"device": 1, "variable": 4294967295, "value": ""}}]})";

TEST(ProgrammingJson, ReadsBackAsTheSame) {
  const json complete = json::parse(kComplete);
  EXPECT_EQ(json(ProgrammingJson(Read(complete))), complete);
}

TEST(ProgrammingJson, TellsWhatWasLeftOut) {
  const Programming plain = Read(json::object());
  EXPECT_TRUE(plain.IsPlain());
  EXPECT_EQ(ProgrammingJson(plain).dump(),
            R"({"enabled":true,"paused_until":null,"skip_next":false,)"
            R"("catch_up":{"policy":"within","minutes":10},"actions":[]})");
  const Programming one = Read(json::parse(
      R"({"actions": [{"hook": {"url": "http://hub"}}, {"command": {"argv": ["true"]}}]})"));
  EXPECT_FALSE(one.IsPlain());
  EXPECT_EQ(ProgrammingJson(one)["actions"].dump(),
            R"([{"on":"event","delay":0,"hook":{"method":"POST","url":"http://hub","headers":{},)"
            R"("body":"","timeout":10,"retries":3}},)"
            R"({"on":"event","delay":0,"command":{"argv":["true"],"timeout":60}}])");
}

TEST(ProgrammingJson, IsPlainOnlyWhenNothingIsSaid) {
  for (const char* text :
       {R"({"enabled": false})", R"({"paused_until": "2026-01-01"})", R"({"skip_next": true})",
        R"({"catch_up": {"policy": "ignore"}})", R"({"catch_up": {"minutes": 11}})"}) {
    EXPECT_FALSE(Read(json::parse(text)).IsPlain()) << text;
  }
  EXPECT_TRUE(
      Read(json::parse(R"({"paused_until": null, "catch_up": null, "actions": []})")).IsPlain());
}

TEST(ProgrammingJson, RefusesWhatCannotBe) {
  const struct {
    const char* json;
    const char* said;
  } rows[] = {
      {R"({"enabled": 1})", "/p/enabled is 1; give true or false"},
      {R"({"paused_until": "tomorrow"})",
       R"(/p/paused_until is "tomorrow"; give a date such as "2026-11-21")"},
      {R"({"catch_up": {"policy": "never"}})",
       R"(/p/catch_up/policy is "never"; give "ignore", "within" or "always")"},
      {R"({"catch_up": {"minutes": 0}})",
       "/p/catch_up/minutes is 0; give a whole number, 1 to 10080"},
      {R"({"catch_up": {"minutes": 10081}})",
       "/p/catch_up/minutes is 10081; give a whole number, 1 to 10080"},
      {R"({"actions": {}})", "/p/actions is an object; give a list of actions"},
      {R"({"action": []})",
       "/p/action is not known here; there are actions, catch_up, enabled, "
       "paused_until, skip_next"},
  };
  for (const auto& row : rows) {
    FieldErrors errors;
    ReadProgramming(json::parse(row.json), "/p", errors);
    EXPECT_EQ(ErrorText(errors), row.said) << row.json;
  }
  FieldErrors errors;
  json many = {{"actions", json::array()}};
  for (int i = 0; i < 51; ++i) many["actions"].push_back({{"command", {{"argv", {"true"}}}}});
  ReadProgramming(many, "", errors);
  EXPECT_EQ(ErrorText(errors), "/actions has 51 actions; give at most 50");
}

std::string SaidOfAction(const json& action) {
  FieldErrors errors;
  ReadAction(action, "/a", errors);
  return ErrorText(errors);
}

TEST(ProgrammingJson, RefusesActionsThatCannotBe) {
  const struct {
    const char* json;
    const char* said;
  } rows[] = {
      {R"([])", "/a is an empty list; give an object"},
      {R"({})", R"(/a does nothing; give "hook", "command" or "variable")"},
      {R"({"command": {"argv": ["true"]}, "hook": {"url": "http://hub"}})",
       R"(/a does more than one thing; give one of "hook", "command" and "variable", and an action )"
       R"(for each)"},
      {R"({"on": "fire", "command": {"argv": ["true"]}})",
       R"(/a/on is "fire"; give "event", "push" or "click")"},
      {R"({"delay": -1, "command": {"argv": ["true"]}})",
       "/a/delay is -1; give a whole number, 0 to 86400"},
      {R"({"delay": 86401, "command": {"argv": ["true"]}})",
       "/a/delay is 86401; give a whole number, 0 to 86400"},
      {R"({"if": {"kind": "leap", "is": "eq"}, "command": {"argv": ["true"]}})",
       "/a/if/is is not known here; there are kind"},
      {R"({"then": 1, "command": {"argv": ["true"]}})",
       "/a/then is not known here; there are command, delay, hook, if, on, variable"},
      {R"({"command": {}})", "/a/command/argv is missing; give a value"},
      {R"({"command": {"argv": []}})",
       "/a/command/argv is an empty list; give a list of 1 to 100 texts: the program and its "
       "arguments"},
      {R"({"command": {"argv": "ls -l"}})",
       R"(/a/command/argv is "ls -l"; give a list of 1 to 100 texts: the program and its )"
       R"(arguments)"},
      {R"({"command": {"argv": [""]}})",
       "/a/command/argv/0 is empty; give a text of 1 to 4000 characters"},
      {R"({"command": {"argv": ["bin/ls"]}})",
       R"(/a/command/argv/0 is "bin/ls"; give the whole path, or a name that stands on the PATH)"},
      {R"({"command": {"argv": ["ls", 7]}})",
       "/a/command/argv/1 is 7; give a text of at most 4000 characters"},
      {R"({"command": {"argv": ["ls", "\u0000"]}})",
       R"(/a/command/argv/1 is "\x00"; leave the control characters out)"},
      {R"({"command": {"argv": ["awk", "{print}"]}})",
       "/a/command/argv/1 holds {print}, which is no placeholder; there are {event}, "
       "{description}, {planned}, {actual} and {trigger}; write {{ for a plain {"},
      {R"({"command": {"argv": ["true"], "timeout": 0}})",
       "/a/command/timeout is 0; give a whole number, 1 to 3600"},
      {R"({"variable": {"device": -1, "variable": 1, "value": ""}})",
       "/a/variable/device is -1; give a whole number, 0 to 4294967295"},
      {R"({"variable": {"device": 1, "variable": 1001, "value": "52"}})",
       "/a/variable/variable is 1001 of device 1, the place of the house, which no action sets; "
       "give another"},
      {R"({"variable": {"device": 1, "variable": 1}})",
       "/a/variable/value is missing; give a text of at most 1000 characters"},
      {R"({"variable": {"device": 1, "variable": 1, "value": 1}})",
       "/a/variable/value is 1; give a text of at most 1000 characters"},
  };
  for (const auto& row : rows) EXPECT_EQ(SaidOfAction(json::parse(row.json)), row.said) << row.json;
  EXPECT_EQ(SaidOfAction({{"command", {{"argv", {"{event}", "x"}}}}}), "")
      << "the program itself holds no placeholders";
}

TEST(ProgrammingJson, RefusesHooksThatCannotBe) {
  const struct {
    const char* json;
    const char* said;
  } rows[] = {
      {R"({})", "/a/hook/url is missing; give a text of 1 to 2000 characters"},
      {R"({"url": "file:///etc/passwd"})",
       R"(/a/hook/url is "file:///etc/passwd"; give a URL that begins with http:// or https://)"},
      {R"({"url": "hub.local/light"})",
       R"(/a/hook/url is "hub.local/light"; give a URL that begins with http:// or https://)"},
      {R"({"url": "http://"})", R"(/a/hook/url is "http://"; give a host after http://, and a )"
                                R"(port of 1 to 65535 if any)"},
      {R"({"url": "http://hub:0/"})", R"(/a/hook/url is "http://hub:0/"; give a host after )"
                                      R"(http://, and a port of 1 to 65535 if any)"},
      {R"({"url": "http://hub:65536/"})",
       R"(/a/hook/url is "http://hub:65536/"; give a host after http://, and a port of 1 to 65535 )"
       R"(if any)"},
      {R"({"url": "http://hub/a b"})", R"(/a/hook/url is "http://hub/a b"; write " " )"
                                       R"(percent-encoded, or in a host's name as punycode)"},
      {R"({"url": "http://hub/\r\nX: y"})",
       R"(/a/hook/url is "http://hub/\r\nX: y"; leave the control characters out)"},
      {R"({"url": "http://{description}/"})",
       R"(/a/hook/url is "http://{description}/"; placeholders may stand behind the host only)"},
      {R"({"url": "http://hub/{day}"})",
       "/a/hook/url holds {day}, which is no placeholder; there are {event}, {description}, "
       "{planned}, {actual} and {trigger}; write {{ for a plain {"},
      {R"({"url": "http://hub/", "method": "post"})",
       R"(/a/hook/method is "post"; give "GET", "POST", "PUT", "PATCH" or "DELETE")"},
      {R"({"url": "http://hub/", "headers": []})",
       "/a/hook/headers is an empty list; give an object"},
      {R"({"url": "http://hub/", "headers": {"X Y": "z"}})",
       R"(/a/hook/headers/X Y is no header's name; give up to 100 letters, digits and "-")"},
      {R"({"url": "http://hub/", "headers": {"": "z"}})",
       R"(/a/hook/headers/ is no header's name; give up to 100 letters, digits and "-")"},
      {R"({"url": "http://hub/", "headers": {"Content-LENGTH": "1"}})",
       "/a/hook/headers/Content-LENGTH is set by the controller itself; leave it out"},
      {R"({"url": "http://hub/", "headers": {"A": "1", "a": "2"}})",
       R"(/a/hook/headers/a is the same header as "A"; give one of them)"},
      {R"({"url": "http://hub/", "headers": {"A": "x\r\nB: y"}})",
       R"(/a/hook/headers/A is "x\r\nB: y"; leave the control characters out)"},
      {R"({"url": "http://hub/", "headers": {"A": null}})",
       "/a/hook/headers/A is null; leave it out"},
      {R"({"url": "http://hub/", "headers": {"A": "{x}"}})",
       "/a/hook/headers/A holds {x}, which is no placeholder; there are {event}, {description}, "
       "{planned}, {actual} and {trigger}; write {{ for a plain {"},
      {R"({"url": "http://hub/", "timeout": 301})",
       "/a/hook/timeout is 301; give a whole number, 1 to 300"},
      {R"({"url": "http://hub/", "retries": 11})",
       "/a/hook/retries is 11; give a whole number, 0 to 10"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SaidOfAction({{"hook", json::parse(row.json)}}), row.said) << row.json;
  }
  for (const char* url : {"http://hub", "HTTPS://Hub.local:443/x?y={event}#z", "http://[::1]:80/",
                          "http://ada:secret@10.0.0.1/%7B{{x}"}) {
    EXPECT_EQ(SaidOfAction({{"hook", {{"url", url}}}}), "") << url;
  }
}

TEST(ActionText, SaysNoSecrets) {
  const struct {
    const char* json;
    const char* text;
  } rows[] = {
      {R"({"hook": {"url": "http://hub.local/light"}})", "POST http://hub.local/light"},
      {R"({"hook": {"method": "GET", "url": "https://ada:pw@Hub:8080/a?token=secret#x"}})",
       "GET https://hub:8080/a?..."},
      {R"({"command": {"argv": ["/usr/bin/logger", "secret"]}})", "runs logger"},
      {R"({"command": {"argv": ["logger"]}})", "runs logger"},
      {R"({"variable": {"device": 1, "variable": 2001, "value": "on"}})",
       "sets variable 2001 of device 1 to \"on\""},
  };
  for (const auto& row : rows) {
    FieldErrors errors;
    EXPECT_EQ(ActionText(ReadAction(json::parse(row.json), "", errors)), row.text);
  }
}

}  // namespace

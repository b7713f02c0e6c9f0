// The cases with message tags from the ircdocs parser tests (tests/msg-split.yaml of
// https://github.com/ircdocs/parser-tests), written as a C++ table. Their licence:
//
//   Written in 2015 by Daniel Oaks <daniel@danieloaks.net>
//
//   To the extent possible under law, the author(s) have dedicated all copyright
//   and related and neighboring rights to this software to the public domain
//   worldwide. This software is distributed without any warranty.
//
//   You should have received a copy of the CC0 Public Domain Dedication along
//   with this software. If not, see
//   <http://creativecommons.org/publicdomain/zero/1.0/>.
//
// Some of those tests originate from grawity's test vectors (WTFPL v2), Mozilla's test
// vectors (public domain) and SaberUK's test vectors (included with his permission).
#pragma once

#include <initializer_list>
#include <utility>

namespace kivo::test::vectors {

struct MsgSplitCase
{
    const char *input;
    std::initializer_list<std::pair<const char *, const char *>> tags;
    const char *source; // nullptr: none
    const char *verb;
    std::initializer_list<const char *> params;
};

inline const MsgSplitCase kMsgSplitTagCases[] = {
    {"@a=b;c=32;k;rt=ql7 foo", {{"a", "b"}, {"c", "32"}, {"k", ""}, {"rt", "ql7"}}, nullptr, "foo", {}},
    {"@a=b\\\\and\\nk;c=72\\s45;d=gh\\:764 foo",
     {{"a", "b\\and\nk"}, {"c", "72 45"}, {"d", "gh;764"}},
     nullptr,
     "foo",
     {}},
    {"@c;h=;a=b :quux ab cd", {{"c", ""}, {"h", ""}, {"a", "b"}}, "quux", "ab", {"cd"}},
    {"@tag1=value1;tag2;vendor1/tag3=value2;vendor2/tag4= :irc.example.com COMMAND param1 param2 :param3 "
     "param3",
     {{"tag1", "value1"}, {"tag2", ""}, {"vendor1/tag3", "value2"}, {"vendor2/tag4", ""}},
     "irc.example.com",
     "COMMAND",
     {"param1", "param2", "param3 param3"}},
    {"@tag1=value1;tag2;vendor1/tag3=value2;vendor2/tag4 COMMAND param1 param2 :param3 param3",
     {{"tag1", "value1"}, {"tag2", ""}, {"vendor1/tag3", "value2"}, {"vendor2/tag4", ""}},
     nullptr,
     "COMMAND",
     {"param1", "param2", "param3 param3"}},
    {"@foo=\\\\\\\\\\:\\\\s\\s\\r\\n COMMAND", {{"foo", "\\\\;\\s \r\n"}}, nullptr, "COMMAND", {}},
    {"@tag1=value\\\\ntest COMMAND", {{"tag1", "value\\ntest"}}, nullptr, "COMMAND", {}},
    {"@tag1=value\\1 COMMAND", {{"tag1", "value1"}}, nullptr, "COMMAND", {}},
    {"@tag1=value1\\ COMMAND", {{"tag1", "value1"}}, nullptr, "COMMAND", {}},
    {"@tag1=1;tag2=3;tag3=4;tag1=5 COMMAND",
     {{"tag1", "5"}, {"tag2", "3"}, {"tag3", "4"}},
     nullptr,
     "COMMAND",
     {}},
    {"@tag1=1;tag2=3;tag3=4;tag1=5;vendor/tag2=8 COMMAND",
     {{"tag1", "5"}, {"tag2", "3"}, {"tag3", "4"}, {"vendor/tag2", "8"}},
     nullptr,
     "COMMAND",
     {}},
};

} // namespace kivo::test::vectors

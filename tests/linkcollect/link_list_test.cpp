#include "linkcollect/link_list.h"

#include <gtest/gtest.h>

namespace linkcollect {
namespace {

TEST(LinkList, TextFormEndsEveryEntryWithCrLf) {
  LinkList list;
  EXPECT_EQ(list.Text(), "");
  list.Append("a");
  list.Append("");
  list.Append("b");
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(LinkList, RebuildSplitsAtEveryKindOfBreakAndStopsAtNul) {
  struct Row {
    std::string text;
    std::vector<std::string> entries;
  };
  const std::vector<Row> rows = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\n", {"a", ""}},
      {"\n", {""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0a", 2), {}},
  };
  for (const Row& row : rows) {
    LinkList list;
    list.Append("old");
    list.SetText(row.text);
    EXPECT_EQ(list.entries(), row.entries) << testing::PrintToString(row.text);
  }
}

}  // namespace
}  // namespace linkcollect

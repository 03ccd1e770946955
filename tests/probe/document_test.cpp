// The probe's JSON documents read back to exactly what went in: member names
// and texts holding backslashes (every Windows path), quotes, every control
// byte and bytes of 0x80 and above, which pass through as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document.h"

namespace {

// Just enough of a JSON reader for the documents below: objects, lists and
// strings, the escapes JSON defines, every other byte taken as it stands.
class Reader {
public:
  explicit Reader(const std::string &text) : text_(text) {}

  std::string string() {
    expect('"');
    std::string value;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        value += c;
        continue;
      }
      switch (char escape = text_.at(at_++)) {
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'u':
        value += static_cast<char>(
            std::strtoul(text_.substr(at_, 4).c_str(), nullptr, 16));
        at_ += 4;
        break;
      default:
        value += escape; // \" \\ \/
      }
    }
    expect('"');
    return value;
  }

  std::vector<std::pair<std::string, std::string>> object_of_strings() {
    std::vector<std::pair<std::string, std::string>> members;
    expect('{');
    while (peek() != '}') {
      std::string name = string();
      expect(':');
      members.emplace_back(std::move(name), string());
      if (peek() == ',')
        ++at_;
    }
    expect('}');
    return members;
  }

private:
  char peek() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n'))
      ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  void expect(char c) {
    ASSERT_EQ(peek(), c) << "at " << at_ << " of " << text_;
    ++at_;
  }

  const std::string &text_;
  std::size_t at_ = 0;
};

TEST(DocumentTest, JsonTextsReadBackToThemselves) {
  std::vector<std::string> texts = {
      "C:\\Users\\W\xc5\x82odek\\WebPlugins\\news.dll",
      "\\\\server\\share\\",
      "say \"hi\"",
      "\xb0\xff\x80 raw bytes",
      "\\u0041 is not an escape here",
      "/"};
  std::string controls;
  for (int c = 1; c < 0x20; ++c)
    controls += static_cast<char>(c);
  texts.push_back(controls + "\x7f");

  probe::Node document = probe::Node::object();
  for (const std::string &text : texts)
    document.add("key " + text, probe::Node(text));
  const std::string json = document.to_json();

  Reader reader(json);
  const auto members = reader.object_of_strings();
  ASSERT_EQ(members.size(), texts.size()) << json;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(members[i].first, "key " + texts[i]);
    EXPECT_EQ(members[i].second, texts[i]);
  }
}

} // namespace

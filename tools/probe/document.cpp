/*
 * Builds and writes Node trees. A scalar holds two renderings made when it is created, JSON
 * (quoted and escaped for texts) and plain text; lists and objects keep their items in insertion
 * order, objects with a parallel list of keys. to_json writes brackets indented two spaces per
 * level, and to_text writes indented key and dash lines.
 */
#include "document.h"

#include <cstdio>

namespace probe {
namespace {

void indent(std::string &out, int depth) { out.append(2 * depth, ' '); }

std::string json_string(const std::string &value) {
  std::string out = "\"";
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

} // namespace

Node Node::boolean(bool value) {
  Node node;
  node.kind_ = Kind::scalar;
  node.json_ = value ? "true" : "false";
  // The text form reads yes or no.
  node.text_ = value ? "yes" : "no";
  return node;
}

Node Node::number(std::int64_t value) {
  Node node;
  node.kind_ = Kind::scalar;
  node.json_ = node.text_ = std::to_string(value);
  return node;
}

Node::Node(std::string text)
    : kind_(Kind::scalar), json_(json_string(text)), text_(std::move(text)) {}

Node Node::list() {
  Node node;
  node.kind_ = Kind::list;
  return node;
}

Node Node::texts(const std::vector<std::string> &values) {
  Node node = list();
  for (const std::string &value : values)
    node.push(value);
  return node;
}

// No check for an existing key: a duplicate is kept twice, and member finds the first.
Node &Node::add(std::string key, Node value) {
  keys_.push_back(std::move(key));
  return push(std::move(value));
}

Node &Node::push(Node value) {
  items_.push_back(std::move(value));
  return *this;
}

const Node *Node::member(const std::string &key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key)
      return &items_[i];
  return nullptr;
}

std::string Node::to_json() const {
  std::string out;
  write_json(out, 0);
  return out + '\n';
}

std::string Node::to_text() const {
  std::string out;
  write_text(out, 0);
  return out;
}

void Node::write_json(std::string &out, int depth) const {
  if (is_scalar()) {
    out += json_;
    return;
  }
  out += kind_ == Kind::list ? '[' : '{';
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Each item starts on its own line; an empty list or object stays [] or {} on one line.
    out += i ? ",\n" : "\n";
    indent(out, depth + 1);
    if (kind_ == Kind::object)
      out += json_string(keys_[i]) + ": ";
    items_[i].write_json(out, depth + 1);
  }
  if (!items_.empty()) {
    out += '\n';
    indent(out, depth);
  }
  out += kind_ == Kind::list ? ']' : '}';
}

// Objects become "key: value" lines, lists of objects "- " items, and lists
// of scalars one comma-separated line.
void Node::write_text(std::string &out, int depth) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Node &item = items_[i];
    indent(out, depth);
    out += kind_ == Kind::object ? keys_[i] + ":" : "-";
    std::string line;
    bool scalars = true;
    // line joins the item's children and is used only when all of them are scalars; empty texts
    // show as "".
    for (const Node &inner : item.items_) {
      line += (line.empty() ? "" : ", ") + inner.scalar_text();
      scalars &= inner.is_scalar();
    }
    if (item.is_scalar()) {
      out += " " + item.scalar_text() + "\n";
    } else if (item.items_.empty()) {
      out += " (none)\n";
    } else if (item.kind_ == Kind::list && scalars) {
      out += " " + line + "\n";
    } else if (kind_ == Kind::object) {
      out += "\n";
      item.write_text(out, depth + 1);
    } else {
      std::string nested;
      item.write_text(nested, depth + 1);
      // The first member goes on the "- " line itself.
      out += " " + nested.substr(2 * (depth + 1));
    }
  }
}

std::string hex(std::uint32_t value) {
  char text[16];
  // %08lx pads to eight hex digits, so 255 gives "0x000000ff".
  std::snprintf(text, sizeof text, "0x%08lx",
                static_cast<unsigned long>(value));
  return text;
}

} // namespace probe

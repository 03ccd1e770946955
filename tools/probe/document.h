// The probe's output as a tree, written either as JSON or as indented text.
#ifndef TAVREL_PROBE_DOCUMENT_H
#define TAVREL_PROBE_DOCUMENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

class Node {
public:
  Node() = default; // an empty object
  // A text; implicit, so that a text reads as itself where a Node goes.
  Node(std::string text);
  Node(const char *text) : Node(std::string(text)) {}
  static Node boolean(bool value);
  static Node number(std::int64_t value);
  static Node list();
  static Node object() { return Node(); }
  static Node texts(const std::vector<std::string> &values);

  // Adds a member to an object, or an item to a list; returns *this.
  Node &add(std::string key, Node value);
  Node &push(Node value);

  // A text's value; the items of a list or the values of an object's members.
  const std::string &text_value() const { return text_; }
  const std::vector<Node> &items() const { return items_; }
  // The member of an object by its key, or null.
  const Node *member(const std::string &key) const;

  std::string to_json() const;
  std::string to_text() const;
  std::string write(bool json) const { return json ? to_json() : to_text(); }

private:
  enum class Kind { scalar, list, object };

  bool is_scalar() const { return kind_ == Kind::scalar; }
  std::string scalar_text() const { return text_.empty() ? "\"\"" : text_; }
  void write_json(std::string &out, int depth) const;
  void write_text(std::string &out, int depth) const;

  Kind kind_ = Kind::object;
  std::string json_, text_;       // a scalar as each form writes it
  std::vector<std::string> keys_; // an object's member names, one per item
  std::vector<Node> items_;
};

// "0x0000000f"
std::string hex(std::uint32_t value);

} // namespace probe

#endif

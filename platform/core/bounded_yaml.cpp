/*
 * Goes through the text twice: first as a stream of parser events to measure what its aliases
 * expand to, then, if that raised nothing, as a real node tree. The check keeps a stack of open
 * lists and maps and a table of the size of each finished anchored node. Closing a node folds its
 * size into its parent, so an alias can be charged its full cost from the table without walking
 * anything again.
 */
#include "platform/core/bounded_yaml.h"

#include <yaml-cpp/eventhandler.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Walks the parser's events once and measures what each anchored node expands to, without
// building anything: the cost is that of reading the text.
class ExpansionCheck final : public YAML::EventHandler {
 public:
  // Keeps only a view of the text, so the caller's string must outlive the check.
  ExpansionCheck(std::string_view text, const YamlBounds& bounds) : text_(text), bounds_(bounds) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t anchor) override { leaf(anchor); }
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t anchor, const std::string&) override {
    leaf(anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    // An anchor still on the stack belongs to a node that encloses this alias, which makes it a
    // cycle.
    for (const Open& o : open_)
      if (o.anchor == anchor)
        throw YAML::ParserException(mark, "alias " + aliasText(mark) +
                                              " refers back into the node that holds it (the tree would contain itself)");
    Shape s = shapes_[anchor];  // an alias to an unknown anchor never reaches here
    // The alias itself plus those inside its target. If b is [*a, *a] and c is [*b, *b], b costs 2
    // and each *b costs 3, so the total reaches 8.
    uses_ += 1 + s.aliasUses;
    if (uses_ > bounds_.aliasUses)
      throw YAML::ParserException(mark, "aliases expand to more than " + std::to_string(bounds_.aliasUses) +
                                            " copies at alias " + aliasText(mark) + " (nested aliases multiply)");
    if (open_.size() + s.depth > bounds_.depth) tooDeep(mark);
    if (!open_.empty()) take(open_.back().inner, {1 + s.aliasUses, s.depth});
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    begin(mark, anchor);
  }
  void OnSequenceEnd() override { end(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    begin(mark, anchor);
  }
  void OnMapEnd() override { end(); }

 private:
  struct Shape {
    std::size_t aliasUses = 0;  // inside the node, expanded
    std::size_t depth = 0;      // a scalar 0, a flat list 1
  };
  struct Open {
    YAML::anchor_t anchor;
    Shape inner;
  };

  static void take(Shape& into, const Shape& child) {
    into.aliasUses += child.aliasUses;
    into.depth = std::max(into.depth, child.depth);
  }
  void leaf(YAML::anchor_t anchor) {
    // Later aliases to this scalar find an empty shape. The parent needs no update, as a scalar
    // adds neither uses nor depth.
    if (anchor) shapes_[anchor] = {};
  }
  void begin(const YAML::Mark& mark, YAML::anchor_t anchor) {
    // Pushed before the test so that the new node counts: with a bound of 200, the 201st level
    // throws.
    open_.push_back({anchor, {}});
    if (open_.size() > bounds_.depth) tooDeep(mark);
  }
  void end() {
    Open o = open_.back();
    open_.pop_back();
    // One level more than the deepest child: in [[1]] the inner list gets depth 1 and the outer 2.
    Shape s{o.inner.aliasUses, o.inner.depth + 1};
    if (o.anchor) shapes_[o.anchor] = s;
    if (!open_.empty()) take(open_.back().inner, s);
  }
  [[noreturn]] void tooDeep(const YAML::Mark& mark) {
    throw YAML::ParserException(mark, "lists and mappings nest more than " + std::to_string(bounds_.depth) +
                                          " deep here (aliases expanded)");
  }
  // "*name" as written at the mark.
  std::string aliasText(const YAML::Mark& mark) const {
    if (mark.pos < 0 || static_cast<std::size_t>(mark.pos) >= text_.size()) return "(alias)";
    std::string_view rest = text_.substr(static_cast<std::size_t>(mark.pos));
    std::size_t n = rest.find_first_of(" \t\r\n,[]{}");
    // With no delimiter left, find gives npos and the 64 limit applies, which also keeps a long
    // name from flooding the message.
    return std::string(rest.substr(0, std::min<std::size_t>(n, 64)));
  }

  std::string_view text_;
  YamlBounds bounds_;
  std::vector<Open> open_;
  std::map<YAML::anchor_t, Shape> shapes_;
  std::size_t uses_ = 0;
};

}  // namespace

YAML::Node loadBounded(std::string_view text, const YamlBounds& bounds) {
  std::string owned(text);
  {
    std::istringstream in(owned);
    YAML::Parser parser(in);
    ExpansionCheck check(owned, bounds);
    parser.HandleNextDocument(check);
  }
  // Reached only when the check did not throw. Both passes read the same owned copy and take its
  // first document, so what was measured is what gets built.
  return YAML::Load(owned);
}

}  // namespace platform

// route, lint, pages and call: what the library does with addresses and keys.
#include <map>
#include <set>

#include "broadcast.h"
#include "child_process.h"
#include "probe.h"
#include "routed_exports.h"
#include "routing.h"

namespace probe {
namespace {

// One lint finding as an object; kind names the check, and plugin or key stay empty where a check
// has none.
Node finding(const std::string &kind, const std::string &plugin,
             const std::string &key, std::string detail) {
  return Node::object()
      .add("kind", kind)
      .add("plugin", plugin)
      .add("key", key)
      .add("detail", std::move(detail));
}

} // namespace

// Asks the library which plug-in claims address, then visits every route key occurring in it: the
// first key whose record is the claimant becomes the document's key and plugin, and every other
// key goes under also_matching. Exit status 0 only when the lookup gave S_OK.
Outcome show_route(const Inventory &inventory, const std::string &address) {
  const tavrel::Registry &registry = tavrel::global_registry();
  tavrel::PluginRecord *claimant = nullptr;
  TavrelResult found =
      tavrel::find_plugin_for_url(registry, address.c_str(), &claimant);

  Node document =
      Node::object().add("address", address).add("result", result_name(found));
  Node losers = Node::list();
  std::string winner;
  bool shown = false;
  registry.routes().for_each_occurring(
      address.c_str(),
      [&](std::string_view key, const tavrel::PluginRecord *record) {
        // Only the first key of the claimant counts as the winner; later keys of the same plug-in
        // are listed as also matching. When the lookup failed, every key is listed and winner
        // stays empty.
        if (!shown && found == S_OK && record == claimant) {
          shown = true;
          winner = key;
          document.add("key", winner).add("plugin", file_of(inventory, record));
          return;
        }
        losers.push(Node::object()
                        .add("key", std::string(key))
                        .add("plugin", file_of(inventory, record))
                        .add("why", "sorts after \"" + winner +
                                        "\"; the first key in byte "
                                        "order that occurs wins"));
      });
  document.add("also_matching", std::move(losers));
  return {std::move(document), found == S_OK ? 0 : 1};
}

Outcome show_lint(const Inventory &inventory) {
  const tavrel::Registry &registry = tavrel::global_registry();
  Node findings = Node::list();
  // An inventory with no plug-in or an empty registry gives the single no_plugins finding.
  if (inventory.result == S_PLUGIN_NONE || registry.plugin_count() == 0)
    findings.push(finding("no_plugins", "", "",
                          "no plug-in loads from " + inventory.folder));
  std::map<std::string, std::vector<std::string>> claimants;
  for (const FileReport &file : inventory.files) {
    // Files in the folder that a host's scan cannot use.
    if (file.fate == Fate::not_a_file || file.fate == Fate::not_loaded ||
        file.fate == Fate::load_cut_short)
      findings.push(finding(fate_name(file.fate), file.name, "", file.detail));
    // Only accepted files get the self-call, key-list and key checks below.
    if (file.fate != Fate::accepted)
      continue;
    // Told before reading the file, so that a crash or hang here shows which file the child was
    // on.
    tell_parent("stage", "reading " + file.name + " (the probe's own check)");
    for (const std::string &problem :
         self_call_problems(inventory.folder + file.name))
      findings.push(finding("self_call", file.name, "", problem));
    if (!file.key_list_terminated)
      findings.push(finding("unterminated_key_list", file.name, "",
                            kUnterminatedKeyList));
    const std::vector<std::string> keys = file.keys();
    // The set drops a file's duplicate keys, so each file appears at most once among a key's
    // claimants.
    const std::set<std::string> listed(keys.begin(), keys.end());
    for (const std::string &key : listed) {
      claimants[key].push_back(file.name);
      if (key.empty())
        findings.push(finding("empty_key", file.name, key,
                              "the empty key occurs in every address: this "
                              "plug-in claims them all"));
    }
  }
  // files holds a key's plug-ins in inventory order; the first is named and the rest follow, e.g.
  // key "a" listed by x, y and z gives "also listed by y, z".
  for (const auto &[key, files] : claimants) {
    if (files.size() < 2)
      continue;
    std::string others;
    for (std::size_t i = 1; i < files.size(); ++i)
      others += (i > 1 ? ", " : "") + files[i];
    findings.push(finding("shared_key", files.front(), key,
                          "also listed by " + others + "; " + files.front() +
                              " was loaded first and keeps it"));
  }
  // A key never wins when a key of another plug-in occurs inside it and
  // sorts first: every address holding the one holds the other.
  const tavrel::RouteTable &table = registry.routes();
  // For each key in the route table, visits the table's keys that occur inside it; the first one
  // that sorts before it and belongs to another plug-in makes it unreachable, and done keeps that
  // to one finding per key.
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    std::string key(table.key(rank));
    table.for_each_occurring(
        key.c_str(),
        [&, done = false](std::string_view inner,
                          const tavrel::PluginRecord *record) mutable {
          // Skips the empty key, which empty_key already covers, keys sorting at or after this one
          // (the key itself included), and keys of the same plug-in.
          if (done || inner.empty() || inner >= key ||
              record == table.record(rank))
            return;
          done = true;
          findings.push(finding("unreachable_key",
                                file_of(inventory, table.record(rank)), key,
                                "never wins: \"" + std::string(inner) +
                                    "\" of " + file_of(inventory, record) +
                                    " occurs inside it and sorts "
                                    "first"));
        });
  }
  // A finding of any kind makes the exit status 1.
  bool clean = findings.items().empty();
  return {Node::object().add("findings", std::move(findings)), clean ? 0 : 1};
}

Outcome show_pages(const Inventory &inventory, LanguageSetting language) {
  const tavrel::Registry &registry = tavrel::global_registry();
  int32_t count = 0;
  tell_parent("stage", "FillSheetPage");
  // The first call, with no array, only sets count; the second fills an array of that size, at
  // least one entry long so the call always gets an array.
  FillSheetPage(nullptr, &count, language);
  std::vector<HPROPSHEETPAGE> pages(count > 0 ? count : 1);
  FillSheetPage(pages.data(), &count, language);

  Node list = Node::list();
  std::size_t next = 0;
  // Pairs pages with page-offering plug-ins in order: next advances once per plug-in visited, and
  // each item says whether its page came back non-null.
  tavrel::for_each_page_offerer(
      registry, count, [&](const tavrel::PluginRecord &record) {
        list.push(Node::object()
                      .add("plugin", file_of(inventory, &record))
                      .add("page", Node::boolean(pages[next++] != nullptr)));
      });
  // The exit status depends on whether plug-ins were found, not on the pages.
  bool found = inventory.result == S_OK && registry.plugin_count() > 0;
  return {Node::object()
              .add("language", Node::number(language))
              .add("count", Node::number(count))
              .add("pages", std::move(list)),
          found ? 0 : 1};
}

// Checks call's arguments before anything runs: empty text means valid, otherwise the message to
// show. arguments[0] is the entry point and [1] the address; more counts the rest, e.g. "X ADDR
// 64" for a buffer_and_value entry point gives more = 1 and size 64.
std::string check_call_arguments(const std::vector<std::string> &arguments) {
  if (arguments.size() < 2)
    return "call takes ENTRYPOINT ADDRESS [ARGS...]";
  const tavrel::RoutedExport *routed = tavrel::find_routed_export(arguments[0]);
  if (!routed)
    return "not a routed entry point: " + arguments[0];
  const std::size_t more = arguments.size() - 2;
  int32_t size;
  switch (routed->takes) {
  case tavrel::Takes::buffer_and_value:
    if (more != 1)
      return arguments[0] + " takes ADDRESS SIZE (the buffer's size)";
    // The size is parsed here only to check it; perform_call parses it again.
    if (!parse_int32(arguments[2], size))
      return "not a number: " + arguments[2];
    return "";
  case tavrel::Takes::two_texts:
    return more == 2 ? "" : arguments[0] + " takes ADDRESS SECOND THIRD";
  default:
    return more == 0 ? "" : arguments[0] + " takes ADDRESS only";
  }
}

// Relies on check_call_arguments having returned empty for the same arguments: it dereferences the
// lookup and reads arguments[2] and [3] unchecked.
Outcome perform_call(const std::vector<std::string> &arguments) {
  const tavrel::RoutedExport &routed =
      *tavrel::find_routed_export(arguments[0]);
  tavrel::RoutedArguments call;
  call.url = arguments[1].c_str();
  // The host-defined records are opaque here: the plug-in gets a zeroed block.
  std::vector<unsigned char> record(64 * 1024);
  // Both pointers share the one block; url, second and third point into arguments, which outlive
  // the call.
  call.login = reinterpret_cast<LoginInfo *>(record.data());
  call.feed = reinterpret_cast<RSSFeedInfo *>(record.data());
  std::vector<char> buffer;
  if (routed.takes == tavrel::Takes::buffer_and_value) {
    parse_int32(arguments[2], call.value);
    // A size of zero or less still gets a one-byte buffer, while call.value keeps the number
    // given.
    buffer.assign(call.value > 0 ? call.value : 1, '\0');
    call.buffer = buffer.data();
  }
  if (routed.takes == tavrel::Takes::two_texts) {
    call.second = arguments[2].c_str();
    call.third = arguments[3].c_str();
  }

  // StartTavrel's result is reported but does not stop the routed call.
  tell_parent("stage", "StartTavrel");
  TavrelResult started = StartTavrel();
  Node document = Node::object()
                      .add("start", result_name(started))
                      .add("entry_point", routed.name)
                      .add("address", arguments[1]);
  tell_parent("stage", std::string("the routed call ") + routed.name);
  TavrelResult result = routed.call(call);
  if (!buffer.empty()) {
    // The last byte is forced to NUL so the buffer reads as text even when the plug-in filled it
    // to the end.
    buffer.back() = '\0';
    document.add("buffer", buffer.data());
  }
  document.add("result", result_name(result));
  // Only a negative result gives exit status 1; every non-negative one gives 0.
  return {std::move(document), result < 0 ? 1 : 0};
}

} // namespace probe

#include "lifecycle.h"

#include <string>

#include "plugin_call.h"
#include "scan.h"

namespace tavrel {
namespace {

struct Unobserved final : ScanObserver {};

} // namespace

TavrelResult load_plugins(Registry &registry) {
  std::string folder;
  if (!compose_plugin_folder(folder))
    return E_FAIL;
  Unobserved nobody;
  return scan_folder(registry, folder.c_str(), nobody);
}

TavrelResult start_plugins(const Registry &registry) {
  // The plug-ins listed now; those a nested scan appends are not walked.
  const std::size_t listed = registry.plugin_count();
  if (listed == 0)
    return S_PLUGIN_NONE;
  TavrelResult combined = 0;
  for (std::size_t i = 0; i < listed; ++i) {
    const PluginRecord &record = registry.plugin(i);
    if (record.LoadConfigInfo)
      combined |=
          call_plugin(kServing, [&] { return record.LoadConfigInfo(); });
  }
  return combined;
}

TavrelResult tear_down(Registry &registry) {
  if (current_activity() != kInHost)
    return E_ILLEGAL_METHOD_CALL;
  // Each plug-in leaves the list, and its keys stop routing, before its
  // StopPlugin is called, so that each is stopped at most once. Should a
  // StopPlugin throw, the exception reaches the host and that plug-in's
  // library stays loaded, as for a load cut short: nothing reaches it any
  // more, and the next call goes on with the plug-in after it.
  while (registry.plugin_count() > 0) {
    PluginRecord &record = registry.plugin(0);
    registry.withdraw_front();
    call_plugin(kReshaping, [&] {
      if (record.StopPlugin)
        record.StopPlugin();
      platform::unload_library(record.module);
    });
  }
  registry.clear();
  return S_OK;
}

} // namespace tavrel

/*
 * Turns a compiled module's internal signal names back into source words for messages. source_name
 * strips a run instance's "@…_i<k>" part and a scope local's suffix; source_signal_text adds the
 * sorted, distinct emission lines of the data-table bindings clocked by that signal;
 * emission_place formats one binding's origin.
 */
#include "message_names.h"

#include <algorithm>
#include <map>

#include "data.h"
#include "module.h"
#include "module_signal.h"
#include "refusal.h"

SourceName source_name(const std::string& internal, const Module* m) {
  SourceName s{internal, m != nullptr ? m->getName() : std::string()};
  // The innermost instance: "@<module>_i<k>".
  const size_t at = internal.find('@');
  if (at != std::string::npos) {
    s.name = internal.substr(0, at);
    // With no second '@', the length wraps past the end and substr stops at the end: "V@Sub_i1"
    // gives "Sub_i1", then "Sub".
    std::string instance = internal.substr(at + 1, internal.find('@', at + 1) - at - 1);
    const size_t k = instance.rfind("_i");
    if (k != std::string::npos && k > 0 && k + 2 < instance.size() &&
        instance.find_first_not_of("0123456789", k + 2) == std::string::npos)
      instance.erase(k);
    s.module = instance;
  }
  // A scope's local: "<name>_<module>Lo_<k>".
  const size_t scope = s.name.rfind("_" + s.module + "Lo_");
  if (scope != std::string::npos && scope > 0) {
    // Skips "_", the module name and "Lo_": for "L_Vs2Lo_0" in Vs2, scope is 1 and k is 8, so only
    // digits follow and the name becomes "L".
    const size_t k = scope + s.module.size() + 4;
    if (k < s.name.size() && s.name.find_first_not_of("0123456789", k) == std::string::npos) s.name.erase(scope);
  }
  return s;
}

std::string source_signal_text(const std::string& kind, const std::string& internal, const Module* m) {
  const SourceName s = source_name(internal, m);
  std::vector<int> lines;
  if (m != nullptr && m->getDataTable() != nullptr)
    for (const auto& entry : *m->getDataTable()) {
      const DataBinding* b = entry.second;
      const DataOrigin& o = b->getOrigin();
      // Bindings with no clock, another clock or an unknown line add no line.
      if (b->getClock() == nullptr || b->getClock()->getInternalName() != internal || o.line <= 0) continue;
      if (std::find(lines.begin(), lines.end(), o.line) == lines.end()) lines.push_back(o.line);
    }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> shown;
  for (int line : lines) shown.push_back(std::to_string(line));
  std::string text = kind + " " + s.name + " of module " + s.module;
  if (!shown.empty()) text += ", emitted at line" + std::string(shown.size() > 1 ? "s " : " ") + listed_names(shown) + ",";
  return text;
}

std::string emission_place(const DataBinding* b) {
  const DataOrigin& o = b->getOrigin();
  if (o.line <= 0) return std::string();
  return " at line " + std::to_string(o.line) + " of module " + o.module + " with " + o.text;
}

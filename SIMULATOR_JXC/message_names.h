// The reaction's messages in the source's words: a signal of a loaded module by the name its
// source gives it, the module that declares it, and the lines of its emissions.
#ifndef MESSAGE_NAMES_H
#define MESSAGE_NAMES_H

#include <string>
#include <vector>

class DataBinding;
class Module;

// A signal of module m by its internal name: the declared name and the declaring module. A
// local of a `local` scope drops its scope's suffix ("L_Vs2Lo_0" in Vs2 is L); a signal of a
// run's instance is its module's ("V@Sub_i1" is V of Sub).
struct SourceName {
  std::string name;
  std::string module;
};
SourceName source_name(const std::string& internal, const Module* m);

// "the valued local L of module Vs2, emitted at lines 9 and 11," for signal, the lines those of
// the value emissions that the loaded module's bindings have kept (none: no lines said).
std::string source_signal_text(const std::string& kind, const std::string& internal, const Module* m);

// Where binding b gives its value, as its origin says: " at line 12 of module Valued with
// #A + ten"; "" when not known.
std::string emission_place(const DataBinding* b);

#endif

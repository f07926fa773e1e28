// Test support: the event framework that a generated C# class is written for, as a user's
// program supplies it.
#ifndef CSHARP_FRAMEWORK_H
#define CSHARP_FRAMEWORK_H

// The event framework the C# class is written for: inputs "name[=value]" separated by
// blanks; outputs as simulate() prints them.
const char* const CSharpFramework = R"(using System;
using System.Collections.Generic;
namespace Pelkor.Beans {
  [AttributeUsage(AttributeTargets.Class)]
  public class BeanAttribute : Attribute { public string Category; }
}
namespace Pelkor.Util {
  public static class Logger { public static void Info(string s) {} }
  public class MyEvent {
    public string nameEvt, valPresenceEvt, evTypeValue, evtValeur;
    public MyEvent(string name, string presence) { nameEvt = name; valPresenceEvt = presence; }
    public MyEvent(string name, string type, string value, string presence) {
      nameEvt = name; evTypeValue = type; evtValeur = value; valPresenceEvt = presence;
    }
  }
  public class GrammaireA {
    public List<MyEvent> deserialize(string s) {
      var l = new List<MyEvent>();
      foreach (string e in s.Split(new char[] {' '}, StringSplitOptions.RemoveEmptyEntries)) {
        string[] f = e.Split('=');
        l.Add(new MyEvent(f[0], "int", f.Length > 1 ? f[1] : "", "True"));
      }
      return l;
    }
    public string serialize(List<MyEvent> l) {
      string s = "";
      foreach (MyEvent e in l) {
        bool present = e.valPresenceEvt == "True";
        s += (present ? "1" : "0") + (present && e.evTypeValue != null ? ":" + e.evtValeur : "") + " ";
      }
      return s;
    }
  }
}
)";

#endif

// The locale from the environment: the character set and the language of
// messages come out as setting every category from it would set them.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"

namespace {

constexpr const char* Unset = nullptr;
constexpr const char* Missing = "xx_XX.UTF-8";  // a locale no system has

// Every variable the C library reads for a locale: a case sets some of them
// and unsets the others.
constexpr const char* Variables[] = {
    "LC_ALL",     "LANG",         "LC_CTYPE",       "LC_MESSAGES",       "LC_NUMERIC",
    "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_PAPER",          "LC_NAME",
    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};

struct Setting {
  const char* Variable;
  const char* Value;  // Unset for none
};

// Sets the environment to exactly these variables for as long as it lives,
// the locale back to "C" as a program starts with; then puts both back.
class Environment {
 public:
  explicit Environment(const std::vector<Setting>& settings) {
    for (const char* name : Variables) {
      const char* value = std::getenv(name);
      Saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
      unsetenv(name);
    }
    for (const Setting& s : settings) {
      if (s.Value != Unset) setenv(s.Variable, s.Value, 1);
    }
  }
  ~Environment() {
    for (const SavedVariable& v : Saved) {
      if (v.Set) {
        setenv(v.Name, v.Value.c_str(), 1);
      } else {
        unsetenv(v.Name);
      }
    }
    std::setlocale(LC_ALL, "C");
  }

 private:
  struct SavedVariable {
    const char* Name;
    bool Set;
    std::string Value;
  };
  std::vector<SavedVariable> Saved;
};

// What the programs read of the locale: the character set's locale and its
// name, and the locale of the messages.
std::string LocaleRead() {
  return std::string(std::setlocale(LC_CTYPE, nullptr)) + " / " + nl_langinfo(CODESET) + " / " +
         std::setlocale(LC_MESSAGES, nullptr);
}

// The locale as SetLocaleFromEnvironment leaves it, and as setting every
// category does, both from a process's start.
void ExpectSameLocale(const std::vector<Setting>& settings) {
  Environment env(settings);
  std::setlocale(LC_ALL, "C");
  SetLocaleFromEnvironment();
  const std::string ours = LocaleRead();
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_ALL, "");
  const std::string all = LocaleRead();
  std::string names;
  for (const Setting& s : settings) {
    names += std::string(s.Variable) + "=" + (s.Value == Unset ? "(unset)" : s.Value) + " ";
  }
  EXPECT_EQ(ours, all) << names;
}

TEST(TerminalLocale, EveryMixOfTheMainVariablesAsWhenSettingEveryCategory) {
  const std::vector<const char*> all = {Unset, "", "C.UTF-8", Missing};
  const std::vector<const char*> lang = {Unset, "C", "C.UTF-8", Missing};
  const std::vector<const char*> ctype = {Unset, "", "C", "POSIX", "C.UTF-8", "C.utf8", Missing};
  const std::vector<const char*> other = {Unset, "C.UTF-8", Missing};
  for (const char* a : all) {
    for (const char* l : lang) {
      for (const char* c : ctype) {
        for (const char* m : other) {
          for (const char* t : other) {
            ExpectSameLocale(
                {{"LC_ALL", a}, {"LANG", l}, {"LC_CTYPE", c}, {"LC_MESSAGES", m}, {"LC_TIME", t}});
          }
        }
      }
    }
  }
}

// One category naming a locale that is not there makes setting every
// category fail, so the character set stays "C"; another locale that is
// there is set as well.
TEST(TerminalLocale, EachOtherCategoryOfItsOwnAsWhenSettingEveryCategory) {
  for (const char* name : Variables) {
    if (std::string(name) == "LC_ALL" || std::string(name) == "LANG") continue;
    for (const char* value : {Missing, "C", ""}) {
      ExpectSameLocale({{"LANG", "C.UTF-8"}, {name, value}});
    }
  }
}

// The cases above compare something only where this locale is there.
TEST(TerminalLocale, UnicodeLocaleGivesUtf8) {
  Environment env(std::vector<Setting>{{"LANG", "C.UTF-8"}});
  std::setlocale(LC_ALL, "C");
  SetLocaleFromEnvironment();
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
}

}  // namespace

// The locale taken from the environment, as far as the programs use it: the
// character set (UTF-8 or not, and the bytes of a single-byte one) and the
// language of the system's error messages. Loading the other categories
// would cost a file, its page and a few system calls each.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/terminal.h"

namespace {

// The variables of the categories nothing here reads.
constexpr const char* UnusedCategories[] = {
    "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};

// The locale the C library takes for a category from the environment: the
// first of LC_ALL, the category's own variable and LANG that is set and not
// empty.
const char* LocaleNameOf(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && name[0] != 0) return name;
  }
  return "C";
}

}  // namespace

// Setting every category fails as a whole when one of them names a locale
// that is not there, and then the character set stays "C". Where all
// categories name the same locale they stand or fall together (a locale
// holds every category), so setting the two used ones gives the same
// result; where they differ, every category is set.
void SetLocaleFromEnvironment() {
  const char* ctype = LocaleNameOf("LC_CTYPE");
  bool oneLocale = std::strcmp(LocaleNameOf("LC_MESSAGES"), ctype) == 0;
  for (const char* category : UnusedCategories) {
    oneLocale = oneLocale && std::strcmp(LocaleNameOf(category), ctype) == 0;
  }
  if (!oneLocale) {
    std::setlocale(LC_ALL, "");
    return;
  }
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
}

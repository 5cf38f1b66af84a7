/*
 * Checks the lookup of a string value in a registry export on texts built in memory, so no file or
 * real registry is involved. Cases are put together from a header, a section line and value lines,
 * and go through one helper that returns both the result and the output string. One table holds
 * exports that give the value, a second holds texts that must give none, and the last test cuts
 * good exports short at each length.
 */
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kKey = "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim";
// The header is compared with the whole first line, so this text must come first in an export;
// only a byte-order mark may stand before it.
const std::string kV5 = "Windows Registry Editor Version 5.00\n\n";
// The line feed at the end lets a value line be appended directly. The CR LF case cuts off that
// last character to put a CR before it.
const std::string kSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n";

// UTF-16LE with a byte-order mark, as regedit writes an export; text is
// ASCII apart from the \u escapes the caller spells as UTF-16 units.
std::string utf16(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  // The low byte goes first: U+20AC becomes AC 20. A character above U+FFFF arrives as two units,
  // so U+1F600 is written as D83D and then DE00, four bytes in all.
  for (char16_t unit : text) {
    out += char(unit & 0xFF);
    out += char(unit >> 8);
  }
  return out;
}

struct Found {
  bool ok;
  std::string value;
};

// The output starts as "untouched", which no case expects as a value, so a lookup that fails but
// still writes to its output shows up in the tests.
Found lookup(const std::string& contents, const std::string& key = kKey, const std::string& name = "kortop") {
  Found found{false, "untouched"};
  found.ok = platform::registry_file_lookup(contents, key, name, found.value);
  return found;
}

// Several cases depend on the whole text being read, not just up to the first match: a later
// assignment replaces an earlier one, and a removed parent key clears the value until the key is
// given again. In the UTF-16LE case the units D83D and DE00 join to 0x10000 + (0x3D << 10) + 0x200
// = 0x1F600, which is F0 9F 98 80 in UTF-8.
TEST(RegistryFile, GoodExports) {
  const struct {
    const char* what;
    std::string contents;
    std::string value;
    // A case without a fourth entry is looked up under kKey; the lone surrogate case gives its own
    // short key.
    std::string key = kKey;
  } kCases[] = {
      {"plain", kV5 + kSection + "\"kortop\"=\"/opt/korvasim\"\n", "/opt/korvasim"},
      {"CR LF", "Windows Registry Editor Version 5.00\r\n\r\n" + kSection.substr(0, kSection.size() - 1) +
                    "\r\n\"kortop\"=\"/opt/k\"\r\n",
       "/opt/k"},
      {"REGEDIT4", "REGEDIT4\n" + kSection + "\"kortop\"=\"/opt/k\"\n", "/opt/k"},
      {"no final line end", kV5 + kSection + "\"kortop\"=\"/opt/k\"", "/opt/k"},
      {"escapes", kV5 + kSection + "\"kortop\"=\"C:\\\\Korva \\\"top\\\"\\\\\"\n", "C:\\Korva \"top\"\\"},
      {"case of key and name",
       kV5 + "[hkey_local_machine\\software\\KORVALABS\\korvasim\\38.0\\KSIM]\n\"KorTop\"=\"/x\"\n", "/x"},
      {"escaped name", kV5 + kSection + "\"kor\\\"top\"=\"/no\"\n\"kortop\"=\"/yes\"\n", "/yes"},
      {"empty value", kV5 + kSection + "\"kortop\"=\"\"\n", ""},
      {"blanks around =", kV5 + kSection + "  \"kortop\" = \"/x\"  \n", "/x"},
      {"comments and other values",
       kV5 + "; written by hand\n" + kSection + "@=\"default\"\n\"n\"=dword:00000001\n\"kortop\"=\"/x\"\n", "/x"},
      {"hex continued over lines",
       kV5 + kSection + "\"bin\"=hex:00,01,\\\n  02,03,\\\n  04\n\"kortop\"=\"/after\"\n", "/after"},
      {"later assignment wins", kV5 + kSection + "\"kortop\"=\"/first\"\n" + kSection + "\"kortop\"=\"/second\"\n",
       "/second"},
      {"other keys around",
       kV5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim]\n\"kortop\"=\"/base\"\n" + kSection +
           "\"kortop\"=\"/product\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim\\sub]\n"
           "\"kortop\"=\"/sub\"\n[HKEY_CURRENT_USER\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n"
           "\"kortop\"=\"/user\"\n",
       "/product"},
      {"removed key given again",
       kV5 + kSection + "\"kortop\"=\"/old\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs]\n" + kSection +
           "\"kortop\"=\"/new\"\n",
       "/new"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kV5 + kSection + "\"kortop\"=\"/opt/k\xC3\xA9\"\n", "/opt/k\xC3\xA9"},
      {"UTF-16LE", utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                         u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\r\n"
                         u"\"kortop\"=\"/opt/k\u00e9\u20ac\U0001F600\"\r\n"),
       "/opt/k\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"UTF-16LE lone surrogate", utf16(u"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\a]\r\n\"kortop\"=\"x\xD800y\"\r\n"),
       "x\xEF\xBF\xBDy", "a"},
  };
  for (const auto& c : kCases) {
    const Found found = lookup(c.contents, c.key);
    EXPECT_TRUE(found.ok) << c.what;
    EXPECT_EQ(found.value, c.value) << c.what;
  }
}

// Some of these texts do contain a good-looking line for the value, and the lines before it
// decide. A section line without its "]" still ends the section above it, so the value below
// belongs to no key. After hex data ending in a backslash the next line is data whatever it looks
// like. A later dword or removal cancels the string found earlier.
TEST(RegistryFile, NoSuchStringValue) {
  const struct {
    const char* what;
    std::string contents;
  } kCases[] = {
      {"empty file", ""},
      {"no header", kSection + "\"kortop\"=\"/x\"\n"},
      {"header not first", "\n" + kV5 + kSection + "\"kortop\"=\"/x\"\n"},
      {"other version", "Windows Registry Editor Version 4.00\n" + kSection + "\"kortop\"=\"/x\"\n"},
      {"UTF-16 without mark", utf16(u"REGEDIT4\n").substr(2) + kSection + "\"kortop\"=\"/x\"\n"},
      {"UTF-16 big-endian", "\xFE\xFF" + utf16(u"REGEDIT4\n").substr(2)},
      {"binary", std::string("\x00\x01\x02\xFF\xFE\x00", 6)},
      {"key missing", kV5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim]\n\"kortop\"=\"/x\"\n"},
      {"value missing", kV5 + kSection + "\"kortops\"=\"/x\"\n\"korto\"=\"/x\"\n"},
      {"value before any key", kV5 + "\"kortop\"=\"/x\"\n" + kSection},
      {"other hive", kV5 + "[HKEY_CURRENT_USER\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n\"kortop\"=\"/x\"\n"},
      {"subkey only", kV5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim\\a]\n\"kortop\"=\"/x\"\n"},
      {"broken section line", kV5 + kSection + "[HKEY_LOCAL_MACHINE\\SOFTWARE\n\"kortop\"=\"/x\"\n"},
      {"default value", kV5 + kSection + "@=\"/x\"\n"},
      {"dword", kV5 + kSection + "\"kortop\"=dword:00000001\n"},
      {"expand string as hex", kV5 + kSection + "\"kortop\"=hex(2):2f,00,78,00,00,00\n"},
      {"string replaced by dword", kV5 + kSection + "\"kortop\"=\"/x\"\n\"kortop\"=dword:00000001\n"},
      {"unterminated", kV5 + kSection + "\"kortop\"=\"/opt/korva\n"},
      {"text after the value", kV5 + kSection + "\"kortop\"=\"/a\"b\n"},
      {"unknown escape", kV5 + kSection + "\"kortop\"=\"C:\\Korva\"\n"},
      {"escape at the end", kV5 + kSection + "\"kortop\"=\"/a\\"},
      {"NUL in the value", kV5 + kSection + "\"kortop\"=\"/a" + std::string(1, '\0') + "b\"\n"},
      {"no =", kV5 + kSection + "\"kortop\" \"/x\"\n"},
      {"unquoted value", kV5 + kSection + "\"kortop\"=/x\n"},
      {"value removed", kV5 + kSection + "\"kortop\"=\"/x\"\n\"kortop\"=-\n"},
      {"key removed", kV5 + kSection + "\"kortop\"=\"/x\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim]\n"},
      {"name inside a continuation", kV5 + kSection + "\"bin\"=hex:00,\\\n\"kortop\"=\"/x\"\n"},
  };
  for (const auto& c : kCases) {
    const Found found = lookup(c.contents);
    EXPECT_FALSE(found.ok) << c.what;
    // The output is assigned only after the whole text is read and a string remains, so a failure
    // at any stage leaves it alone.
    EXPECT_EQ(found.value, "untouched") << c.what;
  }
}

// A file cut at any length holds fewer keys, never a wrong value.
TEST(RegistryFile, Truncated) {
  const std::string kBase = "SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim";
  const std::string kMix = "SOFTWARE\\Korvalabs\\Korvamix\\38.0\\ksim";
  // The values hold escaped quotes and backslashes, so some cuts end just after \" or inside a
  // pair of backslashes; neither may pass for the closing quote.
  const std::string utf8 = kV5 + kSection + "\"kortop\"=\"/opt/korva \\\"sim\\\"\"\n\"x\"=dword:00000002\n" +
                           "[HKEY_LOCAL_MACHINE\\" + kBase + "]\n\"kortop\"=\"C:\\\\base\\\\top\\\\\"\n\n[HKEY_LOCAL_MACHINE\\" +
                           kMix + "]\n\"kortop\"=\"/mix\"\n";
  // Cuts of this text also fall inside a unit, where the odd byte is dropped, and between the two
  // units of the pair, where the first is read as U+FFFD. The closing quote is still missing
  // there, so the altered text is not returned.
  const std::string wide = utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                 u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\r\n"
                                 u"\"kortop\"=\"/opt/k\u00e9 \U0001F600\"\r\n"
                                 u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim]\r\n"
                                 u"\"kortop\"=\"C:\\\\base\"\r\n");
  const struct {
    const std::string* contents;
    std::string key;
    std::string value;
  } kCases[] = {
      {&utf8, kKey, "/opt/korva \"sim\""}, {&utf8, kBase, "C:\\base\\top\\"}, {&utf8, kMix, "/mix"},
      {&wide, kKey, "/opt/k\xC3\xA9 \xF0\x9F\x98\x80"}, {&wide, kBase, "C:\\base"},
  };
  for (const auto& c : kCases) {
    const Found whole = lookup(*c.contents, c.key);
    ASSERT_TRUE(whole.ok) << c.key;
    ASSERT_EQ(whole.value, c.value);
    // Counts the cuts that still give the value, so that the loop cannot pass by finding nothing.
    // For kMix one cut does, the one without the final line feed; for kBase in the wide text four
    // do, with 0 to 3 bytes of the CR LF left.
    int seen = 0;
    // The full length is left out, as the whole text was checked just above.
    for (std::size_t length = 0; length < c.contents->size(); ++length) {
      // A copy of exactly this length, so that a read past it is caught by
      // the sanitizer builds.
      const std::string cut = c.contents->substr(0, length);
      const Found found = lookup(cut, c.key);
      // Finding nothing is right for a cut before the closing quote.
      if (!found.ok) continue;
      ++seen;
      EXPECT_EQ(found.value, c.value) << c.key << " cut at " << length;
    }
    // The value is there once its closing quote is: the last line end (and
    // for UTF-16 its second byte) is all that may be missing.
    EXPECT_GE(seen, 1) << c.key;
  }
}

}  // namespace

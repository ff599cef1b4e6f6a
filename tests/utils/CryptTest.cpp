/*
 * Checks a cipher that shifts each byte within the range 32 to 255, and the form it gives to a
 * whole list of lines. Every key byte yields a shift of its value mod 20, and the key repeats
 * along the text. An enciphered list begins with a line made of "encrypted" and the file key,
 * itself enciphered with HeaderKey(). A reader therefore recognises the list, takes the key from
 * its first line, sets it, and only then deciphers the list, which removes that line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Utils/Crypt.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::Ansi;
using Lines = std::vector<std::string>;

// Builds a new object for each call, so no key or position carries over from one expected value to
// the next.
std::string Crypt(TCryptMode mode, const std::string& key, const std::string& text) {
  TCrypt crypt(mode);
  crypt.SetKey(key);
  return crypt.CryptText(text);
}

// A key of one byte whose shift (value mod 20) is `shift`.
std::string KeyOfShift(int shift) { return std::string(1, static_cast<char>(40 + shift)); }

TEST(Crypt, HeaderKeyDefault) {
  const char* setting = std::getenv("KIV_HEADER_KEY");
  // The default shows only while the variable is unset or empty.
  if (setting && *setting) GTEST_SKIP() << "KIV_HEADER_KEY is set";
  EXPECT_EQ(HeaderKey(), "MorvikLantern");
}

TEST(Crypt, ShiftOfSingleBytes) {
  struct Case {
    uint8_t plain;
    int shift;
    uint8_t cipher;
  };
  // The range holds 224 values, and a sum above 255 comes back by that amount: 250 + 10 = 260,
  // less 224 is 36. The pair 236 and 237 with shift 19 marks the border, as 255 still fits and 256
  // becomes 32.
  const Case cases[] = {
      {250, 10, 36},  // wraps past 255 into the alphabet
      {32, 0, 32},   {32, 19, 51}, {255, 1, 32}, {236, 19, 255}, {237, 19, 32}, {'A', 5, 'F'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.plain) << " shift " << c.shift);
    const std::string key = KeyOfShift(c.shift);
    EXPECT_EQ(Crypt(cmEncrypt, key, std::string(1, char(c.plain))), std::string(1, char(c.cipher)));
    EXPECT_EQ(Crypt(cmDecrypt, key, std::string(1, char(c.cipher))), std::string(1, char(c.plain)));
  }
}

TEST(Crypt, EveryAlphabetByteRoundTripsWithEveryShift) {
  for (int shift = 0; shift < 20; ++shift) {
    for (int b = 32; b < 256; ++b) {
      const std::string plain(1, static_cast<char>(b));
      const std::string cipher = Crypt(cmEncrypt, KeyOfShift(shift), plain);
      // A cipher byte below 32 could be a line break or a NUL and would damage a list stored as
      // lines.
      ASSERT_GE(static_cast<uint8_t>(cipher[0]), 32) << b << " shift " << shift;
      ASSERT_EQ(Crypt(cmDecrypt, KeyOfShift(shift), cipher), plain) << b << " shift " << shift;
    }
  }
}

TEST(Crypt, KeyPositionsAndMultiplesOfTwenty) {
  // "(" is 40 and "P" is 80: shift 0, so their positions stay unchanged.
  EXPECT_EQ(Crypt(cmEncrypt, "(P", "abcd"), "abcd");
  // Shifts 1, 2, 3 ("=" 61, ">" 62, "?" 63) repeat along the text.
  EXPECT_EQ(Crypt(cmEncrypt, "=>?", "aaaaaaa"), "bcdbcdb");
  // A key longer than the text uses its first bytes only.
  EXPECT_EQ(Crypt(cmEncrypt, "=>?????????", "aa"), "bc");
  // The shift is the byte value, so a double-byte key works byte by byte:
  // 0x82 = 130 -> 10, 0xA0 = 160 -> 0.
  EXPECT_EQ(Crypt(cmEncrypt, "\x82\xA0", "aaaa"), "kaka");
}

TEST(Crypt, EmptyKeyLeavesTextAlone) {
  // The tab survives here, whereas with a key control bytes turn into blanks.
  EXPECT_EQ(Crypt(cmEncrypt, "", "abc\tdef"), "abc\tdef");
  EXPECT_EQ(Crypt(cmDecrypt, "", "abc"), "abc");
  TCrypt crypt(cmEncrypt);  // no key set at all
  EXPECT_EQ(crypt.CryptText("xyz"), "xyz");
}

TEST(Crypt, ControlBytesAreEncipheredAsBlanks) {
  // The explicit length carries the NUL into the text. This step cannot be undone: tab, CR, LF and
  // NUL all come back as blanks, though the length stays the same.
  const std::string cipher = Crypt(cmEncrypt, "key", std::string("a\tb\r\n\0c", 7));
  ASSERT_EQ(cipher.size(), 7u);
  for (char c : cipher) EXPECT_GE(static_cast<uint8_t>(c), 32);
  EXPECT_EQ(Crypt(cmDecrypt, "key", cipher), "a b   c");
}

TEST(Crypt, SetKeyReplacesTheEarlierKey) {
  TCrypt crypt(cmEncrypt);
  crypt.SetKey("=");  // shift 1
  crypt.SetKey(">");  // shift 2
  EXPECT_EQ(crypt.CryptText("aa"), "cc");
}

TEST(Crypt, ListHeaderRecognition) {
  struct Case {
    Lines list;
    bool encrypted;
  };
  // Only the start of the first line counts, in any letter case. What follows the word is not
  // examined, and a leading blank already spoils the match.
  const Case cases[] = {
      {{}, false},
      {{"encrypted"}, true},
      {{"ENCRYPTED"}, true},
      {{"EnCrYpTeDxyz", "line"}, true},
      {{"encrypte"}, false},
      {{" encrypted"}, false},
      {{"plain", "encrypted"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    EXPECT_EQ(TCrypt::IsEncryptedList(c.list), c.encrypted);
    if (!c.encrypted) {
      EXPECT_EQ(TCrypt::ReadFileKey(c.list), "");
    }
  }
}

TEST(Crypt, EncipheredListCarriesTheHeaderAndRoundTrips) {
  const std::string name = Ansi("アリス");
  // The empty line has to keep its place, and the 300 tildes make the key repeat many times.
  const Lines plain = {"", "hello, world", Ansi("こんにちは、ＡＢＣ"), std::string(300, '~')};
  Lines list = plain;
  TCrypt writer(cmEncrypt);
  writer.SetKey(name);
  writer.CryptList(list);

  ASSERT_EQ(list.size(), plain.size() + 1);
  EXPECT_EQ(list[0], "encrypted" + Crypt(cmEncrypt, HeaderKey(), name));
  // Line i holds plain line i - 1, since the header moved everything down by one. Comparing with a
  // fresh Crypt call shows that the key starts again at its first byte on every line.
  for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i], Crypt(cmEncrypt, name, plain[i - 1]));
  // The writer keeps its file key after writing the header.
  EXPECT_EQ(writer.CryptText("a"), Crypt(cmEncrypt, name, "a"));

  ASSERT_TRUE(TCrypt::IsEncryptedList(list));
  EXPECT_EQ(TCrypt::ReadFileKey(list), name);
  TCrypt reader(cmDecrypt);
  // The key has to be read before CryptList runs, because that call removes the header holding it.
  reader.SetKey(TCrypt::ReadFileKey(list));
  reader.CryptList(list);
  EXPECT_EQ(list, plain);
}

TEST(Crypt, EmptyFileKeyGivesBareHeader) {
  Lines list = {"one", "two"};
  TCrypt writer(cmEncrypt);
  writer.CryptList(list);
  // The lines stay readable, but the header is still written, so the reader can drop the first
  // line in every case.
  EXPECT_EQ(list, (Lines{"encrypted", "one", "two"}));
  EXPECT_EQ(TCrypt::ReadFileKey(list), "");
  TCrypt reader(cmDecrypt);
  reader.SetKey(TCrypt::ReadFileKey(list));
  reader.CryptList(list);
  EXPECT_EQ(list, (Lines{"one", "two"}));
}

TEST(Crypt, EmptyListsAreLeftAlone) {
  for (TCryptMode mode : {cmEncrypt, cmDecrypt}) {
    Lines list;
    TCrypt crypt(mode);
    crypt.SetKey("key");
    crypt.CryptList(list);
    // Enciphering adds no header here, so an empty list does not become a list of one line.
    EXPECT_TRUE(list.empty());
  }
}

TEST(Crypt, DecipheringDropsTheFirstLineUnseen) {
  Lines list = {"not a header", "abc"};
  TCrypt reader(cmDecrypt);
  reader.SetKey("=");  // shift 1
  reader.CryptList(list);
  // The first line goes without being checked, so a caller has to ask IsEncryptedList beforehand
  // or lose a line of plain text. The rest is shifted back by 1: "abc" becomes "`ab".
  EXPECT_EQ(list, Lines{"`ab"});
}

}  // namespace
}  // namespace kiv

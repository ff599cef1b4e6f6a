// kiv encrypt / kiv decrypt: the cipher of knowledge data files, with the
// engine's header key, refusing what would only make garbage.
#include "Utils/Crypt.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Data/DataFile.h"
#include "Text.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kivtool {

using namespace kiv::analysis;

namespace {

using kiv::platform::TStringList;

// Enciphers and deciphers data files as lists of lines held in memory. Both commands read the
// whole input, check it, let TCrypt change the list in place, and write the output as the last
// step, so a refused input leaves OUT untouched. Encryption checks the plain text beforehand;
// decryption can judge only the result, so it tests the deciphered key and lines. Read and Write
// turn exceptions from the file layer into TFailure with the path.
const char* const kCipherNote =
    "The cipher keeps casual readers out of a character's data; it is no protection\n"
    "against anyone who has this tool and the header key (KIV_HEADER_KEY, or the\n"
    "engine's default), since the file key is stored in the file's own header line.\n"
    "Files are code page 932 lines; the output ends every line with CR LF.\n";

// True when every byte or pair is a code page 932 character (the converter
// answers U+30FB for those that are none; only 0x81 0x45 really is it).
bool IsCodePage932(const std::string& Bytes) {
  // Steps by character, not by byte: "A" followed by 0x82 0xA0 is checked at index 0 with width 1,
  // then at index 1 with width 2. Empty text passes, so blank lines do not condemn a file.
  for (size_t i = 0; i < Bytes.size();) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    const size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    // A lead byte with nothing after it is half a character; this test also keeps the pair inside
    // the string.
    if (i + width > Bytes.size()) return false;
    const std::string one = Bytes.substr(i, width);
    const std::u16string u = kiv::platform::AnsiToUnicode(one);
    if (u.size() != 1 || (u[0] == u'\u30FB' && one != "\x81\x45")) return false;
    i += width;
  }
  return true;
}

// What the loaders would say first about the encoding of a data file's
// lines (UTF-8, bytes that are no code page 932), as a message; nothing
// for a file they read as it is.
std::optional<std::string> FirstEncodingFinding(const std::string& Path, const TStringList& Lines) {
  struct TFirst : kiv::TDiagnosticsSink {
    std::optional<kiv::TDiagnostic> Found;
    void Report(const kiv::TDiagnostic& d) override {
      // Later reports are dropped, so the message names the earliest one reported.
      if (!Found) Found = d;
    }
  } first;
  kiv::CheckFileEncoding(&first, FromUtf8(Path), Lines, 1);
  if (!first.Found) return std::nullopt;
  return Path + ":" + std::to_string(first.Found->Line) + ": " + ToUtf8(first.Found->Message);
}

TStringList Read(const std::string& Path) {
  try {
    return kiv::platform::ReadLines(FromUtf8(Path));
  } catch (const std::exception&) {
    throw TFailure("cannot read " + Path);
  }
}

void Write(const std::string& Path, const TStringList& Lines) {
  try {
    kiv::platform::WriteLines(FromUtf8(Path), Lines);
  } catch (const std::exception&) {
    throw TFailure("cannot write " + Path);
  }
}

}  // namespace

int RunEncrypt(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "encrypt";
  command.Synopsis = "KEY IN OUT";
  command.About =
      "Writes the data file IN enciphered with the file key KEY (code page 932 text) to\n"
      "OUT, with the header line the engine recognises. Refused, with nothing\n"
      "written: an empty KEY, an IN that is not code page 932 (a file saved as UTF-8),\n"
      "an IN that is already enciphered, and an OUT that is IN itself. A byte below\n"
      "32 inside a line (a tab) cannot be enciphered and is written as a blank, with\n"
      "a warning.";
  command.Details = kCipherNote;
  command.MinArgs = command.MaxArgs = 3;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& key = args.Positional()[0];
  const std::string& in = args.Positional()[1];
  const std::string& out = args.Positional()[2];
  if (key.empty()) {
    throw TFailure("the key is empty; give any text as the file key");
  }
  if (kiv::platform::SameFile(FromUtf8(in), FromUtf8(out))) {
    throw TFailure(in + " and " + out +
                   " are the same file; write the enciphered file elsewhere, so that the plain "
                   "one is kept");
  }
  TStringList lines = Read(in);
  // Asked before the encoding check, so an enciphered input gets this advice instead of a
  // complaint about its bytes.
  if (kiv::TCrypt::IsEncryptedList(lines)) {
    throw TFailure(in +
                   " is already enciphered (its first line begins with \"encrypted\"); "
                   "kiv decrypt it first");
  }
  if (const auto finding = FirstEncodingFinding(in, lines)) {
    throw TFailure(*finding + "; the engine reads only code page 932 text, nothing is written");
  }
  // This loop only warns and leaves the lines as they are. The break limits it to one warning a
  // line, and i + 1 counts lines from 1.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i]) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and ordinary
      // Japanese text would draw the warning.
      if (static_cast<unsigned char>(c) < 32) {
        std::fprintf(
            stderr,
            "kiv encrypt: %s:%zu: warning: a control character (a tab?) is written as a blank\n",
            in.c_str(), i + 1);
        break;
      }
    }
  }
  kiv::TCrypt crypt(kiv::cmEncrypt);
  // The key arrives as UTF-8 and is converted to the code page of the data, the encoding in which
  // RunDecrypt tests the recovered key.
  crypt.SetKey(kiv::platform::UnicodeToAnsi(FromUtf8(key)));
  crypt.CryptList(lines);
  Write(out, lines);
  return 0;
}

int RunDecrypt(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "decrypt";
  command.Synopsis = "IN OUT";
  command.About =
      "Writes the enciphered data file IN deciphered to OUT; the file key comes from\n"
      "IN's header line, deciphered with the engine's header key. A plain IN is\n"
      "reported (nothing is written), and so is a header that does not match the\n"
      "header key: its file key or its lines then decipher to text that is not code\n"
      "page 932, and nothing is written either.";
  command.Details = kCipherNote;
  command.MinArgs = command.MaxArgs = 2;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& in = args.Positional()[0];
  TStringList lines = Read(in);
  if (!kiv::TCrypt::IsEncryptedList(lines)) {
    throw TFailure(in +
                   " is not enciphered (its first line does not begin with \"encrypted\"); "
                   "nothing to decipher");
  }
  // Taken from the header line before CryptList rewrites the list.
  const std::string key = kiv::TCrypt::ReadFileKey(lines);
  kiv::TCrypt crypt(kiv::cmDecrypt);
  crypt.SetKey(key);
  crypt.CryptList(lines);
  // The result is judged by its text: one character outside the code page, in the key or in a
  // line, is enough to refuse it. Once readable is false, the && skips the conversion of the
  // remaining lines.
  bool readable = IsCodePage932(key);
  for (const std::string& line : lines) readable = readable && IsCodePage932(line);
  if (!readable) {
    throw TFailure(in +
                   ": the header does not match the engine's header key (KIV_HEADER_KEY or "
                   "its default): the file deciphers to text that is not code page 932");
  }
  Write(args.Positional()[1], lines);
  return 0;
}

}  // namespace kivtool

// Data files of each kind, plain and enciphered, answered by the indexed
// answer and by the plain walk.
//
// Input: a mode byte (bits 0-1 the kind: control, A, B, C; bit 2 once-only;
// bit 3 enciphered; bit 4 the file loaded twice), a seed byte, then NUL
// separated parts: the file key, the file's bytes, and utterances. Checked
// on every input:
//  - an enciphered file loads exactly the entries of its plain lines;
//  - for kinds A, B and C the indexed answer equals the plain walk under one
//    seed, with the same entries used up and the same FAvailable;
//  - FAvailable never drops below 0 and falls by at most one per answer,
//    only in a once-only set.
#include <cstdint>
#include <string>
#include <vector>

#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "FuzzSupport.h"
#include "Utils/TextUtils.h"
#include "character/CharacterFolder.h"
#include "data/PlainWalk.h"
#include "platform/Environment.h"
#include "platform/TextFile.h"
#include "support/TestSupport.h"

namespace {

using namespace kiv;

// The fields of every entry, in order, as one list.
std::vector<std::u16string> Entries(const TTessalData0& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.insert(out.end(), {d.Condition, d.Answer});
  return out;
}
std::vector<std::u16string> Entries(const TTessalDataA& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.insert(out.end(), {d.LastPattern, d.InputPattern, d.Answer});
  return out;
}
std::vector<std::u16string> Entries(const TTessalDataB& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.insert(out.end(), {d.InputPattern, d.Answer});
  return out;
}
std::vector<std::u16string> Entries(const TTessalDataC& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.push_back(d.Answer);
  return out;
}

template <class TSet>
std::vector<bool> UsedFlags(const TSet& set) {
  std::vector<bool> used;
  for (const auto& d : set.Data()) used.push_back(d.Used);
  return used;
}

// The control kind's conditions: true for an even length, so that some
// entries answer and the order of evaluation shows.
std::u16string EvenLength(const std::u16string& condition) {
  return condition.size() % 2 == 0 ? u"True" : u"False";
}

std::u16string Ask(TTessalData0& set, bool, const std::u16string& said) { return set.Answer(said); }
template <class TSet>
std::u16string Ask(TSet& set, bool plain, const std::u16string& said) {
  return plain ? test::PlainAnswer(set, said) : set.Answer(said);
}
std::u16string Ask(TTessalDataA& set, bool plain, const std::u16string& said) {
  std::u16string answer = plain ? test::PlainAnswer(set, said) : set.Answer(said);
  set.SetLastAnswer(answer);
  return answer;
}

struct TInput {
  bool Once;
  bool Twice;
  uint32_t Seed;
  std::u16string Path;       // the file the indexed set loads
  std::u16string PlainPath;  // the same lines, never enciphered
  std::vector<std::u16string> Said;
};

template <class TSet>
void Run(const TInput& in) {
  TSet fast(in.Once, EvenLength), plain(in.Once, EvenLength);
  for (int load = in.Twice ? 2 : 1; load > 0; --load) {
    fast.LoadFromFile(in.Path);
    plain.LoadFromFile(in.PlainPath);
  }
  KIV_FUZZ_CHECK(Entries(fast) == Entries(plain), "enciphered and plain files load differently");
  KIV_FUZZ_CHECK(fast.Available() == plain.Available() && fast.Available() >= 0, "FAvailable");
  uint32_t seed = in.Seed;
  for (const std::u16string& said : in.Said) {
    const int32_t before = fast.Available();
    seed = seed * 2'654'435'761u + 12'345u;
    const platform::TEnvironment outer =
        platform::ReplaceEnvironment({.LocalNow = 0, .RandomSeed = seed % 86'400'000u});
    const std::u16string fastAnswer = Ask(fast, false, said);
    const std::u16string plainAnswer = Ask(plain, true, said);
    platform::ReplaceEnvironment(outer);
    KIV_FUZZ_CHECK(fastAnswer == plainAnswer, "indexed answer differs from the plain walk");
    KIV_FUZZ_CHECK(UsedFlags(fast) == UsedFlags(plain), "different entries used up");
    KIV_FUZZ_CHECK(fast.Available() == plain.Available(), "FAvailable differs");
    KIV_FUZZ_CHECK(fast.Available() >= 0, "FAvailable below 0");
    const int32_t drop = before - fast.Available();
    KIV_FUZZ_CHECK(drop == 0 || (in.Once && drop == 1), "FAvailable fell by %d", drop);
  }
}

bool StartsWithHeader(const std::string& line) {
  return line.size() >= 9 && std::equal(line.begin(), line.begin() + 9, "encrypted",
                                        [](char a, char b) { return (a | 0x20) == b; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir* folder = new test::TempDir;  // kept for the whole run
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string key(fuzz::TakeUntil(rest, '\0'));
  const std::string bytes(fuzz::TakeUntil(rest, '\0'));

  TInput in;
  in.Once = mode & 4;
  in.Twice = mode & 16;
  in.Seed = data[1];
  in.PlainPath = in.Path = folder->File("plain.txt");
  folder->WriteBytes("plain.txt", bytes);
  if (mode & 8) {
    // Only bytes 32 to 255 survive the cipher, in the lines and in the key.
    std::vector<std::string> lines = platform::SplitLines(bytes);
    for (std::string& line : lines)
      for (char& c : line) c = static_cast<uint8_t>(c) < 32 ? ' ' : c;
    for (char& c : key) c = static_cast<uint8_t>(c) < 32 ? ' ' : c;
    if (lines.empty() || !StartsWithHeader(lines[0])) {
      std::string plain;
      for (const std::string& line : lines) plain += line + "\r\n";
      folder->WriteBytes("plain.txt", plain);
      folder->WriteBytes("enciphered.txt", test::EncipheredFile(lines, key));
      in.Path = folder->File("enciphered.txt");
    }
  }
  while (!rest.empty() && in.Said.size() < 16)
    in.Said.push_back(NormalizeText(fuzz::Text(fuzz::TakeUntil(rest, '\0'))));

  switch (mode & 3) {
    case 0:
      Run<TTessalData0>(in);
      break;
    case 1:
      Run<TTessalDataA>(in);
      break;
    case 2:
      Run<TTessalDataB>(in);
      break;
    default:
      Run<TTessalDataC>(in);
  }
  return 0;
}

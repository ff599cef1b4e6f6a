// The six exports of the shared library driven by a byte-coded sequence of
// calls, checked against a model of the registry and of the block protocol.
//
// Each call is coded by a few bytes: the operation, the id (a live one, 0,
// -1, the extremes, the next id, a released one), the block's shape (size
// exact, 0, 1, -1, huge, one short; a nil block) and the text (a valid or
// missing character file, property keys and values from a table, raw
// bytes). Checked on every call:
//  - LoadCharacter gives the next id exactly when the text read from the
//    block names the character file, 0 otherwise;
//  - UnloadCharacter gives 0 for a live id and the id itself otherwise;
//  - Think and ExpandTags give nil for a dead id and leave the size alone,
//    else a block whose size is its length + 1;
//  - GetProperty and SetProperty answer as the model of the character's
//    properties says: the value, the echo, or nil with the size untouched;
//  - every inbound block is freed (the leak check of the run sees any that
//    is not) and no call reads beyond the size it was given.
// External programs stay switched off: "allowexecute" is never set true.
#include <dlfcn.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Utils/TextUtils.h"
#include "character/CharacterFolder.h"
#include "kiv.h"

namespace {

using namespace kiv;

class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool More() const { return FAt < FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  std::string Bytes() {
    const size_t length = std::min<size_t>(Byte() % 48, FSize - FAt);
    std::string out(reinterpret_cast<const char*>(FData + FAt), length);
    FAt += length;
    return out;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// An inbound block and the text the engine may read of it.
struct TInbound {
  void* Block = nullptr;
  int32_t Size = 0;  // the size variable, written by the call
  int32_t SizeBefore = 0;
  std::string Readable;
};

TInbound MakeBlock(const std::string& text, uint8_t shape) {
  TInbound in;
  const int32_t length = static_cast<int32_t>(text.size());
  switch (shape % 7) {
    case 0:
      in.Size = length + 1;
      break;
    case 1:
      in.Size = 0;
      break;
    case 2:
      in.Size = 1;
      break;
    case 3:
      in.Size = -1;
      break;
    case 4:
      in.Size = INT32_MAX;  // the NUL ends the reading
      break;
    case 5:
      in.Size = length;  // one short: the last byte is not read
      break;
    default:
      in.Size = in.SizeBefore = shape & 0x80 ? INT32_MIN : 77;  // nil block: never read
      return in;
  }
  in.SizeBefore = in.Size;
  in.Block = std::malloc(text.size() + 1);
  std::memcpy(in.Block, text.c_str(), text.size() + 1);
  const size_t readable = in.Size > 1 ? static_cast<size_t>(in.Size - 1) : 0;
  in.Readable = std::string(text.c_str(), strnlen(text.c_str(), readable));
  return in;
}

struct TProfile {
  std::map<std::string, std::string> Values = {{"user.myoji", ""},
                                               {"user.namae", ""},
                                               {"user.handlename", ""},
                                               {"user.nickname", ""},
                                               {"allowexecute", "false"},
                                               {"user.birthday", "1899/12/30"},
                                               {"characterfile.name", "Tess"},
                                               {"characterfile.NAME", "Tess"},
                                               {"characterfile.", ""},
                                               {"characterfile.nokey", ""}};
};

// A name as the character keeps it: what the code page round-trips, with
// the braces and square brackets a user typed made data.
std::string StoredName(const std::string& bytes) {
  return platform::UnicodeToAnsi(UserTextAsData(platform::AnsiToUnicode(bytes)));
}

// The library and the model of its registry; both live for the whole run,
// so ids keep growing from one input to the next.
class TModel {
 public:
  TModel() {
    test::WriteFullCharacter(FDir);
    FPath = test::Utf8(FDir.File("tess.chr"));
  }

  void Run(TReader& in) {
    for (int calls = 0; in.More() && calls < 16; ++calls) Call(in);
    for (const auto& [id, profile] : FLive) KIV_FUZZ_CHECK(UnloadCharacter(id) == 0, "unload");
    for (const auto& [id, profile] : FLive) FReleased.push_back(id);
    FLive.clear();
  }

 private:
  int32_t PickId(TReader& in) {
    const uint8_t pick = in.Byte();
    if (pick < 128 && !FLive.empty()) {
      auto it = FLive.begin();
      std::advance(it, pick % FLive.size());
      return it->first;
    }
    switch (pick % 7) {
      case 0:
        return 0;
      case 1:
        return -1;
      case 2:
        return INT32_MIN;
      case 3:
        return INT32_MAX;
      case 4:
        return FLastId + 1;
      default:
        return FReleased.empty() ? FLastId + 2 : FReleased[pick % FReleased.size()];
    }
  }

  TProfile* Profile(int32_t id) {
    auto it = FLive.find(id);
    return it == FLive.end() ? nullptr : &it->second;
  }

  // A returned block: nil exactly when Expected is null, else the expected
  // text (when given) with the size set to length + 1.
  void CheckReply(void* block, const TInbound& sent, bool expectBlock, const std::string* expected,
                  const char* what) {
    const int32_t size = sent.Size;
    if (!expectBlock) {
      KIV_FUZZ_CHECK(block == nullptr, "%s: a block where nil was due", what);
      KIV_FUZZ_CHECK(size == sent.SizeBefore, "%s: the size was written with nil", what);
      return;
    }
    KIV_FUZZ_CHECK(block != nullptr, "%s: nil where a block was due", what);
    KIV_FUZZ_CHECK(size >= 1, "%s: size %d", what, size);
    const std::string text(static_cast<const char*>(block), size - 1);
    KIV_FUZZ_CHECK(static_cast<const char*>(block)[size - 1] == '\0', "%s: no NUL at the end",
                   what);
    if (expected)
      KIV_FUZZ_CHECK(text == *expected, "%s: «%s» where «%s» was due", what, text.c_str(),
                     expected->c_str());
    std::free(block);
  }

  void Call(TReader& in) {
    switch (in.Byte() % 7) {
      case 0:
        return Load(in);
      case 1:
        return Unload(in);
      case 2:
      case 3:
        return ThinkOrExpand(in);
      case 4:
        return Get(in);
      default:
        return Set(in);
    }
  }

  void Load(TReader& in) {
    const uint8_t which = in.Byte();
    const std::string text = which % 4 == 0   ? FPath
                             : which % 4 == 1 ? FPath + ".missing"
                             : which % 4 == 2 ? test::Utf8(FDir.File(""))
                                              : in.Bytes();
    TInbound block = MakeBlock(text, in.Byte());
    const bool loads = block.Readable == FPath && FLive.size() < 8;
    if (block.Readable == FPath && !loads) {
      std::free(block.Block);
      return;
    }
    const int32_t id = LoadCharacter(block.Block, &block.Size);
    if (!loads) {
      KIV_FUZZ_CHECK(id == 0, "loaded «%s» as %d", block.Readable.c_str(), id);
      return;
    }
    KIV_FUZZ_CHECK(id == FLastId + 1, "id %d after %d", id, FLastId);
    FLastId = id;
    FLive[id] = TProfile();
  }

  void Unload(TReader& in) {
    const int32_t id = PickId(in);
    const bool live = FLive.count(id) > 0;
    const int32_t result = UnloadCharacter(id);
    KIV_FUZZ_CHECK(result == (live ? 0 : id), "unload %d gave %d", id, result);
    if (live) {
      FLive.erase(id);
      FReleased.push_back(id);
    }
  }

  void ThinkOrExpand(TReader& in) {
    const bool think = in.Byte() & 1;
    const int32_t id = PickId(in);
    TInbound block = MakeBlock(in.Bytes(), in.Byte());
    int32_t flags = 0;
    for (int i = 0; i < 4; ++i)
      flags = static_cast<int32_t>(static_cast<uint32_t>(flags) << 8 | in.Byte());
    void* reply = think ? Think(id, block.Block, &block.Size, flags)
                        : ExpandTags(id, block.Block, &block.Size);
    CheckReply(reply, block, Profile(id) != nullptr, nullptr, think ? "Think" : "ExpandTags");
  }

  std::string Key(TReader& in) {
    static const char* const kKeys[] = {"user.myoji",
                                        "user.namae",
                                        "user.handlename",
                                        "user.nickname",
                                        "user.birthday",
                                        "user.sex",
                                        "allowexecute",
                                        "operatemessage",
                                        "characterfile.name",
                                        "characterfile.NAME",
                                        "Characterfile.name",
                                        "characterfile.",
                                        "characterfile.nokey",
                                        "",
                                        "user.",
                                        "AllowExecute"};
    const uint8_t pick = in.Byte();
    if (pick >= 240) return in.Bytes();
    return kKeys[pick % 16];
  }

  void Get(TReader& in) {
    const int32_t id = PickId(in);
    const std::string key = Key(in);
    TInbound block = MakeBlock(key, in.Byte());
    void* reply = GetProperty(id, block.Block, &block.Size);
    TProfile* profile = Profile(id);
    if (profile == nullptr) return CheckReply(reply, block, false, nullptr, "GetProperty");
    const auto value = profile->Values.find(block.Readable);
    if (value != profile->Values.end())
      return CheckReply(reply, block, true, &value->second, "GetProperty");
    // Any other key of the character file, and the last marked utterance.
    const bool other =
        block.Readable == "operatemessage" || block.Readable.rfind("characterfile.", 0) == 0;
    CheckReply(reply, block, other, nullptr, "GetProperty");
  }

  void Set(TReader& in) {
    static const char* const kValues[] = {"true",       "false",    "TRUE",       "",
                                          "2000/01/01", "2000/1/1", "1999/02/29", "9999/12/31",
                                          "山田",       "a,b",      "abcd/ef/gh"};
    const int32_t id = PickId(in);
    const std::string key = Key(in);
    const uint8_t pick = in.Byte();
    std::string value = pick >= 224 ? in.Bytes() : kValues[pick % 11];
    if (key == "allowexecute" && value == "true") value = "false";  // never run programs
    const std::string text = (pick & 16) && value.empty() ? key : key + "," + value;
    TInbound block = MakeBlock(text, in.Byte());
    // The text the engine reads, split at its first comma.
    const size_t comma = block.Readable.find(',');
    const std::string readKey = block.Readable.substr(0, comma);
    const std::string readValue =
        comma == std::string::npos ? "" : block.Readable.substr(comma + 1);
    if (readKey == "allowexecute" && readValue == "true") {
      std::free(block.Block);
      return;
    }
    void* reply = SetProperty(id, block.Block, &block.Size);
    TProfile* profile = Profile(id);
    // The echo repeats the bytes as received (a comma added when there was
    // none), so a value the code page cannot round-trip comes back unchanged.
    const std::string echo = comma == std::string::npos ? block.Readable + "," : block.Readable;
    if (!profile) return CheckReply(reply, block, false, nullptr, "SetProperty");
    if (readKey == "user.myoji" || readKey == "user.namae" || readKey == "user.handlename" ||
        readKey == "user.nickname") {
      profile->Values[readKey] = StoredName(readValue);
      return CheckReply(reply, block, true, &echo, "SetProperty");
    }
    if (readKey == "allowexecute" || readKey == "user.sex") {
      const bool accepted = readValue == "true" || readValue == "false";
      if (accepted && readKey == "allowexecute") profile->Values[readKey] = readValue;
      return CheckReply(reply, block, accepted, &echo, "SetProperty");
    }
    if (readKey == "user.birthday") {
      static const char* const kValid[] = {"2000/01/01", "9999/12/31"};
      static const char* const kInvalid[] = {"",           "true", "false", "TRUE",      "2000/1/1",
                                             "1999/02/29", "山田", "a,b",   "abcd/ef/gh"};
      for (const char* valid : kValid)
        if (readValue == valid) {
          profile->Values[readKey] = readValue;
          return CheckReply(reply, block, true, &echo, "SetProperty");
        }
      for (const char* invalid : kInvalid)
        if (readValue == invalid) return CheckReply(reply, block, false, nullptr, "SetProperty");
      // Other ten-character forms are the engine's choice: follow it.
      if (reply != nullptr && readValue.size() == 10) {
        CheckReply(reply, block, true, &echo, "SetProperty");
        TInbound get = MakeBlock("user.birthday", 0);
        void* now = GetProperty(id, get.Block, &get.Size);
        KIV_FUZZ_CHECK(now != nullptr && get.Size == 11, "a birthday read back with size %d",
                       get.Size);
        profile->Values[readKey] = std::string(static_cast<const char*>(now), 10);
        std::free(now);
        return;
      }
      return CheckReply(reply, block, false, nullptr, "SetProperty");
    }
    CheckReply(reply, block, false, nullptr, "SetProperty");
  }

  test::TempDir FDir;
  std::string FPath;
  int32_t FLastId = 0;
  std::map<int32_t, TProfile> FLive;
  std::vector<int32_t> FReleased;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TModel* model = new TModel;  // lives for the whole run, as the library does
  TReader in(data, size);
  model->Run(in);
  return 0;
}

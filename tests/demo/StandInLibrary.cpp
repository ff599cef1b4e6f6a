// A stand-in for the engine library, for the window's tests: the six exports
// (or five, without SetProperty, when KIV_STANDIN_WITHOUT_SETPROPERTY is
// defined), each recording its call, plus two of its own to read and reset
// the record. It keeps the block protocol exactly: every inbound block is
// freed, every answer is a new malloc'ed block with its size written back.
//
//  - LoadCharacter answers a new id (1, 2, ...) unless the path contains
//    "bad", which answers 0.
//  - Think and ExpandTags answer the text they were given; SetProperty
//    echoes key, comma and value; GetProperty answers "standin" for
//    "characterfile.name" and the empty text for any other key.
//
// Recorded lines: "LoadCharacter PATH", "UnloadCharacter ID",
// "Think ID FLAGS TEXT", "ExpandTags ID TEXT", "GetProperty ID KEY",
// "SetProperty ID KEY,VALUE", joined by "\n" (text as code page 932 bytes).
#include <cstdlib>
#include <cstring>
#include <string>

#include "kiv.h"

namespace {

std::string gCalls;
int32_t gNextId = 1;

void Record(const std::string& line) { gCalls += line + "\n"; }

std::string Take(void* block, const int32_t* size) {
  std::string text;
  if (block != nullptr && size != nullptr && *size > 1)
    text.assign(static_cast<const char*>(block),
                strnlen(static_cast<const char*>(block), static_cast<size_t>(*size - 1)));
  std::free(block);
  return text;
}

void* Give(const std::string& text, int32_t* size) {
  void* block = std::malloc(text.size() + 1);
  std::memcpy(block, text.c_str(), text.size() + 1);
  *size = static_cast<int32_t>(text.size() + 1);
  return block;
}

}  // namespace

extern "C" {

KIV_EXPORT const char* StandInCalls() { return gCalls.c_str(); }

KIV_EXPORT void StandInReset() {
  gCalls.clear();
  gNextId = 1;
}

int32_t LoadCharacter(void* Text, int32_t* Size) {
  std::string path = Take(Text, Size);
  Record("LoadCharacter " + path);
  return path.find("bad") == std::string::npos ? gNextId++ : 0;
}

int32_t UnloadCharacter(int32_t Id) {
  Record("UnloadCharacter " + std::to_string(Id));
  return 0;
}

void* Think(int32_t Id, void* Text, int32_t* Size, int32_t Flags) {
  std::string text = Take(Text, Size);
  Record("Think " + std::to_string(Id) + " " + std::to_string(Flags) + " " + text);
  return Give(text, Size);
}

void* ExpandTags(int32_t Id, void* Text, int32_t* Size) {
  std::string text = Take(Text, Size);
  Record("ExpandTags " + std::to_string(Id) + " " + text);
  return Give(text, Size);
}

void* GetProperty(int32_t Id, void* Text, int32_t* Size) {
  std::string key = Take(Text, Size);
  Record("GetProperty " + std::to_string(Id) + " " + key);
  return Give(key == "characterfile.name" ? "standin" : "", Size);
}

#ifndef KIV_STANDIN_WITHOUT_SETPROPERTY
void* SetProperty(int32_t Id, void* Text, int32_t* Size) {
  std::string text = Take(Text, Size);
  Record("SetProperty " + std::to_string(Id) + " " + text);
  return Give(text, Size);
}
#endif

}  // extern "C"

#include "platform/CommandLine.h"

namespace kiv::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program item: up to the first blank or tab outside quotes; quotes only
// group, backslashes are part of the path.
std::u16string TakeProgram(std::u16string_view line, size_t& i) {
  std::u16string item;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"') {
      quoted = !quoted;
    } else {
      item += line[i];
    }
  }
  return item;
}

// One argument item starting at a non-blank character.
std::u16string TakeArgument(std::u16string_view line, size_t& i) {
  std::u16string item;
  bool quoted = false;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    size_t slashes = 0;
    for (; i < line.size() && line[i] == u'\\'; ++i) ++slashes;
    if (i < line.size() && line[i] == u'"') {
      item.append(slashes / 2, u'\\');
      if (slashes % 2 == 1) {
        item += u'"';
      } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
        item += u'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      ++i;
    } else {
      item.append(slashes, u'\\');
      if (i < line.size() && (quoted || !IsBlank(line[i]))) item += line[i++];
    }
  }
  return item;
}

// The argument items from position i on.
void AppendArguments(std::u16string_view line, size_t i, std::vector<std::u16string>& items) {
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return;
    items.push_back(TakeArgument(line, i));
  }
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> items;
  if (commandLine.empty()) return items;
  size_t i = 0;
  items.push_back(TakeProgram(commandLine, i));
  AppendArguments(commandLine, i, items);
  return items;
}

std::vector<std::u16string> SplitArguments(std::u16string_view arguments) {
  std::vector<std::u16string> items;
  AppendArguments(arguments, 0, items);
  return items;
}

}  // namespace kiv::platform

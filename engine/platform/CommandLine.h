// Windows command lines, read the way the Windows C runtime reads them.
//
// Characters are authored on Windows, so the arguments of an entrusted program
// are written as a Windows command line. On Windows that text goes to the
// program as it stands; elsewhere the engine splits it into an argument
// vector by the same rules, so a program sees the same arguments on both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::platform {

// The items of a Windows command line. The first item, the program, ends at
// the first blank or tab outside double quotes; its quotes are dropped and its
// backslashes are literal. The other items follow SplitArguments. The empty
// text gives no items.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The items of the arguments part of a command line (what follows the
// program): blanks and tabs separate, double quotes group, 2n backslashes
// before a double quote give n backslashes and the quote opens or closes a
// quoted part, 2n + 1 backslashes before it give n backslashes and a literal
// quote, two double quotes inside a quoted part give one literal quote, and
// other backslashes are literal.
std::vector<std::u16string> SplitArguments(std::u16string_view arguments);

}  // namespace kiv::platform

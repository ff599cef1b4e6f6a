// The engine's exception types, all under one root, ETessalError.
//
// Errors inside the engine are exceptions. Only LoadCharacter turns them into
// a result; every other export catches everything at the C boundary. The tag
// interpreter guards each tag, so a failing tag has the empty value. Each
// place that catches names the one type it expects; the root lets a tool or a
// test tell the engine's own errors from faults (std::bad_alloc, a broken
// invariant). The pattern compiler's EbmREToken (pattern/Pattern.h) is under
// the same root.
#pragma once

#include <stdexcept>
#include <string>

namespace kiv {

// The root of every error the engine raises on purpose.
class ETessalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A tag that fails: an operand that does not read, a variable number out of
// range, an arithmetic fault, a bound of the expansion reached. The
// interpreter gives the tag the empty value; the failure never leaves
// ExpandScript. Every failure a keyword's handler makes on purpose is this
// type, so a test can tell a failing script from a fault of the engine.
class ETessalTagFailure : public ETessalError {
 public:
  using ETessalError::ETessalError;
};

// A character file that cannot be loaded. The four messages are fixed:
// "characterfile is not found", "characterfile is invalid",
// "character is not supported in this version", "character contains no data".
class ETessalInvalidCharacter : public ETessalError {
 public:
  using ETessalError::ETessalError;
};

// A text that does not read as a number or a date (number texts, dates).
class EConvertError : public ETessalError {
 public:
  using ETessalError::ETessalError;
};

// A file that exists but cannot be read, or cannot be written.
class EFileError : public ETessalError {
 public:
  using ETessalError::ETessalError;
};

}  // namespace kiv

/// @file
/// The platform's exception classes.
#pragma once

#include <stdexcept>

namespace lyth {

/// Every error the platform raises. The message names the problem (and the file, resource or
/// line where there is one).
class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
/// A picture that cannot be read or written (bad or unsupported BMP data, impossible size).
class EInvalidGraphic : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};
/// A resource name that the program does not carry.
class EResNotFound : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};
/// A checked conversion to a class the object is not.
class EInvalidCast : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

}  // namespace lyth

#pragma once
// The one base of the program's failures: it carries a message that a handler shows in an
// error box or logs silently.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toStdString()) {}
  const char *what() const noexcept override { return utf8_.c_str(); }
  QString Message;

private:
  std::string utf8_;
};

// Raised by conversions of text to numbers and dates.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Raised when a file or stream cannot be read or written.
class EFileError : public Exception {
public:
  using Exception::Exception;
};

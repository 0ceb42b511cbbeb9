#pragma once
// A sink for texts that importers and views report. Nothing sends one yet; holders that are
// given none hold the shared TNilFeedback.
#include <QString>

class ITeskarFeedback {
public:
  virtual ~ITeskarFeedback() = default;
  virtual void Message(const QString &text) = 0;
};

class TNilFeedback : public ITeskarFeedback {
public:
  void Message(const QString &) override {}
};

// The shared instance; lives for the whole run.
ITeskarFeedback *NilFeedback();

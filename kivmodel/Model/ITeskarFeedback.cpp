/*
 * Hands out one static sink, which callers must not delete.
 */
#include "kivmodel/Model/ITeskarFeedback.h"

ITeskarFeedback *NilFeedback() {
  static TNilFeedback shared;
  return &shared;
}

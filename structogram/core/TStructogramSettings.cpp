#include "structogram/core/TStructogramSettings.h"

QStringList TStructogramSettings::BuiltInTemplate(int tag, int indent) {
  const QString ind(indent, QLatin1Char(' ')), ind2(2 * indent, QLatin1Char(' '));
  switch (tag) {
  case 1: return {"if | then begin", ind, "end;"};
  case 2: return {"while | do begin ", ind, "end;"};
  case 3: return {"for | := 1 to n do begin ", ind, "end;"};
  case 4: return {"repeat ", ind + "|", "until ;"};
  case 5: return {"case | of", ind + "  : ", ind2 + ";", ind + "  : ", ind2 + ";", ind + "else: ", ind2 + ";", "end;"};
  case 9: return {"if | then begin", ind, "end else begin", ind, "end;"};
  default: return {};
  }
}

TStructogramSettings &StructogramSettings() {
  static TStructogramSettings settings;
  return settings;
}

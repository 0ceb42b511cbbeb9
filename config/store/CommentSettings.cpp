#include "config/store/CommentSettings.h"

#include "config/store/SettingsCatalogue.h"
#include "util/Text.h"

namespace {
// The store holds one line; the comment's line breaks stand there as ";".
void readMethodComment(TSettingsModel &m, const TSettingDescriptor &d) {
  ReadSetting(m, d);
  m.MethodComment = SemicolonToCRLF(m.MethodComment);
}
} // namespace

QList<TSettingDescriptor> CommentSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  // the struct's defaults are empty too
  return {
      S("Comment", "Author", &F::JavaAutor, "", 0),
      Special(S("Comment", "Method", &F::MethodComment, "", 0), readMethodComment),
  };
}

#pragma once
// The kinds the tests of the document floor make documents of, by the form tags the program's
// kinds carry, and a scope that registers kinds in the program's list and puts the list back.
#include "document/TDocumentKinds.h"

constexpr int TagEditor = 1, TagUML = 2, TagTextDiff = 4, TagStructogram = 11, TagSequence = 14;

class TScopedKinds {
public:
  TScopedKinds() : saved_(DocumentKinds().All()) {}
  ~TScopedKinds() {
    DocumentKinds().Clear();
    for (const TDocumentKind &k : saved_)
      DocumentKinds().Register(k);
  }
  TScopedKinds(const TScopedKinds &) = delete;
  TScopedKinds &operator=(const TScopedKinds &) = delete;
  // The kind that opens every file no other kind claims: its documents are the files' texts.
  void RegisterTextKind() {
    TDocumentKind text;
    text.Tag = TagEditor;
    text.FormType = QStringLiteral("%E%");
    text.OpensOtherFiles = true;
    DocumentKinds().Register(text);
  }

private:
  QList<TDocumentKind> saved_;
};

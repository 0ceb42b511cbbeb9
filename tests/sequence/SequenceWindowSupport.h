/*
 * Builds the bytes of a diagram file and opens them in a real TFSequenceForm inside a test folder.
 * JsdFile turns participant and message lines into file content; TWindowFixture writes such
 * content to disk, loads it into a window and shows it. The short accessors then look into that
 * window's diagram, so they need a form that is still held by the fixture.
 */
#pragma once
// A sequence window on a small diagram file in a private folder, without a main window.
#include "platform/ScriptedDialogs.h"
#include "sequence/TFSequenceForm.h"
#include "sequence/TLifeLine.h"
#include "sequence/TSequencePanel.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QFile>
#include "common/TestDir.h"
#include <gtest/gtest.h>
#include <memory>

inline QByteArray JsdFile(const QStringList &participants, const QStringList &messages, int fontSize = 12) {
  // The byte order mark, CRLF ends and comment lines matter: one test saves this content unchanged
  // and compares it byte for byte.
  QByteArray out("\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\n");
  for (const QString &p : participants)
    out += p.toUtf8() + "\r\n";
  out += "\r\n[Messages]\r\n# Object1 ->  Object2 | synchron message\r\n# Object1 --> Object2 | return message\r\n"
         "# Object1 ->> Object2 | asynchron message\r\n# Object1 ->o Object2 | new message\r\n"
         "# Object1 ->x Object2 | close message\r\n";
  for (const QString &m : messages)
    out += m.toUtf8() + "\r\n";
  out += "\r\n[Diagram]\r\nTop=30\r\nFontName=DejaVu Sans\r\nFontSize=" + QByteArray::number(fontSize) + "\r\n";
  return out;
}

struct TWindowFixture {
  TTestDir dir;
  ScriptedDialogs dialogs;
  QString path;
  // Declared last, so it is destroyed first, while the folder and the scripted dialogs still
  // exist.
  std::unique_ptr<TFSequenceForm> form;

  QString Write(const QString &name, const QByteArray &bytes) {
    const QString p = dir.filePath(name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return p;
  }
  QByteArray Read(const QString &p) const {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  // Opens the file in a window shown at a fixed size.
  TFSequenceForm &Open(const QByteArray &bytes) {
    path = Write(QStringLiteral("diagram.jsd"), bytes);
    form = std::make_unique<TFSequenceForm>();
    form->resize(900, 700);
    EXPECT_TRUE(form->Open(path));
    form->show();
    form->SequencePanel->ShowAll();
    return *form;
  }
  sequence::TSequenceDiagram &D() { return *form->Diagram; }
  // The index follows the diagram's lifeline order and is not range checked.
  TLifeLine *L(int i) { return form->SequencePanel->LifeLineOf(D().LifeLines()[size_t(i)]); }
  // A canvas point on the centre line of a lifeline, below its head.
  QPoint OnLine(int i, int y) {
    const auto *p = D().LifeLines()[size_t(i)];
    return QPoint(p->Left + p->Width / 2, y);
  }
  QPoint OnHead(int i) {
    const auto *p = D().LifeLines()[size_t(i)];
    return QPoint(p->Left + p->Width / 2, p->Top + p->HeadHeight / 2);
  }
};

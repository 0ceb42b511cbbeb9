#pragma once
// A listener that records what it is told, answers a chosen set of identities, and can veto or
// act from inside a notification.
#include "kivmodel/Model/IObjectModelListener.h"
#include "kivmodel/Model/TModelEntity.h"
#include <QSet>
#include <QStringList>
#include <functional>

class RecordingListener : public IModelEntityListener {
public:
  explicit RecordingListener(QSet<TListenerIdentity> ids) : ids_(std::move(ids)) {}
  bool Supports(TListenerIdentity id) const override { return ids_.contains(id); }
  void Change(TModelEntity *Sender) override { record(QStringLiteral("Change"), Sender); }
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override {
    record(QStringLiteral("AddChild ") + (NewChild ? NewChild->Name() : QStringLiteral("nil")), Sender);
  }
  void Remove(TModelEntity *Sender) override { record(QStringLiteral("Remove"), Sender); }
  void EntityChange(TModelEntity *Sender) override { record(QStringLiteral("EntityChange"), Sender); }

  QStringList calls;
  bool veto = false;            // raise from every call
  std::function<void()> onCall; // run inside every call

private:
  void record(const QString &what, TModelEntity *Sender) {
    calls << what;
    if (onCall)
      onCall();
    if (veto)
      throw Exception(QStringLiteral("veto"));
  }
  QSet<TListenerIdentity> ids_;
};

using LI = TListenerIdentity;

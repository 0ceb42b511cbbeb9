#pragma once
// A model listener of one identity that runs a function: the diagram and its frame need to tell
// the model's before-change from its after-change, which reach every listener as Change.
#include "kivmodel/Model/IObjectModelListener.h"

#include <functional>

class TModelListener : public IObjectModelListener {
public:
  TModelListener(TListenerIdentity id, std::function<void()> onChange) : id_(id), onChange_(std::move(onChange)) {}
  bool Supports(TListenerIdentity id) const override { return id == id_; }
  void Change(TModelEntity *) override { onChange_(); }

private:
  TListenerIdentity id_;
  std::function<void()> onChange_;
};

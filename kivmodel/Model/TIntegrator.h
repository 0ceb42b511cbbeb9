#pragma once
// Integrators connect a model with what fills it (importers) or shows it (views).
#include <QString>

class TObjectModel;

class TIntegrator {
public:
  explicit TIntegrator(TObjectModel *om) : Model(om) {}
  virtual ~TIntegrator() { Model = nullptr; }
  TIntegrator(const TIntegrator &) = delete;
  TIntegrator &operator=(const TIntegrator &) = delete;

  TObjectModel *Model; // not owned
};

// The base of the views.
class TTwowayIntegrator : public TIntegrator {
public:
  using TIntegrator::TIntegrator;
  virtual void InitFromModel() {}
  virtual void BuildModelFrom(const QString &FileName) {}
};

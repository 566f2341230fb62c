#include "engine/tween.h"

#include "engine/time.h"

namespace qt {

struct TweenSystem::Impl {
  explicit Impl(const Time& t) : time(t) {}
  const Time& time;
};

TweenSystem::TweenSystem(const Time& time) : impl_(std::make_unique<Impl>(time)) {}
TweenSystem::~TweenSystem() = default;
void TweenSystem::Update() {}
int TweenSystem::Running() const { return 0; }

}  // namespace qt

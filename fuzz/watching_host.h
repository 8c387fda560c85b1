// The scripted host with two watchers: one sees every screen presented
// before a wait, the other every key as the platform takes it.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "hosts/scripted/scripted_host.h"

namespace korvand::fuzz {

class WatchingHost : public hosts::ScriptedHost {
 public:
  void OnPresent(std::function<void(const platform::Screen&)> watcher) {
    present_watcher_ = std::move(watcher);
  }
  void OnKeyTaken(std::function<void(platform::Key)> watcher) { key_watcher_ = std::move(watcher); }

  void Present(const platform::Screen& screen) override {
    if (present_watcher_) {
      present_watcher_(screen);
    }
    ScriptedHost::Present(screen);
  }

  std::optional<platform::Key> TakeKey() override {
    const std::optional<platform::Key> key = ScriptedHost::TakeKey();
    if (key && key_watcher_) {
      key_watcher_(*key);
    }
    return key;
  }

 private:
  std::function<void(const platform::Screen&)> present_watcher_;
  std::function<void(platform::Key)> key_watcher_;
};

}  // namespace korvand::fuzz

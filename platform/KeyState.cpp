#include "platform/KeyState.h"

#include <algorithm>

bool TKeyState::Press(std::uint32_t key) {
  if (std::find(FDown.begin(), FDown.end(), key) != FDown.end()) return false;
  FDown.push_back(key);
  return true;
}

void TKeyState::Release(std::uint32_t key) { std::erase(FDown, key); }

void TKeyState::ForgetReleased(const std::function<bool(std::uint32_t)>& stillDown) {
  std::erase_if(FDown, [&](std::uint32_t key) { return !stillDown(key); });
}

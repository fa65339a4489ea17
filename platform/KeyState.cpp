#include "platform/KeyState.h"

#include <algorithm>

bool TKeyState::Press(std::uint32_t key) {
  const bool down = std::find(FDown.begin(), FDown.end(), key) != FDown.end();
  if (down && FLast == key) return false;
  if (!down) FDown.push_back(key);
  FLast = key;
  return true;
}

void TKeyState::Release(std::uint32_t key) {
  std::erase(FDown, key);
  if (FLast == key) FLast.reset();
}

void TKeyState::ForgetReleased(const std::function<bool(std::uint32_t)>& stillDown) {
  std::erase_if(FDown, [&](std::uint32_t key) { return !stillDown(key); });
  if (FLast && std::find(FDown.begin(), FDown.end(), *FLast) == FDown.end()) FLast.reset();
}

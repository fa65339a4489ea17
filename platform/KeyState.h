// TKeyState: which keys are down, from the key events a backend sees, so
// that a key held down counts as one press however often the desktop
// repeats it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TKeyState {
 public:
  // A key went down: true for a new press, false when the key was already
  // down. X11 with detectable auto-repeat sends a held key's repeats as
  // presses with no release between, and a physical key cannot go down
  // twice without coming up.
  bool Press(std::uint32_t key);
  // A key came up (possibly one that went down before we were told).
  void Release(std::uint32_t key);
  // Forgets the keys that stillDown says are up: a key released while
  // another program had the focus sent its release there, and its next
  // press must not pass for a repeat.
  void ForgetReleased(const std::function<bool(std::uint32_t)>& stillDown);

 private:
  std::vector<std::uint32_t> FDown;  // a handful at most
};

// TKeyState: which keys are down, from the key events a backend sees, so
// that a key held down counts as one press however often the desktop
// repeats it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TKeyState {
 public:
  // A key went down: true for a new press, false for a repeat. A keyboard
  // repeats only the key pressed last, for as long as it stays down: X11
  // with detectable auto-repeat sends those repeats as presses with no
  // release between, a browser may not mark them all (WebKitGTK forgets a
  // held key once any other key comes up), and a physical key cannot go
  // down twice without coming up. A key that goes down again after another
  // one did is a new press: it came up where we did not see it.
  bool Press(std::uint32_t key);
  // A key came up (possibly one that went down before we were told).
  void Release(std::uint32_t key);
  // Forgets the keys that stillDown says are up: a key released while
  // another program had the focus sent its release there, and its next
  // press must not pass for a repeat.
  void ForgetReleased(const std::function<bool(std::uint32_t)>& stillDown);

 private:
  std::vector<std::uint32_t> FDown;    // a handful at most
  std::optional<std::uint32_t> FLast;  // the one that repeats, while it is down
};

// GoogleTest's Notification for the "win32" thread model of mingw-w64, whose
// run time has no std::mutex or std::condition_variable (GoogleTest's own
// one is built on them). Force-included with GTEST_HAS_NOTIFICATION_ set.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace testing::internal {

class Notification {
 public:
  Notification() : FEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(FEvent); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(FEvent); }
  void WaitForNotification() { WaitForSingleObject(FEvent, INFINITE); }

 private:
  HANDLE FEvent;
};

}  // namespace testing::internal

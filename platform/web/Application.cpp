#include "platform/Application.h"

#include "platform/KeyState.h"
#include "platform/Private.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// What an element's event runs: web_listen queues the listener's index in
// this table, and web_next_event gives it back.
struct TListener {
  web::TCallback Callback;
  void* Data;
};
std::vector<TListener> listeners;

TKeyState keys;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int web_key_pressed(std::uint32_t place) { return keys.Press(place) ? 1 : 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void web_key_released(std::uint32_t place) { keys.Release(place); }

// The page cannot ask which keys are still down: none is, as far as its
// next press of any of them goes.
extern "C" EMSCRIPTEN_KEEPALIVE void web_keys_elsewhere() {
  keys.ForgetReleased([](std::uint32_t) { return false; });
}

namespace web {
void Listen(int element, const char* type, TCallback callback, void* data) {
  listeners.push_back({callback, data});
  web_listen(element, type, static_cast<int>(listeners.size() - 1));
}
}  // namespace web

void TApplication::DoInitialize() { web_initialize(); }

// The loop the program's code runs in. A handler that asks a question waits
// inside it (Asyncify unwinds the stack to the browser and rewinds it with
// the answer); events that come meanwhile wait in the queue.
void TApplication::DoRun() {
  while (!FTerminated) {
    const TListener listener = listeners[static_cast<std::size_t>(web_next_event())];
    RunEventHandler([&] { listener.Callback(listener.Data); });
  }
}

// Only events run code, and the loop looks at FTerminated after each one.
void TApplication::DoTerminate() {}

// Emscripten's standard error is the browser's console.
void TApplication::DoWriteStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

#include "platform/Application.h"

#include "platform/KeyState.h"
#include "platform/Private.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

namespace {

// The page keeps its elements in one table, so that C++ can hold them as
// indexes, and a queue of the callbacks that events asked for. caption()
// shows a caption with its access key underlined and returns the key in
// lower case, or "".
//
// repeated(e) tells whether a keydown is a held key's repeat, by the
// program's own record of the keys down (TKeyState), which sees every key
// event of the page before any element does. The browser's own `repeat`
// is not enough: WebKitGTK clears it for a key still held once another key
// comes up (Alt let go before N), and sets it for a new press of a key
// whose release went to another window. A key is known by its place on the
// keyboard (`code`); the window's blur, when the browser gives one, means
// that what comes up meanwhile goes elsewhere.
// clang-format off
EM_JS(void, web_initialize, (), {
  const places = new Map();
  const place = e => {
    const name = e.code || "key:" + e.key;
    if (!places.has(name)) places.set(name, places.size + 1);
    return places.get(name);
  };
  const repeats = new WeakSet();
  addEventListener("keydown", e => {
    if (!_web_key_pressed(place(e))) repeats.add(e);
  }, true);
  addEventListener("keyup", e => _web_key_released(place(e)), true);
  addEventListener("blur", () => _web_keys_elsewhere());
  Module.fibre = {
    elements : [null],
    queue : [],
    wake : null,
    repeated : e => repeats.has(e),
    caption : (el, before, key, after) => {
      el.textContent = "";
      if (!key) {
        el.append(before);
        return "";
      }
      const u = document.createElement("u");
      u.textContent = key;
      el.append(before, u, after);
      return key.toLowerCase();
    }
  };
});

// Waits, without polling, for the next queued event and hands back its
// callback and data.
EM_ASYNC_JS(void, web_next_event, (void** callback, void** data), {
  const f = Module.fibre;
  while (!f.queue.length) await new Promise(resolve => { f.wake = resolve; });
  const [c, d] = f.queue.shift();
  HEAP32[callback >> 2] = c;
  HEAP32[data >> 2] = d;
});

EM_JS(void, web_listen, (int element, const char* type, void* callback, void* data), {
  const f = Module.fibre;
  f.elements[element].addEventListener(UTF8ToString(type), () => {
    f.queue.push([ callback, data ]);
    if (f.wake) {
      const wake = f.wake;
      f.wake = null;
      wake();
    }
  });
});
// clang-format on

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
  web_listen(element, type, reinterpret_cast<void*>(callback), data);
}
}  // namespace web

void TApplication::DoInitialize() { web_initialize(); }

// The loop the program's code runs in. A handler that asks a question waits
// inside it (Asyncify unwinds the stack to the browser and rewinds it with
// the answer); events that come meanwhile wait in the queue.
void TApplication::DoRun() {
  while (!FTerminated) {
    void* callback = nullptr;
    void* data = nullptr;
    web_next_event(&callback, &data);
    RunEventHandler([&] { reinterpret_cast<web::TCallback>(callback)(data); });
  }
}

// Only events run code, and the loop looks at FTerminated after each one.
void TApplication::DoTerminate() {}

// Emscripten's standard error is the browser's console.
void TApplication::DoWriteStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

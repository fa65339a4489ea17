#include "platform/Application.h"

#include "platform/Private.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <cstdio>

namespace {

// The page keeps its elements in one table, so that C++ can hold them as
// indexes, and a queue of the callbacks that events asked for. caption()
// shows a caption with its access key underlined and returns the key in
// lower case, or "".
// clang-format off
EM_JS(void, web_initialize, (), {
  Module.fibre = {
    elements : [null],
    queue : [],
    wake : null,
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

}  // namespace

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

#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Strings.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <cstdio>

namespace {

// The page keeps its elements in one table, so that C++ can hold them as
// indexes, and a queue of the callbacks that events asked for. caption()
// shows a caption that marks its access key with '&' ("&Yes"): the key's
// letter underlined, "&&" as '&'; it returns the key in lower case, or "".
// clang-format off
EM_JS(void, web_initialize, (), {
  Module.fibre = {
    elements : [null],
    queue : [],
    wake : null,
    caption : (el, text) => {
      el.textContent = "";
      let key = "";
      let plain = "";
      for (let i = 0; i < text.length; ++i) {
        if (text[i] === "&" && i + 1 < text.length && text[++i] !== "&" && !key) {
          const u = document.createElement("u");
          u.textContent = text[i];
          el.append(plain, u);
          plain = "";
          key = text[i].toLowerCase();
        } else {
          plain += text[i];
        }
      }
      el.append(plain);
      return key;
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

// What an exception says need not be UTF-8, and a box shows nothing else:
// each byte that starts no valid sequence becomes U+FFFD.
std::string ValidUtf8(const std::string& text) {
  if (IsValidUtf8(text)) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + n <= text.size() && IsValidUtf8(text.substr(i, n))) {
      out.append(text, i, n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

namespace webbackend {
void Listen(int element, const char* type, TCallback callback, void* data) {
  web_listen(element, type, reinterpret_cast<void*>(callback), data);
}
}  // namespace webbackend

void TApplication::DoInitialize() { web_initialize(); }

// The loop the program's code runs in. A handler that asks a question waits
// inside it (Asyncify unwinds the stack to the browser and rewinds it with
// the answer); events that come meanwhile wait in the queue.
void TApplication::DoRun() {
  while (!FTerminated) {
    void* callback = nullptr;
    void* data = nullptr;
    web_next_event(&callback, &data);
    try {
      reinterpret_cast<webbackend::TCallback>(callback)(data);
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
}

// Only events run code, and the loop looks at FTerminated after each one.
void TApplication::DoTerminate() {}

void TApplication::DoShowException(const std::string& message) {
  std::fprintf(stderr, "fibreid: %s\n", message.c_str());
  MessageDlg(ValidUtf8(message), mtError, {mbOK}, 0);
}

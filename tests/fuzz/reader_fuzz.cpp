// libFuzzer target over the window-description reader: any bytes are decoded
// and built into a main window on the scripted backend. Only EReadError may
// come out of the reader; a stream it accepts must give a window whose
// published fields are both set, and whose button, when its OnClick is
// bound, appends exactly one line per click.
#include "platform/FormStream.h"
#include "platform/scripted/native.h"
#include "shell/unit1.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "accepted stream: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scripted::Reset();
  auto form = std::make_unique<TForm1>(nullptr);
  try {
    ReadFormStream(*form, TForm1::Published, {data, size}, "FUZZ");
  } catch (const EReadError&) {
    return 0;
  }
  if (form->ListBox1 == nullptr || form->Button1 == nullptr) Broken("a published field is not set");

  const int before = form->ListBox1->Items->Count();
  // Enough answers for the longest path, which one depends on the input.
  for (int bit = 0; bit < 3; ++bit) scripted::QueueAnswer((size >> bit) & 1 ? mrYes : mrNo);
  Form1 = form.get();
  form->Button1->Click();
  Form1 = nullptr;
  const int added = form->ListBox1->Items->Count() - before;
  if (added != (form->Button1->OnClick ? 1 : 0)) Broken("a click did not add exactly one line");
  scripted::Reset();
  return 0;
}

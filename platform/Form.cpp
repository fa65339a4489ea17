#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/FormStream.h"
#include "platform/Private.h"
#include "platform/Published.h"
#include "platform/Resources.h"
#include "platform/Strings.h"

#include <stdexcept>

TForm::TForm(TComponent* AOwner) : TControl(AOwner) {}

void TForm::SetCaption(std::string value) {
  if (!IsValidUtf8(value)) throw std::invalid_argument("a caption must be valid UTF-8");
  FCaption = std::move(value);
  if (HandleAllocated()) DoSetCaption();
}

void TForm::ApplyStoredState() {
  TControl::ApplyStoredState();
  DoSetCaption();
}

void TForm::Show() {
  HandleNeeded();
  if (FVisible) return;
  FVisible = true;
  // The first tab stop takes the focus, unless one of the window's controls
  // had it as it showed (a page's window used before the program ran).
  const bool focused = DoShow();
  std::vector<TControl*> tabs = TabList();
  if (!tabs.empty() && !focused) tabs.front()->SetFocus();
}

void TForm::PassAnnouncement(const std::string& text) {
  if (FVisible && HandleAllocated()) DoAnnounce(text);
}

bool TForm::CloseQuery() const { return Application->ModalLevel() == 0; }

void TForm::Close() {
  if (!CloseQuery()) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (FVisible) {
    FVisible = false;
    DoHide();
  }
}

void TForm::ScreenMetricsChanged(TScreenMetrics metrics, bool windowPlaced) noexcept {
  RunEventHandler([&] { ChangeScale(metrics, windowPlaced); });
}

void TForm::LoadFromResource(const TClassInfo& info) {
  std::string resource;
  for (char c : info.ClassName) resource += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const std::span<const std::uint8_t> data = FindResourceData(resource);
  if (data.empty()) throw EReadError("window description " + resource + " not found in the program");
  ReadFormStream(*this, info, data, resource);
}

void TForm::ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) {
  if (name == "Caption")
    SetCaption(reader.String(value));
  else if (name == "ClientWidth")
    SetClientWidth(reader.Integer(value));
  else if (name == "ClientHeight")
    SetClientHeight(reader.Integer(value));
  else if (name == "PlatformVersion")
    FPlatformVersion = reader.String(value);
  else if (name == "TabOrder")
    TComponent::ReadProperty(name, value, reader);  // a top-level window has none
  else
    TControl::ReadProperty(name, value, reader);
}

// The web backend. It defines the common classes' Do… members:
//   Application.cpp  the page's table of elements, its event loop and its
//                    console for standard error
//   Control.cpp      placing, sizing, focusing and removing any element
//   Form.cpp         a panel with a caption bar and a status region for
//                    announcements, the page's title and icon
//   Button.cpp       a <button> that a held key presses once
//   ListBox.cpp      a <select> of several rows
//   Dialogs.cpp      the message box, a window over the inert page
//   Resources.cpp    the resources linked into the module
// Each control is an element of the page, kept by the page in a table and
// known here by its index there. Events come back through the application's
// event loop as callbacks, so that the program's code, including a question
// box that waits for its answer, always runs inside that one loop, as on the
// desktop.
//
// Implemented features:
//  - Each form a panel with a caption bar; a question box a window over the
//    page, made inert but for its status regions, a dialog to assistive
//    technology said as a desktop's box is (title, question, button), whose
//    access keys follow TCaption::ChosenBy (by the key's character or
//    its place, so Y and N answer under any layout). The form's buttons
//    take the browser's own accesskey, with the browser's modifier keys.
//  - Announcements in a status region; accessible names as ARIA labels.
//  - A held key counts as one press, by the program's own record of the
//    keys down (TKeyState), not by the browser's repeat flag.
// Missing features:
//  - A form's Left and Top mean nothing: the page lays the panel out, and
//    only its client size counts.
//  - The resolution is always 96: the browser maps CSS pixels to the device
//    itself, so DoChangeScale never runs.
//  - A form has no close button, and the program never ends of itself: the
//    browser closes the page.
#pragma once

#include <string>
#include <string_view>

class TControl;

struct TNativeControl {
  // The outermost element: a form's panel, the list's <select>, the
  // <button>. Removing it removes the rest.
  int Element = 0;
  // Where the control's children go: a form's client area; otherwise Element.
  int Inner = 0;
};

namespace web {

// What an event runs inside the event loop, with the data it was given.
using TCallback = void (*)(void* data);

// Makes each `type` event of the element queue callback(data) for the event
// loop, which runs it once the code now running has returned to the loop.
void Listen(int element, const char* type, TCallback callback, void* data);

// Puts a new child control's element into its parent form's client area and
// names it after the component; DoSetBounds places and sizes it.
void AddToParent(TControl& control, int element);

// A caption with '&' marks as the page shows it: the text before the access
// key, the key's character, and the text after it (Key empty when the
// caption has none).
struct TCaptionParts {
  std::string Before, Key, After;
};
TCaptionParts SplitCaption(std::string_view caption);

}  // namespace web

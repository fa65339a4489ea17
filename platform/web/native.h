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
// known here by its index there. The page's side is library.js, linked into
// the loader: the functions declared below, each taking its values by name
// (a string, a number, an element's index), never laid out in memory.
// Events come back through the application's event loop as callbacks, so
// that the program's code, including a question box that waits for its
// answer, always runs inside that one loop, as on the desktop.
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
//  - The main window's elements are made at build time from the same
//    description (resources/window.py): the page carries them and the
//    loader a copy, for a page of another release. The program takes them
//    over by the components' names, with the presses and the focus given
//    meanwhile, as the form shows (library.js's fibreTakeOver).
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

// The page's side (library.js). Elements are indexes in the page's table.
extern "C" {
// Application.cpp: the page follows the keys down for TKeyState; each `type`
// event of an element queues the listener's number, and web_next_event waits
// for the next one queued (the program's stack unwound meanwhile).
void web_initialize();
void web_listen(int element, const char* type, int listener);
int web_next_event();
// Control.cpp: any element.
void web_set_bounds(int element, int child, int left, int top, int width, int height);
void web_set_label(int element, const char* text);
void web_focus(int element);
void web_remove(int element);
// Button.cpp and ListBox.cpp: a caption as its parts (TCaptionParts); each
// the element of the form's window of the component's name, which the
// build made (web_form_create).
int web_button_create(const char* name);
void web_button_caption(int element, const char* before, const char* key, const char* after);
int web_list_create(int itemHeight, const char* name);
void web_list_insert(int element, int index, const char* text);
// Form.cpp: a panel and its client area, the page's window of the form's
// name, or the loader's copy of it in its place; each tab stop added before
// the show that puts the tab order in force, takes the window over and
// gives 1 when one of its controls has the focus already.
int web_form_create(const char* name);
int web_form_client(int element);
void web_form_caption(int element, const char* text);
void web_form_icon(const unsigned char* png, int size);
void web_form_add_tab(int element, int control);
int web_form_show(int element);
void web_form_announce(int element, const char* text);
void web_form_hide(int element);
// Dialogs.cpp: a box drawn, a call per button (its caption as its parts and
// as it is, which must live until the box is answered), then opened: its
// answer is the index of the button chosen, or -1 (waits as web_next_event).
void web_box_create(const char* title, const char* message, const char* glyph, const char* colour,
                    const char* iconName);
void web_box_button(const char* before, const char* key, const char* after, const char* caption);
int web_box_run(int defaultButton);
}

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

// A caption with '&' marks as the page shows it: the text before the access
// key, the key's character, and the text after it (Key empty when the
// caption has none).
struct TCaptionParts {
  std::string Before, Key, After;
};
TCaptionParts SplitCaption(std::string_view caption);

}  // namespace web

"""Scenarios for what only the Win32 build has: the native styles and ids
that make the shared behaviour hold, the dialog manager in the question box,
the frame openbox draws around Wine's windows, and the Wine prefix. run.py
adds them to the shared ones for the wine driver, in the group "win32":

    run.py --driver wine --program build/windows/fibreid.exe --group win32
"""

import os
import re
import shutil
import subprocess

import wine_driver as W
from driver import Rect, mul_div
from scenarios import (ACETATE, BURNS_QUICKLY, BUTTON_RECT, CLIENT_SIZE, DISSOLVES_IN_ACETONE, KAPRON, LAVSAN,
                       LIST_RECT, PATHS, SMELL_WHEN_BURNING, THREADS_FROM_MELT, WINDOW_AT, WOOL, check, check_box,
                       check_eq, check_layout, run_once, scenario, wait_client_size, wait_focus)

BS_PUSHBUTTON = 0x00
DLGC_DEFPUSHBUTTON = 0x0010
DLGC_UNDEFPUSHBUTTON = 0x0020
WS_MAXIMIZE = 0x01000000


def win32(fn):
    return scenario("win32")(fn)


def _children(st, cls):
    return [c for c in st["main"]["children"] if c["class"].lower() == cls]


@win32
def native_styles_and_ids(ctx):
    """The styles behind the shared behaviour: an unsorted single-selection
    list with no integral height (so it keeps 177 x 169) and a client edge;
    a plain push button that is not the default; ids that are not IDOK or
    IDCANCEL, which the dialog manager sends for Enter and Escape; the
    message font, not the System font, in the list."""
    drv = ctx.start()
    st = drv.state()
    m = st["main"]
    for bit, name in [(W.WS_THICKFRAME, "WS_THICKFRAME"), (W.WS_SYSMENU, "WS_SYSMENU"),
                      (W.WS_MINIMIZEBOX, "WS_MINIMIZEBOX"), (W.WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX")]:
        check(m["style"] & bit, "the main window lacks %s" % name)
    check(not m["style"] & (W.WS_VSCROLL | W.WS_HSCROLL), "the main window has scroll bars")
    check_eq(len(m["children"]), 2, "controls in the main window")

    [lb] = _children(st, "listbox")
    for bit, name in [(W.LBS_SORT, "LBS_SORT"), (W.LBS_MULTIPLESEL, "LBS_MULTIPLESEL"),
                      (W.LBS_EXTENDEDSEL, "LBS_EXTENDEDSEL")]:
        check(not lb["style"] & bit, "the list has %s" % name)
    check(lb["style"] & W.LBS_NOINTEGRALHEIGHT, "the list lacks LBS_NOINTEGRALHEIGHT")
    check(lb["style"] & W.WS_TABSTOP, "the list is no tab stop")
    check(lb["exstyle"] & W.WS_EX_CLIENTEDGE, "the list lacks WS_EX_CLIENTEDGE")
    # WM_GETFONT does not cross processes under Wine; the line height shows
    # the font instead: the System font's lines are taller.
    check_eq(lb["itemheight"], st["message_font_height"], "list line height (the message font's)")

    [b] = _children(st, "button")
    check_eq(b["style"] & W.BS_TYPEMASK, BS_PUSHBUTTON, "button type (BS_PUSHBUTTON)")
    check(b["dlgcode"] & DLGC_UNDEFPUSHBUTTON and not b["dlgcode"] & DLGC_DEFPUSHBUTTON,
          "the button answers WM_GETDLGCODE as the default button", hex(b["dlgcode"]))
    check(b["style"] & W.WS_TABSTOP, "the button is no tab stop")
    for c in (lb, b):
        check(c["id"] not in (W.IDOK, W.IDCANCEL), "%s has the id %d" % (c["class"], c["id"]))

    # A line that does not fit shows no horizontal bar, and the vertical bar
    # comes with the line that no longer fits: the list keeps its height.
    visible = LIST_RECT.h // lb["itemheight"]
    lines = 0
    while lines <= visible:
        run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        lines += 1
        raw = drv.list_raw()
        check_eq(raw["rect"], LIST_RECT, "list rect with %d lines" % lines)
        want = lines * raw["itemheight"] > raw["client"].h
        check_eq(raw["vscroll"], want, "vertical scroll bar with %d lines" % lines)
        check(not raw["hscroll"], "a horizontal scroll bar with %d lines" % lines)
    check_eq(drv.list_raw()["topindex"], 0, "first visible line after the list filled")


@win32
def question_box_dialog_manager(ctx):
    """The box is a dialog owned by the main window, which it disables;
    Yes is its default (DM_GETDEFID) and has the focus; Tab and Space work
    in it; Escape, Alt+F4 and its close button give No."""
    drv = ctx.start()
    drv.click_button()
    check_box(drv, BURNS_QUICKLY)
    b = drv.box_raw()
    st = drv.state()
    check_eq(b["class"], "#32770", "box window class")
    check_eq(b["owner"], st["main"]["hwnd"], "owner of the box")
    check(not st["main"]["enabled"], "the main window is enabled while a box is open")
    check(b["style"] & W.WS_SYSMENU, "the box has no system menu (no close button)")
    buttons = {W.caption(c["text"])[0]: c for c in b["children"] if c["class"].lower() == "button"}
    check_eq(b["defid"], buttons["Yes"]["id"], "DM_GETDEFID of the box")
    check(buttons["Yes"]["style"] & W.BS_TYPEMASK == W.BS_DEFPUSHBUTTON, "Yes is no BS_DEFPUSHBUTTON")
    check(buttons["No"]["style"] & W.BS_TYPEMASK != W.BS_DEFPUSHBUTTON, "No is a BS_DEFPUSHBUTTON")
    wait_focus(drv, "box:Yes", "focus when the box opens")
    # Sized to its text: the message shows whole inside the box.
    text = [c for c in b["children"] if c["class"].lower() == "static" and c["text"]]
    check(text, "the box has no static text")
    for c in text:
        r, box = c["rect"], b["client"]
        check(r.x >= 0 and r.y >= 0 and r.x + r.w <= box.w and r.y + r.h <= box.h,
              "the message is cut off by the box", r, box)
    ctx.shot(drv, "question-box")

    drv.key("Tab")
    wait_focus(drv, "box:No", "focus after Tab in the box")
    drv.key("space")
    drv.wait_box_closed(b, "the box to close after Space on No")
    check_box(drv, THREADS_FROM_MELT)  # Space on No answered No
    drv.answer("escape")
    check(drv.no_box(), "a box is still open after Escape at the second question")
    check(drv.main_window().enabled, "the main window is still disabled after the run")
    check_eq(drv.list_box().lines, [WOOL], "lines after No by Space, then Escape")

    # Alt+F4 asks the box to close, as its close button does: No.
    drv.click_button()
    check_box(drv, BURNS_QUICKLY)
    b = drv.box_raw()
    drv.key("alt+F4")
    drv.wait_box_closed(b, "the box to close after Alt+F4")
    check_box(drv, THREADS_FROM_MELT)
    drv.answer("yes")
    check_box(drv, SMELL_WHEN_BURNING)
    drv.answer("close")
    check(drv.no_box(), "a box is still open after closing the third")
    check(drv.running(), "closing the box ended the program")
    check_eq(drv.list_box().lines, [WOOL, LAVSAN], "lines after Alt+F4, Yes, close")


@win32
def clicks_on_the_disabled_main_window(ctx):
    """Clicks and double clicks on the main window while a box shows (the
    box disables it), also where the box's frame lies over it: the box stays
    open with the keyboard, and Alt+N then answers it."""
    drv = ctx.start()
    drv.click_button()
    check_box(drv, BURNS_QUICKLY)
    m = drv.main_window().client
    frame = drv.box_frame()
    o = frame.outer

    def at(x, y):
        return (x - m.x + 0.5) / m.w, (y - m.y + 0.5) / m.h
    for what, (fx, fy), double in [
            ("the top-left corner", (0.02, 0.02), False),
            ("the centre", (0.5, 0.5), True),
            ("the bottom-right corner", (0.98, 0.98), True),
            ("the box's title icon", at(o.x + 8, o.y + 10), False),
            ("the box's title", at(o.x + o.w // 2, o.y + 10), True),
            ("the box's close button", at(*frame.title_button("close")), False),
            ("the box's bottom edge", at(o.x + o.w // 2, o.y + o.h - 1), False)]:
        drv.click_in("main", fx, fy, double)
        check_eq(drv.open_box(), BURNS_QUICKLY, "the box after a click on the main window at " + what)
    wait_focus(drv, "box:Yes", "focus after the clicks on the main window")
    drv.answer("alt+n")
    check_box(drv, THREADS_FROM_MELT)
    drv.answer("alt+n")
    check(drv.no_box(), "a box is still open after Alt+N at the second question")
    check_eq(drv.list_box().lines, [WOOL], "lines after the clicks and Alt+N, Alt+N")


@win32
def moved_to_a_monitor_of_another_resolution(ctx):
    """Per-monitor awareness: on WM_DPICHANGED the window takes the
    rectangle the system suggests, and the controls their bounds and the
    font at the new resolution; back on the first monitor, all is as at
    the start."""
    drv = ctx.start()
    start = drv.main_window().outer
    font = drv.list_raw()["itemheight"]
    old = 96
    for dpi in (144, 192, 96):
        s = W.Screen(dpi)
        suggested, line_height = drv.move_to_monitor(dpi, old)
        old = dpi
        check_eq(drv.main_window().outer, suggested, "window rectangle at %s" % s)
        check_eq(drv.list_box().rect, s.rect(LIST_RECT), "list box at %s" % s)
        check_eq(drv.button().rect, s.rect(BUTTON_RECT), "button at %s" % s)
        check_eq(drv.list_raw()["itemheight"], line_height, "list line height (the message font's) at %s" % s)
        if dpi == 192:
            ctx.shot(drv, "moved-to-192dpi")
            run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    check_eq(drv.main_window().outer, start, "window rectangle back at 96 dpi")
    check_eq(drv.list_raw()["itemheight"], font, "list line height back at 96 dpi")
    check_eq(drv.list_box().lines, [WOOL], "lines after the moves")


# The message font that the window's layout is drawn for, in pixels at 96
# dots per inch (Windows' own, Segoe UI 9 pt); Wine's is smaller.
LAYOUT_FONT_PIXELS = 12


def _scaled_for_font(drv, s, pixels, what):
    """The window, the list and the button are the description's lengths
    scaled by the resolution and, for a font larger than the layout's, the
    one size over the other, rounded once."""
    def px(v):
        return mul_div(v, s.dpi * max(pixels, LAYOUT_FONT_PIXELS), 96 * LAYOUT_FONT_PIXELS)

    wait_client_size(drv, map(px, CLIENT_SIZE), "at a %d px font%s" % (pixels, what))
    w = drv.main_window()
    check_eq((w.outer.x, w.outer.y), (px(WINDOW_AT[0]), px(WINDOW_AT[1])),
             "window position at a %d px font%s" % (pixels, what))
    for name, got, r in [("list box", drv.list_box().rect, LIST_RECT), ("button", drv.button().rect, BUTTON_RECT)]:
        check_eq(got, Rect(px(r.x), px(r.y), px(r.w), px(r.h)), "%s at a %d px font%s" % (name, pixels, what))


@scenario("font")
def window_follows_the_message_font(ctx):
    """The system's message font made larger than the layout's, as a user's
    choice of text size does: the window and its controls open at the
    description scaled by the one size over the other, and a box still
    opens and answers; a font smaller than the layout's (Wine's own, or
    another) leaves them as the description has them. Wine tells running
    programs of the change (WM_SETTINGCHANGE) but goes on giving them the
    font they started with, so only a program that starts afterwards can
    follow it here."""
    s = ctx.screen
    drv = ctx.start()
    default = drv.set_message_font(18)
    try:
        check(default < LAYOUT_FONT_PIXELS, "Wine's own message font is no smaller than the layout's", default)
        _scaled_for_font(drv, s, default, " (Wine's own) at start")
        for pixels in (18, 10, 16):
            ctx.close(drv, "a session")
            drv.set_message_font(pixels)
            drv = ctx.start()
            _scaled_for_font(drv, s, pixels, " at start")
            if pixels == 18:
                run_once(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
                check_eq(drv.list_box().lines, [ACETATE], "lines at a %d px font" % pixels)
                ctx.shot(drv, "at-18px")
        ctx.close(drv, "a session at a %d px font" % pixels)
    finally:
        drv.set_message_font(default)


@win32
def drag_and_maximise_move_nothing(ctx):
    """Resizing by dragging the frame's corner, as a person does, and
    maximising with the frame's button: the controls stay where they are and
    the window shows no scroll bars."""
    drv = ctx.start()
    run_once(drv, ["no", "yes", "yes"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING])
    corner = drv.main_frame().corner_grip()
    for dx, dy in [(-200, -170), (300, 260)]:
        before = drv.main_window().client
        drv.drag(corner[0], corner[1], corner[0] + dx, corner[1] + dy)
        corner = (corner[0] + dx, corner[1] + dy)
        after = drv.wait_until("the window to take its new size",
                               lambda: drv.main_window().client != before and drv.main_window().client)
        check(abs(after.w - (before.w + dx)) <= 2 and abs(after.h - (before.h + dy)) <= 2,
              "client size after a drag by %d,%d" % (dx, dy), before, after)
        st = drv.main_window()
        check(not st.scrollbars, "scroll bars after a drag to %dx%d" % (after.w, after.h))
        check_layout(drv)
        if dx < 0:
            ctx.shot(drv, "dragged-small")

    drv.click_at(*drv.main_frame().title_button("maximise"))
    drv.wait_until("the window to maximise", lambda: drv.state()["main"]["style"] & WS_MAXIMIZE)
    st = drv.main_window()
    check(st.client.w > 1000 and st.client.h > 800, "client area after maximising", st.client)
    check(not st.scrollbars, "scroll bars when maximised")
    check_layout(drv)
    ctx.shot(drv, "maximised")
    check_eq(drv.list_box().lines, [KAPRON], "lines after resizing")
    check_eq(drv.button().rect, BUTTON_RECT, "button after maximising")


def _tree(root):
    """Every file under root with its size and time, but the registry, which
    wineserver itself writes back whenever it likes."""
    out = {}
    for base, dirs, files in os.walk(root):
        for n in files:
            p = os.path.join(base, n)
            rel = os.path.relpath(p, root)
            if rel.endswith(".reg") or not os.path.isfile(p):
                continue
            s = os.stat(p)
            out[rel] = (s.st_size, s.st_mtime_ns)
    return out


@win32
def nothing_left_in_the_prefix(ctx):
    """A whole session writes nothing into the prefix's drive C: (the user's
    profile, temporary folder, program folders) either, and ends with 0."""
    # A first session, so that what Wine itself sets up on a program's first
    # start in a new prefix does not count.
    drv = ctx.start()
    prefix = drv.prefix
    drv.close_main()
    drv.wait_exit()
    before = _tree(os.path.join(prefix, "drive_c"))
    home, cwd = ctx.new_dir("home"), ctx.new_dir("cwd")
    drv = ctx.start(home=home, cwd=cwd)
    run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    run_once(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    ctx.close(drv, "a whole session")
    after = _tree(os.path.join(prefix, "drive_c"))
    changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
    check_eq(changed, [], "files written or changed in drive_c")
    check_eq(ctx.leftovers(home), [], "files left in HOME")
    check_eq(ctx.leftovers(cwd), [], "files left in the working directory")



# What a planted DLL leaves when it runs: a file named after itself, beside
# it. Built with the toolchain's C compiler for this test, so that it needs
# nothing but kernel32 (which the loader never takes from a program's
# folder) and runs nothing but this.
PLANTED_DLL_SOURCE = r"""
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      lstrcpyW(path + n, L".ran");
      HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  }
  return TRUE;
}
"""

# Names a DLL planted beside the program might have: those the program looks
# up for its announcements, what those two and the window's controls, its
# theme and its message boxes load in turn, and the toolchain's run-time
# DLLs, which the static program must not look for.
PLANTED_DLLS = [
    "UIAutomationCore.dll", "OleAut32.dll", "ole32.dll", "combase.dll", "rpcrt4.dll", "oleacc.dll",
    "propsys.dll", "uxtheme.dll", "dwmapi.dll", "comctl32.dll", "imm32.dll", "msctf.dll", "usp10.dll",
    "msimg32.dll", "version.dll", "winmm.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "sxs.dll",
    "cryptbase.dll", "dbghelp.dll", "setupapi.dll", "textinputframework.dll", "coremessaging.dll",
    "libgcc_s_dw2-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll",
]


def _build_planted_dll(ctx):
    cc = os.environ.get("FIBRE_MINGW_CC") or shutil.which("i686-w64-mingw32-gcc")
    check(cc, "no mingw-w64 C compiler for the planted DLLs (set FIBRE_MINGW_CC)")
    work = ctx.new_dir("planted-dll")
    source, dll = os.path.join(work, "planted.c"), os.path.join(work, "planted.dll")
    with open(source, "w") as f:
        f.write(PLANTED_DLL_SOURCE)
    r = subprocess.run([cc, "-shared", "-nostdlib", "-Wl,-e,_DllMain@12", "-o", dll, source, "-lkernel32"],
                       capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, "the planted DLL does not build", r.stderr)
    return dll


@scenario("dlls")
def system_dlls_only_from_the_system_folder(ctx):
    """The portable copy unpacked into a folder that holds DLLs of the
    system's names (a Downloads folder, a shared drive): started from there,
    as Explorer starts it, through whole identifications with their
    announcements and question boxes, it runs none of them."""
    dll = _build_planted_dll(ctx)
    folder = ctx.new_dir("unpacked")
    program = os.path.join(folder, "fibreid.exe")
    shutil.copy(ctx.program, program)
    for name in PLANTED_DLLS:
        shutil.copy(dll, os.path.join(folder, name))
    drv = ctx.start(program=program, cwd=folder)
    lines = []
    for answers, questions, line in PATHS:
        run_once(drv, answers, questions)
        lines.append(line)
    check_eq(drv.list_box().lines, lines, "lines after the five paths")
    # What still loads: the common controls of version 6 that the manifest
    # asks for, the theme, and the announcement's DLLs from the system
    # folder. (When one of its own DLLs loads another, Wine takes its own
    # built-in copy but names it by the file of that name it found beside
    # the program: the list cannot tell what ran, the marks do.)
    modules = [m.lower() for m in drv.modules()]
    check([m for m in modules if re.search(r"\\winsxs\\x86_microsoft\.windows\.common-controls_"
                                           r"[^\\]*_6\.0\.[^\\]*\\comctl32\.dll$", m)],
          "no common controls of version 6 from the system's side-by-side store", modules)
    check([m for m in modules if m.endswith("\\uxtheme.dll")], "no theme DLL loaded", modules)
    for name in ("uiautomationcore.dll", "oleaut32.dll"):
        check("c:\\windows\\system32\\" + name in modules, "%s not from the system folder" % name, modules)
    ctx.close(drv, "the five paths")
    ran = sorted(n[:-len(".ran")] for n in os.listdir(folder) if n.endswith(".ran"))
    check_eq(ran, [], "planted DLLs that ran")

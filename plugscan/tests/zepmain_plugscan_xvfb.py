#!/usr/bin/env python3
"""ZepMain with the plug-in scanner on a private X server (run under testing/xvfb.sh): the scanner and
the effects registered as scripts/run.sh registers them, HOME a fresh folder, the VST folders
Debian's plug-in folders and one of our own holding a copy of the fixture plug-in. The first
start opens the modules in the scanner's helper and caches them; screenshots show Edit > Effect
and its VST menu; the second start lists them from the cache without opening any. A plug-in that
crashes while it is opened is named in a message at every start (screenshots in English and
Japanese).

Arguments: ZepMain, the screenshot folder, the fixture plug-in. A missing tool fails under
CI=true, else skips (77).
"""
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "main", "shell", "tests"))
from zepmain_xvfb import (closed, missing, require, open_menu, painted, private_session, quit_from_menu,  # noqa: E402
                          screen_with_popups, shown, top_levels, wait_until, wait_window, window_area, write_png,
                          xdotool)

PEERS = ("/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "/usr/lib/vst/lsp-plugins/compressor-stereo.so")


def start(zepmain, env):
    proc = subprocess.Popen([zepmain], env=env, stderr=subprocess.PIPE, text=True)
    return proc, wait_window("Song", 60)


def stop(proc, frame, failures):
    if frame and not quit_from_menu(frame):
        failures.append("the File menu did not open, or did not close on Exit's key")
    try:
        # The end under the sanitizers on a busy machine: the plug-ins unloaded, the profile
        # written and the leak check's scan of the process.
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        failures.append("File > Exit did not end the program")


def main():
    zepmain, shots, fixture = sys.argv[1], sys.argv[2], sys.argv[3]
    require("xdotool", "xwd", "xwininfo")
    for peer in PEERS:
        if not os.path.exists(peer):
            missing(peer + " (scripts/packages/vst.txt)")
    work, env = private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ["PlugScan.so"] + [os.path.basename(m) for m in glob.glob(os.path.join(bindir, "fx*.so"))]:
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    own = os.path.join(work, "vst")
    os.makedirs(own)
    shutil.copy(fixture, os.path.join(own, "ZepFixture.so"))
    loads = os.path.join(own, "ZepFixture.loads")
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"])
    env["VST_PATH"] = ":".join(["/usr/lib/vst", "/usr/lib/lxvst", own])
    failures = []
    try:
        proc, frame = start(zepmain, env)
        if not frame:
            failures.append("no song frame after the first start")
            return failures
        os.makedirs(shots, exist_ok=True)
        painted(frame)
        # Edit, its Effect submenu, then the VST one: each open before the next key.
        # Only pop-ups count as menus: the floating window list, shown as the frame takes the
        # keyboard, is a window of its own and stays.
        def pop_ups(windows):
            return {w for w, fields in top_levels() if fields["override"] and w in windows}
        menus = pop_ups(open_menu(frame, "alt+e"))
        for key, shot in (("e", "zepmain_effect_menu.png"), ("v", "zepmain_effect_vst_menu.png")):
            xdotool("key", key)
            submenu = wait_until(lambda: pop_ups(shown() - menus))
            if not submenu:
                failures.append(f"{key} opened no submenu")
            menus |= submenu or set()
            screen_with_popups(os.path.join(shots, shot))
        for _ in range(4):
            xdotool("key", "Escape")
        if not menus or not closed(menus):
            failures.append("the Edit menu and its submenus did not close on Escape")
        stop(proc, frame, failures)
        with open(os.path.join(work, "reg", "user.reg")) as f:
            profile = f.read()
        for name in ("DragonflyRoomReverb-vst", "compressor-stereo", "amsynth_vst", "ZepFixture"):
            if "PlugScan\\VST\\" + name + "]" not in profile:
                failures.append(f"{name} is not in the scanner's cache")
        first = open(loads).read().count("\n") if os.path.exists(loads) else 0
        if first != 1:
            failures.append(f"the first start opened the fixture {first} times")
        proc, frame = start(zepmain, env)
        if not frame:
            failures.append("no song frame after the second start")
        stop(proc, frame, failures)
        second = open(loads).read().count("\n") if os.path.exists(loads) else 0
        if second != first:
            failures.append("the second start opened the cached fixture again")

        # A plug-in that crashes while it is opened: the start-up names it in a message (it is
        # never cached, so every start says so), then goes on to the song.
        with open(os.path.join(own, "ZepCrasher.shape"), "w") as f:
            f.write("mode=crash")
        shutil.copy(fixture, os.path.join(own, "ZepCrasher.so"))
        for lang, codepage in (("en", "1252"), ("ja", "932")):
            proc = subprocess.Popen([zepmain], env=dict(env, ZEP_UI_LANG=lang, ZEP_ACP=codepage), stderr=subprocess.PIPE,
                                    text=True)
            box = wait_window("^Zep$", 60)
            if not box:
                failures.append(f"no message for the crashing plug-in ({lang})")
                stop(proc, wait_window("Song", 30), failures)
                continue
            painted(box)
            write_png(*window_area(box), os.path.join(shots, f"zepmain_plugin_crash_{lang}.png"))
            xdotool("windowfocus", "--sync", box)
            xdotool("key", "Return")
            frame = wait_window("Song", 60)
            if not frame:
                failures.append(f"no song after the crash message ({lang})")
            stop(proc, frame, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)

#!/usr/bin/env python3
"""A changed JACK buffer size told to the user: ZepMain on a private X server (run under
testing/xvfb.sh) with its audio on the JACK driver of a private `jackd -d dummy`. While a song is
open, `jack_bufsize 512` changes the server's period: ZepMain shows the notice that the audio
device was changed over its frame; once the user confirms it the program resets its audio, its
client is on the server again and plays, and File > Exit ends it.

Arguments: ZepMain, the screenshot folder, the language ("en" or "ja"). A missing tool fails under
CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_xvfb import end_jack_session  # noqa: E402
from zepmain_bars_xvfb import AUDIO_SETUP, CSV  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, keys, window_shot  # noqa: E402


def zep_ports(env):
    """The program's audio ports on the server."""
    out = z.jack_run(["jack_lsp"], env, capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line.startswith("zep:")]


def period(env):
    out = z.jack_run(["jack_bufsize"], env, capture_output=True, text=True).stdout
    return out.strip().split()[0] if out.strip() else ""


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwininfo", "jackd", "jack_lsp", "jack_bufsize")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["ZEP_UI_LANG"] = lang
    failures = []
    server = program = None
    try:
        name, server = z.start_jack(env, period=256)
        if not name:
            return ["no JACK server came up"]
        env.update(JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
        os.makedirs(env["ZEP_REGISTRY_DIR"], exist_ok=True)
        with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "w") as f:
            f.write(AUDIO_SETUP)
        song = os.path.join(work, "song.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file; " + z.still_running(program)]
        if not z.wait_until(lambda: zep_ports(env), 30):
            return ["the program's audio is not on the JACK server"]
        before = z.visible()
        z.jack_run(["jack_bufsize", "512"], env, capture_output=True, check=True)
        notice = z.new_window(before, 30)
        if not notice:
            return ["no notice came up after jack_bufsize"]
        z.painted(notice)
        window_shot(notice, os.path.join(shots, f"audio_device_changed_{lang}.png"))
        z.focus(notice)
        keys("Return")
        if not z.gone(notice):
            return ["Return did not close the notice"]
        if period(env) != "512":
            failures.append(f"the server's period reads {period(env)!r} after jack_bufsize 512")
        if not z.wait_until(lambda: zep_ports(env), 30):
            failures.append("after the notice the program's audio is not on the server again")
        # Audio works again: the song plays and stops.
        z.focus(frame)
        keys("space")
        time.sleep(1.0)
        keys("space")
        if program.poll() is not None:
            return failures + [f"the program ended with {program.returncode} after the reset"]
        failures += exit_without_saving(frame, program)
    finally:
        failures += end_jack_session(program, (server,), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())

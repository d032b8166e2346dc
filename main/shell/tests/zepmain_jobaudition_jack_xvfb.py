#!/usr/bin/env python3
"""An audio plug-in job heard before it is applied: ZepMain on a private X server (run under
testing/xvfb.sh) with its audio on the JACK driver of a private `jackd -d dummy`, and the
framework's test job plug-in that writes a copy of each wave at half level. A sox-made burst is
imported with File > Import Audio, its block clicked, Edit > Audio Plug-in Job > Halve; in its
dialog the user presses Audition: jack_rec on the program's outputs records the burst at the
copy's level, the button reads Stop while it plays; Cancel leaves no copy behind.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_xvfb import end_jack_session  # noqa: E402
from zepmain_bars_xvfb import AUDIO_SETUP  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, keys, menu, name_file, window_shot  # noqa: E402
from zepmain_effects_xvfb import block_point  # noqa: E402

HALVE = "{5A1E0F07-2B41-4C7D-9E21-6F0B4413A85D}"  # framework/tests/modules/FwTestPlugins.h
PAGE = "{5A1E0F80-2B41-4C7D-9E21-6F0B4413A85D}"


def register_job(env, module):
    """The test plug-in as an installed audio job plug-in with its page, in the session's registry."""
    reg = env["ZEP_REGISTRY_DIR"]
    os.makedirs(reg, exist_ok=True)
    with open(os.path.join(reg, "user.reg"), "a") as f:
        for clsid, name in ((HALVE, "Halve"), (PAGE, "page")):
            f.write(f'[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{clsid}]\n@="{name}"\n\n'
                    f'[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{clsid}\\InprocServer32]\n'
                    f'@="{module}"\n"ThreadingModel"="Both"\n\n')
    with open(os.path.join(reg, "machine.reg"), "a") as f:
        f.write(f'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\MIDI Plugins\\{HALVE}]\n@="Halve"\n"Type"=dword:00000421\n\n')


def peak(path):
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True).stderr
    for line in out.splitlines():
        if line.startswith("Maximum amplitude:"):
            return float(line.split(":")[1])
    return -1.0


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "sox", "xdotool", "xwininfo", "jackd", "jack_lsp", "jack_rec")
    module = os.path.join(os.path.dirname(zepmain), "testmodules", "fwtestplugins.so")
    if not os.path.exists(module):
        return [f"{module} is not built"]
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = program = rec = None
    try:
        name, server = z.start_jack(env, period=256)
        if not name:
            return ["no JACK server came up"]
        env.update(JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
        register_job(env, module)
        with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
            f.write(AUDIO_SETUP.replace("REGEDIT4\n", ""))
        song = os.path.join(work, "job.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(z.CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        burst = os.path.join(work, "burst.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "16", burst, "synth", "0.5", "sine", "440",
                        "pad", "0", "0.5"], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("job.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file"]
        if not z.wait_until(lambda: "zep:out_1" in z.jack_run(["jack_lsp"], env, capture_output=True,
                                                                     text=True).stdout, 30):
            return ["the program's audio is not on the JACK server"]
        if not name_file(frame, burst, "alt+f", "i"):
            return ["the Import Audio dialog did not take the wave"]
        point = z.wait_until(lambda: block_point(frame), 20)
        if not point:
            return ["no audio block drawn after the import"]
        z.xdotool("mousemove", "--window", frame, str(point[0]), str(point[1]), "click", "1")
        before_files = set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True))
        before = z.visible()
        # "&All Blocks" comes first with the letter; the second press opens the job popup.
        menu(frame, "alt+e", "a", "a", "Return")
        box = z.new_window(before, 30)
        if not box:
            z.screenshot(os.path.join(shots, "job_audition_no_dialog.png"))
            return ["Edit > Audio Plug-in Job > Halve opened no dialog"]
        z.painted(box)
        width, height, _ = z.window_area(box)
        recording = os.path.join(work, "heard.wav")
        with z.jack_name_held("jackrec"):
            rec = subprocess.Popen(["jack_rec", "-f", recording, "-d", "8", "zep:out_1", "zep:out_2"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            connected = z.wait_until(lambda: "jackrec" in z.jack_run(["jack_lsp", "-c", "zep:out_1"], env,
                                                                     capture_output=True, text=True).stdout, 20)
        if not connected:
            return ["jack_rec did not connect to the program's outputs"]
        # Audition: the bottom row's first button, left of OK.
        z.xdotool("mousemove", "--window", box, "30", str(height - 15), "click", "1")
        window_shot(box, os.path.join(shots, "job_audition.png"))
        try:
            rec.wait(timeout=30)
        except subprocess.TimeoutExpired:
            failures.append("jack_rec did not end")
        heard = peak(recording)
        print(f"peak heard during the audition: {heard:.3f}")
        if not 0.35 < heard < 0.65:  # the burst is at full scale, its copy at half
            failures.append(f"the audition sounded at a peak of {heard:.3f}, not the half-level copy's")
        z.focus(box)
        keys("Escape")
        if not z.gone(box):
            return failures + ["Escape did not close the job dialog"]
        left = sorted(set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True)) - before_files - {recording})
        if left:
            failures.append(f"Cancel left the audition's files {left}")
        failures += exit_without_saving(frame, program)
    finally:
        failures += end_jack_session(program, (rec, server), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())

#!/usr/bin/env python3
"""A start and an end of ZepMain watched from outside, on a new user's desktop (run under
testing/xvfb.sh: openbox, a private `jackd -d dummy`, an empty profile, every module registered)
with jack_evmon as the patchbay a user keeps open and strace recording what the program asks of
its files.

Start-up: the JACK driver's probe and the song's audio share one client "zep", which the
patchbay sees come once and not go until the end; the profile file is replaced at most once; the
mixer's remote library is read once, however many port notices the start-up sends it.
File > Exit: the profile file replaced once, its data synced to the disk before the rename and
its folder after it, holding what every part of the exit stores. A second start on that profile,
without a JACK server, ended by SIGTERM: one replacement at the most (none when the file already
holds what the exit stores), and what the first exit stored is still there.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_desktop_jack_xvfb import desktop_session, end_desktop  # noqa: E402

# One line of `strace -f -ttt`: pid, seconds since the epoch, the call and its result.
CALL = re.compile(r"^(\d+) +(\d+\.\d+) (\w+)\((.*)\) += (-?\d+)")

# What each part of the exit stores, as the profile file spells it: (key, value name).
EXIT_VALUES = [
    ("Track View Setup", "DE Interval"),  # the main frame's destruction
    ("Track View Setup", "DE Tool"),
    ("-Summary", "Bars"),  # its bars' state (its close: "ToolBar\\-Summary")
    ("TPToolBar0", "Float"),
    ("Settings", "Follow PlayBack"),  # the profile's rows
    ("Metronome", "Flags"),
    ("RecPlay", "Rec Type"),
    ("Settings", "Default Audio Mixer"),
    ("Audio Setup", "Asio Device"),  # what the devices opened as
    ("Audio Setup", "I/O Mode"),
    ("MidiPortGuid", "0"),
]


def traced(env, zepmain, trace):
    """ZepMain under strace, which follows its children and writes the calls on files and
    descriptors to `trace` (only those calls stop the program). A sanitized build's leak check
    cannot run under a tracer, so it is left out of the traced run."""
    env = dict(env)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return subprocess.Popen(["strace", "-f", "-qq", "-ttt", "--seccomp-bpf", "-o", trace,
                             "-e", "trace=openat,fsync,close,rename", zepmain], env=env,
                            stderr=subprocess.PIPE, text=True)


def calls(trace):
    """The trace's calls in order: (time, pid, name, arguments, result)."""
    out = []
    with open(trace) as f:
        for line in f:
            m = CALL.match(line)
            if m:
                out.append((float(m[2]), int(m[1]), m[3], m[4], int(m[5])))
    return out


def profile_writes(trace, profile, start, end):
    """The replacements of the profile file between the times `start` and `end`, each with what
    was wrong with it: a list of (the temporary file, problems)."""
    folder = os.path.dirname(profile)
    files = {}  # (pid, descriptor) -> the file it is open on
    synced = set()
    writes = []
    for t, pid, name, args, result in calls(trace):
        key = (pid, result if name == "openat" else int(args.split(",")[0]) if args[:1].isdigit() else None)
        if name == "openat" and result >= 0:
            files[key] = args.split('"')[1] if '"' in args else ""
        elif name == "close":
            files.pop(key, None)
        elif name == "fsync" and result == 0:
            path = files.get(key, "")
            synced.add(path)
            if path == folder:
                for w in writes:
                    if w[0] == "after":
                        w[0] = "done"
        elif name == "rename" and result == 0 and start <= t <= end:
            source, target = re.findall(r'"([^"]*)"', args)[:2]
            if target == profile:
                problems = [] if source in synced else ["its data was not synced before the rename"]
                writes.append(["after", source, problems])
    for w in writes:
        if w[0] != "done":
            w[2].append("its folder was not synced after the rename")
    return [(w[1], w[2]) for w in writes]


def library_reads(trace, data, start, end):
    """How often the user's remote library was opened (not made) between `start` and `end`."""
    library = os.path.join(data, "VELTRA", "Merlune Common", "WaveBlender", "wvblrc.stg")
    return sum(1 for t, _, name, args, result in calls(trace)
               if name == "openat" and start <= t <= end and result >= 0 and f'"{library}"' in args
               and "O_CREAT" not in args)


def stored_values(profile):
    """The profile file's values: {(key's last part, value name)}."""
    found, key = set(), None
    with open(profile) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                key = line.strip("[]").split("\\")[-1]
            elif key and line.startswith('"') and "=" in line:
                found.add((key, line[1:].split('"')[0]))
    return found


def patchbay_events(path, client):
    """The registrations and removals of `client` the patchbay has seen so far."""
    with open(path) as f:
        text = f.read()
    return text.count(f"Client {client} registered"), text.count(f"Client {client} unregistered")


def start(zepmain, env, trace, failures, what):
    """ZepMain under strace up to its song frame painted: (process, the start's time, the frame or
    None when none came up)."""
    started = time.time()
    program = traced(env, zepmain, trace)
    frame = z.wait_window("Song1", 120)
    if frame:
        z.painted(frame)
    else:
        failures.append(f"no song frame came up on the {what}: " + z.still_running(program))
    return program, started, frame


def end_checked(program, trace, profile, since, how, failures, changed=True):
    """The program's end after `how` (File > Exit, SIGTERM), and its one synced replacement of
    the profile since the time `since` (none either when nothing `changed` may be in it): whether
    it ended."""
    try:
        code = program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        failures.append(f"{how} did not end the program within 60 s; " + z.still_running(program))
        return False
    if code != 0:
        failures.append(f"{how} ended the program with {code}: {program.stderr.read()[-2000:]}")
    writes = profile_writes(trace, profile, since, time.time())
    if len(writes) > 1 or (changed and not writes):
        failures.append(f"{how} replaced the profile {len(writes)} times (once)")
    for source, problems in writes:
        failures.extend(f"{how}'s profile replacement ({source}): {p}" for p in problems)
    return True


def first_run(zepmain, work, env, failures):
    """With the JACK server: start-up, then File > Exit. The profile's values after it."""
    trace, events = os.path.join(work, "first.trace"), os.path.join(work, "patchbay.txt")
    profile = os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg")
    with z.jack_name_held("event-monitor"):
        patchbay = subprocess.Popen(["stdbuf", "-oL", "jack_evmon"], env=env, stdout=open(events, "w"),
                                    stderr=subprocess.DEVNULL, preexec_fn=z._end_with_parent)
        time.sleep(1.0)
    program, started, frame = start(zepmain, env, trace, failures, "first start")
    try:
        if not frame:
            return None
        time.sleep(2.0)  # the notices after the frame showed: the mixer's, the ports'
        coming, going = patchbay_events(events, "zep")
        if (coming, going) != (1, 0):
            failures.append(f"the patchbay saw the audio client come {coming} times and go {going} times "
                            "during the start-up (once and never)")
        exit_begins = time.time()
        writes = profile_writes(trace, profile, started, exit_begins)
        if len(writes) > 1:
            failures.append(f"the start-up replaced the profile {len(writes)} times (once at the most)")
        reads = library_reads(trace, env["XDG_DATA_HOME"], started, exit_begins)
        if reads != 1:
            failures.append(f"the start-up read the remote library {reads} times (once)")
        if not z.quit_from_menu(frame):
            failures.append("the File menu did not open, or did not close on Exit's key")
        if not end_checked(program, trace, profile, exit_begins, "File > Exit", failures):
            return None
        time.sleep(0.5)
        coming, going = patchbay_events(events, "zep")
        if (coming, going) != (1, 1):
            failures.append(f"by the end the patchbay saw the audio client come {coming} and go {going} times")
        stored = stored_values(profile)
        missing = [f"{k}\\{v}" for k, v in EXIT_VALUES if (k, v) not in stored]
        if missing:
            failures.append("the profile lacks what the exit stores: " + ", ".join(missing))
        return stored
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        patchbay.terminate()
        patchbay.wait()


def second_run(zepmain, work, env, before, failures):
    """Without a JACK server, on the first run's profile: start-up, then SIGTERM."""
    trace = os.path.join(work, "second.trace")
    profile = os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg")
    env = dict(env, JACK_DEFAULT_SERVER="zep-no-server", XDG_RUNTIME_DIR=os.path.join(work, "second"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    program, started, frame = start(zepmain, env, trace, failures, "second start")
    try:
        if not frame:
            return
        time.sleep(1.0)
        exit_begins = time.time()
        if len(profile_writes(trace, profile, started, exit_begins)) > 1:
            failures.append("the second start-up replaced the profile more than once")
        # The signal goes to the program, not to strace, which ends once the program did.
        with open(f"/proc/{program.pid}/task/{program.pid}/children") as f:
            os.kill(int(f.read().split()[0]), signal.SIGTERM)
        if not end_checked(program, trace, profile, exit_begins, "SIGTERM", failures, changed=False):
            return
        lost = sorted(f"{k}\\{v}" for k, v in before - stored_values(profile))
        if lost:
            failures.append("the second exit lost values the first stored: " + ", ".join(lost[:20]))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    zepmain = sys.argv[1]
    z.require("xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp", "jack_evmon", "strace", "stdbuf")
    session = desktop_session(zepmain)
    if isinstance(session, str):
        return [session]
    work, env, _, _ = session
    failures = []
    try:
        stored = first_run(zepmain, work, env, failures)
        if stored is not None:
            second_run(zepmain, work, env, stored, failures)
    finally:
        end_desktop(None, session)
    return failures


if __name__ == "__main__":
    z.report(main())

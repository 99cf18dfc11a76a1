#!/usr/bin/env python3
"""End-to-end tests of the real koru.exe under Wine.

Each case gets a folder of its own under WORK/cases/NAME holding a copy of koru.exe under the
name it needs, its INI files, a stand-in jvm.dll (tests/e2e/win/stand_in_jvm.cpp) with the
script that tells it how to behave, and whatever else the case lays out. The case runs through
runner.exe with an exact command line, working folder and environment; the harness then checks
the whole standard output byte for byte, the full 32-bit exit status and what the stand-in
recorded in its jvm.log.

Expected output is written with "\\n" line ends: a Windows program's printf and Java's println
both end lines with CR LF, so every "\\n" of an expectation stands for CR LF.

  harness.py --list                                      the case names, one a line
  harness.py --list-registry                             the cases that take the registry lock
  harness.py --win64-dir D --work-dir W setup            private WINEPREFIX, wineserver -p, test jar
  harness.py --win64-dir D --work-dir W run [CASE...]    runs the cases (all when none is named)
  harness.py --win64-dir D --work-dir W cleanup          wineserver -k, removes the prefix and jar

A ServiceCase runs koru.exe as a Windows service instead: installed with "sc create", started
with "sc start" and watched with "sc query" (services need the persistent wineserver of setup).

Cases run with DISPLAY unset, so that a window the launcher tries to show fails at once instead
of waiting for a user; set KORU_E2E_XVFB=1 to give them a virtual display instead.
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import struct
import sys
import time
import zipfile
import zlib
from dataclasses import dataclass, field
from typing import Callable, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
JAVA_HOME = "/usr/lib/jvm/java-17-openjdk-amd64"  # replaced by --java-home

# ------------------------------------------------------------------------------------------------
# Files a case lays out

JVM = "jvm.dll"                                    # the stand-in JVM
JVM_WITHOUT_CREATE = "jvm_without_create.dll"      # lacks JNI_CreateJavaVM
JVM_WITHOUT_DEFAULT_ARGS = "jvm_without_default_args.dll"  # lacks JNI_GetDefaultJavaVMInitArgs
STAND_INS = (JVM, JVM_WITHOUT_CREATE, JVM_WITHOUT_DEFAULT_ARGS)
JVM_ARM64 = "jvm_arm64.dll"                        # the stand-in JVM, its PE machine set to ARM64
COMPANION = "companion.exe"                        # a paired product (tests/e2e/win/companion.cpp)

FAILURE = 0xFFFFFFFF
HOOKS = [("abort", True), ("exit", True)]

# The usual layout: a runtime at rt (named by "JRE Path") and the main class Main in classes.
BASE_FILES = {"rt/bin/server/jvm.dll": JVM, "classes/Main.class": b""}
BASE_INI = {
    "Java Runtime Environment": {"JRE Path": r"{dir}\rt", "Main Class": "Main"},
    "Class Path": {"Class Path": r"\classes"},
}
# A known PATH, so that the values the launcher derives from it can be written down.
BASE_PATH = r"C:\windows\system32;C:\windows"


@dataclass
class Case:
    """One run of koru.exe. Texts may hold {dir} (the case folder, Windows form, no trailing
    backslash) and {exe} (the executable's Windows path); nothing else in braces is touched."""
    name: str
    # Layout: relative path -> bytes, text, one of STAND_INS, COMPANION, or None (removes a
    # BASE_FILES entry).
    files: dict = field(default_factory=dict)
    base_files: bool = True
    exe: str = "App.exe"                 # where koru.exe is copied, relative to the case folder
    # A drive letter that names the case folder for the run; the executable is started from it
    # ({exe} is then the path on that drive).
    drive: Optional[str] = None
    launcher: str = "koru.exe"           # or "koruw.exe", the launcher for the GUI subsystem
    packaged: bool = False               # append the test jar to the executable
    # The main INI beside the executable: sections merged over BASE_INI (a None value removes a
    # key), or ini_text written as it stands, or no_ini.
    ini: dict = field(default_factory=dict)
    ini_text: Optional[str] = None
    no_ini: bool = False
    script: str = ""                     # jvm.script beside every stand-in
    args: str = ""                       # appended to the quoted executable path
    cmd: Optional[str] = None            # the whole command line instead
    cwd: str = "{dir}"
    env: dict = field(default_factory=dict)  # name -> value, or None to unset
    std_handles: bool = True             # False: started with no standard handles at all
    # Expectations.
    status: int = 0
    stdout: str = ""
    # How the expected output is encoded: the launcher's own error line is in the ANSI code page
    # (Windows-1252 under Wine's English locale); cases whose lines hold only ASCII need not say.
    stdout_encoding: str = "utf-8"
    stderr_has: tuple = ()
    log_at: Optional[str] = None         # folder of the stand-in whose log is read
    expect_log: bool = True              # False: the stand-in must not have been loaded
    options: Optional[list] = None       # option strings before the two hooks
    args_seen: Optional[list] = None     # the String[] main received; None: not checked
    main_called: Optional[bool] = None
    env_seen: dict = field(default_factory=dict)   # variables the stand-in must have seen
    cwd_seen: Optional[str] = None
    stack: Optional[int] = None          # reserved stack of the thread creating the JVM
    classes: Optional[list] = None       # [(name, found)] of the application classes looked up
    order: tuple = ()                    # log events that must come in this order
    absent: tuple = ()                   # log events that must not occur
    files_after: dict = field(default_factory=dict)  # relative path -> exact content afterwards
    check: Optional[Callable] = None     # extra check: check(run) -> list of problems
    timeout_ms: int = 30000
    # Keys added for the run and deleted after it, whatever its outcome: (key path, "JavaHome"
    # text, True for the 32-bit view), optionally followed by the value's name (default
    # "JavaHome"), the root ("HKLM" or "HKCU") and the value's type (default REG_SZ). An MSI key
    # (...\hotspot\MSI, ...\openj9\MSI) is deleted with its version key. See uses_registry.
    registry: list = field(default_factory=list)
    # The search reaches the registry although the case adds no keys (it finds JAVA_HOME): it
    # must not run beside a case that adds some.
    searches_registry: bool = False
    # An image put into the executable as its splash screen (win/splash_embed.exe).
    splash: Optional[bytes] = None


@dataclass
class ServiceCase(Case):
    """One run of koru.exe as a service, under a service name of its own ({service} in texts).
    "args" are the arguments written in the service's binPath after the executable's path."""
    start_args: list = field(default_factory=list)   # given to "sc start" after the name
    stop: bool = False                   # "sc stop" once main runs
    stop_at_create: bool = False         # "sc stop" while the JVM is being created instead
    stop_at: Optional[str] = None        # "sc stop" once the stand-in has logged this event instead
    rounds: int = 1                      # runs of the case, one after the other, each checked
    # Creates the file "release" beside the stand-in once main runs, or, with stop, once the
    # stop thread has detached again (for main's "wait_file release").
    release: bool = False
    # What "sc query" shows, in this order, repeats left out; a state ending in "?" may be missed.
    states: tuple = ("RUNNING", "STOPPED")
    # where -> state the program itself saw; None: not checked (the stop races the program)
    service_states: Optional[dict] = field(default_factory=dict)
    # The WIN32_EXIT_CODE that "sc query" shows once the service has stopped; None: not checked.
    exit_code: Optional[int] = None
    # With expect_log False the service loads no JVM (the paired product runs instead): the
    # harness then follows it by its states alone.


@dataclass
class SingleInstanceCase(Case):
    """A first instance of App.exe (arguments "args") whose main waits for the file "release"
    beside the stand-in, and second instances started from the same path while it runs. The
    expected status and standard output are the first instance's."""
    # (arguments, expected exit status) of each second instance, started one after the other.
    seconds: list = field(default_factory=list)
    # The String[] of each secondaryMain call, in order.
    handed: list = field(default_factory=list)
    # Let the first instance go while each second instance still waits, instead of afterwards.
    release_while_waiting: bool = False
    # The stand-in event that shows a second instance has come to wait: its own main began (the
    # mode is off), or the first instance's hand-over thread has detached (no answer to wait for).
    waiting_shown_by: str = "main-begin"
    # The stand-in event of the first instance after which the second instances start.
    seconds_at: str = "main-begin"
    # The processes that load the stand-in: the first instance alone, unless the mode is off.
    loaded: int = 1
    # Where the second instances start from instead (relative to the case folder): a copy of the
    # executable and of its INI file.
    second_exe: Optional[str] = None
    # Rounds of second instances started at once, after those of "seconds": each round a list of
    # (arguments, expected exit status, the String[] its secondaryMain call must get). Within a
    # round the calls may come in any order, but each set exactly once.
    bursts: list = field(default_factory=list)


SERVICE_STATES = {"1": "STOPPED", "2": "START_PENDING", "3": "STOP_PENDING", "4": "RUNNING"}


def win_path(path):
    """The Windows path under Wine of an absolute Linux path (Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


# ------------------------------------------------------------------------------------------------
# The stand-in's log

def unescape(field_text):
    out = bytearray()
    raw = field_text.encode("utf-8")
    i = 0
    while i < len(raw):
        if raw[i] == 0x25 and i + 2 < len(raw):
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    return out.decode("utf-8", errors="replace")


class StandInLog:
    def __init__(self, text):
        self.records = []
        for line in text.split("\n"):
            if line:
                tag, *fields = line.split("\t")
                self.records.append((tag, [unescape(f) for f in fields]))
        self.events = [tag for tag, _ in self.records]
        self.options = [(f[0], f[1] == "1") for tag, f in self.records if tag == "option"]
        self.env = {}
        for tag, f in self.records:
            if tag == "env":
                self.env[f[0]] = f[1]
            elif tag == "env-unset":
                self.env[f[0]] = None
        self.classes = [(f[0], f[1] == "found") for tag, f in self.records if tag == "findclass"]
        self.args = [f[0] for tag, f in self.records if tag == "arg"] if "main-begin" in self.events else None
        self.violations = [f[0] for tag, f in self.records if tag == "violation"]

    def value(self, tag):
        for t, f in self.records:
            if t == tag:
                return f[0] if f else ""
        return None


# ------------------------------------------------------------------------------------------------
# Wine

class Wine:
    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.prefix = os.path.join(work_dir, "prefix")
        self.env = dict(os.environ)
        # The locale decides Wine's ANSI code page: C.UTF-8 gives Windows-1252.
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        if os.environ.get("KORU_E2E_XVFB") == "1":
            self.env["DISPLAY"] = ":%d" % xvfb_display_number()

    def run(self, *command, timeout=120, **kwargs):
        return subprocess.run(list(command), env=self.env, timeout=timeout, **kwargs)

    def start_server(self, pin=()):
        """`pin` goes before the server's and the waiting process's command (the benchmark
        pins them to one CPU with taskset)."""
        os.makedirs(self.work_dir, exist_ok=True)
        if os.environ.get("KORU_E2E_XVFB") == "1":
            start_xvfb(self.work_dir, xvfb_display_number())
        # A persistent server for the whole run. It puts itself in the background once it is
        # ready; it must not hold ctest's pipes open, so what it says goes to a file. It refuses
        # a prefix folder that does not exist yet, so the folder comes first: without this
        # server, the first Windows process starts one that shuts the session down as soon as
        # no ordinary process runs, and Wine counts services as system processes, so a service
        # case that waits a moment without running a Windows process of its own loses its
        # service (the service control manager ends it with TerminateProcess on the way out).
        # Starting the server first also gives the prefix the name of the server's folder
        # before any Windows process starts: Debian's Wine picks a random one, and two processes
        # that make the prefix together may pick two, of which one process dies.
        os.makedirs(self.prefix, exist_ok=True)
        with open(os.path.join(self.work_dir, "wineserver.txt"), "wb") as said:
            server = self.run(*pin, "wineserver", "-p", start_new_session=True, timeout=60,
                              stdin=subprocess.DEVNULL, stdout=said, stderr=said)
        if server.returncode not in (0, 2):  # 2: a server already runs for the prefix
            raise RuntimeError("wineserver -p failed (%d): %s" % (server.returncode, read_text(said.name)))
        # Wine ends its background processes (the service control manager among them) with the
        # last Windows process, and starts them afresh, with their services, for the next one,
        # while the old ones may still be ending: two service control managers then share the
        # services' traffic. A process that waits until the server is killed keeps one set of
        # them for the whole run; as the first process it also makes the prefix when needed. It
        # pauses on a pipe whose write end it holds itself, and is detached from any other pipe:
        # started by a case, the background processes would keep its output pipes open.
        read_end, write_end = os.pipe()
        keeper_output = os.path.join(self.work_dir, "keeper.txt")
        with open(keeper_output, "wb") as said:
            keeper = subprocess.Popen([*pin, "wine", "cmd", "/c", "pause"], env=self.env, stdin=read_end,
                                      stdout=subprocess.DEVNULL, stderr=said, pass_fds=(write_end,),
                                      start_new_session=True)
        os.close(read_end)
        os.close(write_end)
        # The services that start with the manager are running once the event log is.
        running = False
        for _ in range(600):
            if keeper.poll() is not None:
                break
            query = self.run("wine", "sc", "query", "eventlog", stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=60)
            if re.search(rb"STATE\s*:\s*4\b", query.stdout):
                running = True
                break
            time.sleep(0.1)
        if keeper.poll() is not None:
            raise RuntimeError("the process that keeps Wine's services ended (%d): %s"
                               % (keeper.returncode, read_text(keeper_output)))
        if not running:
            raise RuntimeError("Wine's event log service did not start")

    def stop_server(self):
        self.run("wineserver", "-k", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        stop_xvfb(self.work_dir)


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def xvfb_display_number():
    # KORU_E2E_DISPLAY lets several runs on one machine keep their displays apart.
    return int(os.environ.get("KORU_E2E_DISPLAY", 90 + os.getuid() % 50))


def display_answers(number):
    """True when an X server accepts connections on display :number."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        try:
            connection.connect("/tmp/.X11-unix/X%d" % number)
            return True
        except OSError:
            return False


def clear_stale_display(number):
    """Removes the socket and lock file that a server which no longer runs left behind (a
    machine restored from a snapshot keeps /tmp): Xvfb would not start over a lock file whose
    process number now belongs to another program."""
    lock = "/tmp/.X%d-lock" % number
    try:
        with open(lock) as f:
            pid = int(f.read().strip())
        with open("/proc/%d/comm" % pid) as f:
            if f.read().strip() == "Xvfb":
                return          # still starting: let it finish
    except (OSError, ValueError):
        pass
    for path in (lock, "/tmp/.X11-unix/X%d" % number):
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


def start_xvfb(work_dir, number):
    if display_answers(number):
        return
    clear_stale_display(number)
    process = subprocess.Popen(["Xvfb", ":%d" % number, "-nolisten", "tcp"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    with open(os.path.join(work_dir, "xvfb.pid"), "w") as f:
        f.write(str(process.pid))
    for _ in range(50):
        if display_answers(number):
            return
        time.sleep(0.1)


def stop_xvfb(work_dir):
    pid_file = os.path.join(work_dir, "xvfb.pid")
    if os.path.exists(pid_file):
        with open(pid_file) as f:
            pid = int(f.read())
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.remove(pid_file)


# ------------------------------------------------------------------------------------------------
# The test jar, appended to the executable by the packaged cases

JAR_SOURCE = """package com.example;

public class App {
    public static void main(String[] args) {
        for (String arg : args) System.out.println(arg);
    }
}
"""


def build_jar(work_dir, java_home):
    jar = os.path.join(work_dir, "app.jar")
    if os.path.exists(jar):
        return jar
    build = os.path.join(work_dir, "jar-build.%d" % os.getpid())
    shutil.rmtree(build, ignore_errors=True)
    os.makedirs(os.path.join(build, "src", "com", "example"))
    with open(os.path.join(build, "src", "com", "example", "App.java"), "w") as f:
        f.write(JAR_SOURCE)
    subprocess.run([os.path.join(java_home, "bin", "javac"), "-d", os.path.join(build, "classes"),
                    os.path.join(build, "src", "com", "example", "App.java")], check=True)
    subprocess.run([os.path.join(java_home, "bin", "jar"), "cf", os.path.join(build, "app.jar"),
                    "-C", os.path.join(build, "classes"), "."], check=True)
    os.replace(os.path.join(build, "app.jar"), jar)
    shutil.rmtree(build, ignore_errors=True)
    return jar


# ------------------------------------------------------------------------------------------------
# Running one case

def escape_value(text):
    out = []
    for byte in text.encode("utf-8"):
        out.append("%%%02X" % byte if byte < 0x20 or byte == 0x25 or byte >= 0x7F else chr(byte))
    return "".join(out)


def ini_text(sections):
    lines = []
    for section, keys in sections.items():
        lines.append("[%s]" % section)
        lines.extend("%s=%s" % (key, value) for key, value in keys.items() if value is not None)
        lines.append("")
    return "\r\n".join(lines)


def merged_ini(overrides):
    sections = {name: dict(keys) for name, keys in BASE_INI.items()}
    for name, keys in overrides.items():
        if keys is None:
            sections.pop(name, None)
            continue
        sections.setdefault(name, {}).update(keys)
    return sections


@dataclass
class Run:
    case: Case
    folder: str
    fill: Callable
    stdout: bytes = b""
    stderr: bytes = b""
    status: Optional[int] = None
    log: Optional[StandInLog] = None
    states: list = field(default_factory=list)     # service states seen, repeats left out
    exit_code: Optional[int] = None                # WIN32_EXIT_CODE of the last "sc query"
    seconds: list = field(default_factory=list)    # (status, stdout) of each second instance
    bursts: list = field(default_factory=list)     # (statuses, stdout) of each round started at once
    problems: list = field(default_factory=list)   # found while the run was driven


class Harness:
    def __init__(self, win64_dir, work_dir, java_home):
        self.win64_dir = win64_dir
        self.work_dir = os.path.abspath(work_dir)
        self.java_home = java_home
        self.wine = Wine(self.work_dir)

    def tool(self, name):
        path = os.path.join(self.win64_dir, name)
        if not os.path.exists(path):
            raise RuntimeError("%s is missing: build the win64 build first (cmake --preset win64 && "
                               "cmake --build --preset win64)" % path)
        return path

    def lay_out(self, case, folder, fill):
        files = dict(BASE_FILES) if case.base_files else {}
        files.update(case.files)
        exe_path = os.path.join(folder, case.exe)
        os.makedirs(os.path.dirname(exe_path), exist_ok=True)
        with open(self.tool(case.launcher), "rb") as f:
            image = f.read()
        if case.packaged:
            with open(build_jar(self.work_dir, self.java_home), "rb") as f:
                image += f.read()
        with open(exe_path, "wb") as f:
            f.write(image)
        if case.splash is not None:
            embed_splash(self, exe_path, case.splash)
        for relative, content in files.items():
            if content is None:
                continue
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if content in STAND_INS:
                shutil.copyfile(self.tool(content), path)
                with open(os.path.join(os.path.dirname(path), "jvm.script"), "w") as f:
                    f.write(case.script)
            elif content == COMPANION:
                shutil.copyfile(self.tool(content), path)
            elif content == JVM_ARM64:
                with open(self.tool(JVM), "rb") as f:
                    image = bytearray(f.read())
                machine_at = int.from_bytes(image[0x3C:0x40], "little") + 4
                image[machine_at:machine_at + 2] = (0xAA64).to_bytes(2, "little")
                with open(path, "wb") as f:
                    f.write(image)
            else:
                with open(path, "wb") as f:
                    f.write(content if isinstance(content, bytes) else fill(content).encode("utf-8"))
        if not case.no_ini:
            text = case.ini_text if case.ini_text is not None else ini_text(merged_ini(case.ini))
            stem = os.path.splitext(exe_path)[0] if "." in os.path.basename(exe_path) else exe_path
            with open(stem + ".ini", "wb") as f:
                f.write(fill(text).replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252"))
        if isinstance(case, SingleInstanceCase) and case.second_exe is not None:
            copy = os.path.join(folder, case.second_exe)
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(exe_path, copy)
            if not case.no_ini:
                shutil.copyfile(os.path.splitext(exe_path)[0] + ".ini", os.path.splitext(copy)[0] + ".ini")
        if isinstance(case, PackCase):
            lay_out_pack(self, case, folder)
        return files

    def prepare(self, case, **tokens):
        folder = os.path.join(self.work_dir, "cases", case.name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        values = {"{dir}": win_path(folder), "{exe}": win_path(os.path.join(folder, case.exe))}
        if case.drive is not None:
            values["{exe}"] = "%s:\\%s" % (case.drive, case.exe.replace("/", "\\"))
        values.update(tokens)

        def fill(text):
            for token, value in values.items():
                text = text.replace(token, value)
            return text

        return Run(case, folder, fill), self.lay_out(case, folder, fill)

    def read_log(self, run, files):
        log_folder = run.case.log_at or next((os.path.dirname(p) for p, c in files.items() if c in STAND_INS), None)
        if log_folder is not None:
            log_path = os.path.join(run.folder, log_folder, "jvm.log")
            if os.path.exists(log_path):
                with open(log_path, encoding="utf-8", errors="replace") as f:
                    run.log = StandInLog(f.read())
        return log_folder

    def reg(self, *arguments):
        # On a loaded machine Wine's own reg.exe now and then fails to start; a write that did
        # not happen is simply asked for again (a delete of what is gone fails every time).
        for attempt in range(3):
            result = self.wine.run("wine", "reg", *arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=60)
            if result.returncode == 0 or arguments[0] != "add":
                return result
            time.sleep(0.2 * (attempt + 1))
        return result

    def run_case(self, case):
        if isinstance(case, SplashCase):
            return run_splash_case(self, case)
        if isinstance(case, DialogCase):
            return run_dialog_case(self, case)
        run = self.run_launcher(case)
        if isinstance(case, PackCase) and case.probe is not None:
            probe_version(self, case, run)
        return run

    def run_launcher(self, case):
        if isinstance(case, ServiceCase):
            return self.run_service(case)
        if isinstance(case, SingleInstanceCase):
            return self.run_single_instance(case)
        run, files = self.prepare(case)
        added = []
        drive = os.path.join(self.wine.prefix, "dosdevices", case.drive.lower() + ":") if case.drive else None
        try:
            if drive is not None:
                os.symlink(run.folder, drive)
            for entry in case.registry:
                key, data, view32 = entry[:3]
                value_name, root, value_type = (tuple(entry[3:]) + ("JavaHome", "HKLM", "REG_SZ")[len(entry) - 3:])
                view = ["/reg:32"] if view32 else []
                result = self.reg("add", root + "\\" + key, "/v", value_name, "/t", value_type, "/d", run.fill(data),
                                  "/f", *view)
                if result.returncode != 0:
                    raise RuntimeError("reg add %s failed: %s" % (key, result.stdout.decode(errors="replace")))
                added.append((root + "\\" + re.sub(r"\\(hotspot|openj9)\\MSI$", "", key), view))
            return self.run_program(run, files)
        finally:
            if drive is not None and os.path.islink(drive):
                os.remove(drive)
            for key, view in added:
                self.reg("delete", key, "/f", *view)

    def write_request(self, run, command_line, tag="", exe=None):
        """Writes request<tag>.txt for runner.exe (status to status<tag>.txt); answers its path.
        A list of command lines starts them all at once."""
        case, folder, fill = run.case, run.folder, run.fill
        exe = fill("{exe}") if exe is None else exe
        # JAVA_HOME of the machine running the tests must not reach the runtime search.
        env = {"APPDATA": r"{dir}\appdata", "Path": BASE_PATH, "JAVA_HOME": None}
        env.update(case.env)
        command_lines = command_line if isinstance(command_line, list) else [command_line]
        request = ["exe " + escape_value(exe)] + ["cmd " + escape_value(line) for line in command_lines] + [
                   "cwd " + escape_value(fill(case.cwd)), "timeout %d" % case.timeout_ms,
                   "status " + escape_value(win_path(os.path.join(folder, "status%s.txt" % tag)))]
        if not case.std_handles:
            request.append("handles none")
        for name, value in env.items():
            request.append("unset " + escape_value(name) if value is None
                           else "set " + escape_value("%s=%s" % (name, fill(value))))
        request_path = os.path.join(folder, "request%s.txt" % tag)
        with open(request_path, "w") as f:
            f.write("\n".join(request) + "\n")
        return request_path

    def run_program(self, run, files):
        case = run.case
        folder, fill, exe_win = run.folder, run.fill, run.fill("{exe}")
        command_line = fill(case.cmd) if case.cmd is not None else '"%s"%s' % (
            exe_win, (" " + fill(case.args)) if case.args else "")
        request_path = self.write_request(run, command_line)
        status_path = os.path.join(folder, "status.txt")
        # Now and then Wine ends the runner at once with status 1 and without a word, before it
        # has started the launcher (no status, no output); only that is tried again. (The
        # runner itself tries again when Wine fails the launcher's creation.)
        for attempt in range(3):
            # Output goes to files, not pipes: a Wine background process started by this run
            # could inherit a pipe and keep it open long after koru.exe has ended.
            with open(os.path.join(folder, "stdout.bin"), "w+b") as out, \
                    open(os.path.join(folder, "stderr.bin"), "w+b") as err:
                result = self.wine.run("wine", self.tool("runner.exe"), win_path(request_path),
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       timeout=case.timeout_ms / 1000 + 60)
                out.seek(0)
                err.seek(0)
                run.stdout, run.stderr = out.read(), err.read()
            if result.returncode != 1 or run.stdout or run.stderr or os.path.exists(status_path):
                break
            time.sleep(0.2 * (attempt + 1))
        if result.returncode != 0 or not os.path.exists(status_path):
            raise RuntimeError("runner.exe failed (%d): %s" % (result.returncode, run.stderr.decode(errors="replace")))
        with open(status_path) as f:
            status_text = f.read().strip()
        run.status = None if status_text == "timeout" else int(status_text, 16)
        self.read_log(run, files)
        return run

    # --- Single instance ---------------------------------------------------------------------

    def start_runner(self, run, arguments, tag, exe=None):
        """Starts koru.exe (or the copy at exe) through runner.exe without waiting; output goes to
        stdout<tag>.bin."""
        exe_win = run.fill("{exe}") if exe is None else win_path(os.path.join(run.folder, exe))
        command_line = '"%s"%s' % (exe_win, (" " + run.fill(arguments)) if arguments else "")
        request_path = self.write_request(run, command_line, tag, exe_win)
        out = open(os.path.join(run.folder, "stdout%s.bin" % tag), "w+b")
        err = open(os.path.join(run.folder, "stderr%s.bin" % tag), "w+b")
        process = subprocess.Popen(["wine", self.tool("runner.exe"), win_path(request_path)],
                                   env=self.wine.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        return process, out, err

    def finish_runner(self, run, started, tag):
        """Waits for a runner started by start_runner; answers (status or None, stdout bytes)."""
        process, out, err = started
        try:
            process.wait(timeout=run.case.timeout_ms / 1000 + 60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            out.seek(0)
            stdout = out.read()
            out.close()
            err.close()
        status_path = os.path.join(run.folder, "status%s.txt" % tag)
        if process.returncode != 0 or not os.path.exists(status_path):
            raise RuntimeError("runner.exe failed (%d) for %s" % (process.returncode, tag or "the first instance"))
        with open(status_path) as f:
            status_text = f.read().strip()
        return (None if status_text == "timeout" else int(status_text, 16)), stdout

    def run_together(self, run, arguments_list, tag, exe=None):
        """Starts one instance per arguments text at once through one runner.exe and waits for
        all; answers ([status or None of each], their shared stdout bytes)."""
        exe_win = run.fill("{exe}") if exe is None else win_path(os.path.join(run.folder, exe))
        lines = ['"%s"%s' % (exe_win, (" " + run.fill(a)) if a else "") for a in arguments_list]
        request_path = self.write_request(run, lines, tag, exe_win)
        with open(os.path.join(run.folder, "stdout%s.bin" % tag), "w+b") as out, \
                open(os.path.join(run.folder, "stderr%s.bin" % tag), "wb") as err:
            result = self.wine.run("wine", self.tool("runner.exe"), win_path(request_path), stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err, timeout=run.case.timeout_ms / 1000 + 60)
            out.seek(0)
            stdout = out.read()
        status_path = os.path.join(run.folder, "status%s.txt" % tag)
        if result.returncode != 0 or not os.path.exists(status_path):
            raise RuntimeError("runner.exe failed (%d) for %s" % (result.returncode, tag))
        with open(status_path) as f:
            statuses = [None if line.strip() == "timeout" else int(line, 16) for line in f.read().split()]
        return statuses, stdout

    def run_single_instance(self, case):
        run, files = self.prepare(case)
        log_folder = self.read_log(run, files)
        log_dir = os.path.join(run.folder, log_folder)

        def events():
            self.read_log(run, files)
            return run.log.events if run.log is not None else []

        def release():
            with open(os.path.join(log_dir, "release"), "w"):
                pass

        problems = []
        first = self.start_runner(run, case.args, "")
        try:
            if not self.wait_for(lambda: case.seconds_at in events() or "unloaded" in events(), 60):
                problems.append("the first instance's stand-in did not log %r within a minute" % case.seconds_at)
            run.seconds = []
            for index, (arguments, _) in enumerate(case.seconds):
                tag = "-second%d" % (index + 1)
                shown_before = events().count(case.waiting_shown_by)
                second = self.start_runner(run, arguments, tag, case.second_exe)
                if case.release_while_waiting:
                    if not self.wait_for(lambda: events().count(case.waiting_shown_by) > shown_before
                                         or second[0].poll() is not None, 60):
                        problems.append("no %r for second instance %d within a minute"
                                        % (case.waiting_shown_by, index + 1))
                    if second[0].poll() is not None:
                        problems.append("second instance %d did not wait for the first one" % (index + 1))
                    release()
                run.seconds.append(self.finish_runner(run, second, tag))
            for index, burst in enumerate(case.bursts):
                run.bursts.append(self.run_together(run, [arguments for arguments, _, _ in burst],
                                                    "-burst%d" % (index + 1), case.second_exe))
        finally:
            release()
            run.status, run.stdout = self.finish_runner(run, first, "")
        self.read_log(run, files)
        run.problems = problems
        return run

    # --- Services -----------------------------------------------------------------------------

    def sc(self, *arguments):
        result = self.wine.run("wine", "sc", *arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
        return result.returncode, (result.stdout + result.stderr).decode(errors="replace")

    def service_state(self, run, name, output=None):
        """The state "sc query" (or the given sc output) shows, noted in run.states."""
        if output is None:
            output = self.sc("query", name)[1]
        match = re.search(r"STATE\s*:\s*(\d+)", output)
        state = SERVICE_STATES.get(match.group(1), match.group(1)) if match else None
        exit_code = re.search(r"WIN32_EXIT_CODE\s*:\s*(\d+)", output)
        if exit_code:
            run.exit_code = int(exit_code.group(1))
        if state is not None and (not run.states or run.states[-1] != state):
            run.states.append(state)
        return state

    def send_stop(self, run, name):
        """"sc stop", noting the state it shows. Wine's sc ends with status 1 and says nothing
        when the request did not go through, as happens now and then on a loaded machine; the
        launcher reports STOP_PENDING as soon as a stop reaches it, so while the service still
        shows RUNNING nothing has reached it, and the request is sent again."""
        for attempt in range(3):
            code, output = self.sc("stop", name)
            self.service_state(run, name, output)
            if code == 0 or self.service_state(run, name) != "RUNNING":
                return
            time.sleep(0.2 * (attempt + 1))

    @staticmethod
    def wait_for(condition, seconds):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    def run_service(self, case):
        """Runs the case's rounds until one fails; answers the run of the last round."""
        for round_number in range(1, case.rounds + 1):
            run = self.run_service_round(case, round_number)
            if case.rounds > 1 and check_service_run(run):
                run.problems.append("in round %d of %d" % (round_number, case.rounds))
                break
        return run

    def run_service_round(self, case, round_number):
        name = "koru_e2e_%s_%d_%d" % (case.name, os.getpid(), round_number)
        run, files = self.prepare(case, **{"{service}": name})
        log_folder = self.read_log(run, files)
        if log_folder is None and case.expect_log:
            raise RuntimeError("a service case needs the stand-in JVM")
        log_dir = os.path.join(run.folder, log_folder) if log_folder is not None else None
        if log_dir is not None:
            with open(os.path.join(log_dir, "jvm.script"), "a") as f:
                f.write("service %s\n" % name)

        def events():
            self.read_log(run, files)
            return run.log.events if run.log is not None else []

        def release():
            if log_dir is not None:
                with open(os.path.join(log_dir, "release"), "w"):
                    pass

        bin_path = '"%s"%s' % (run.fill("{exe}"), (" " + run.fill(case.args)) if case.args else "")
        code, output = self.sc("create", name, "binPath=", bin_path)
        if code != 0:
            raise RuntimeError("sc create failed (%d): %s" % (code, output))
        problems = []
        try:
            code, output = self.sc("start", name, *[run.fill(a) for a in case.start_args])
            if code != 0:
                raise RuntimeError("sc start failed (%d): %s" % (code, output))
            self.service_state(run, name, output)
            stop_at = "create" if case.stop_at_create else case.stop_at
            if stop_at is not None:
                if not self.wait_for(lambda: stop_at in events() or "unloaded" in events(), 60):
                    problems.append("the stand-in did not log %r within a minute" % stop_at)
                self.send_stop(run, name)
            if not case.expect_log:
                pass  # no JVM: nothing to wait for but the stop
            elif not self.wait_for(lambda: "main-begin" in events() or "unloaded" in events(), 60):
                problems.append("main did not begin within a minute")
            elif "unloaded" not in events():
                self.service_state(run, name)  # while main runs
            if case.stop:
                self.send_stop(run, name)
                if case.release:
                    # The stop thread has detached once a second thread has attached and detached.
                    stop_done = lambda: sum(1 for e in events() if e == "detach") >= 1 and "attach" in events()
                    if not self.wait_for(stop_done, 30):
                        problems.append("the stop thread did not attach and detach within 30 s")
                    for _ in range(5):  # the service stays stopping meanwhile
                        self.service_state(run, name)
                        time.sleep(0.1)
            if case.release:
                release()
            if not self.wait_for(lambda: self.service_state(run, name) == "STOPPED", 60):
                problems.append("the service did not stop within a minute")
            if case.expect_log and not self.wait_for(lambda: "unloaded" in events(), 60):
                problems.append("the service process did not end within a minute")
            self.service_state(run, name)  # nothing may follow the stop
        finally:
            if case.expect_log and "unloaded" not in events():
                # End the service whatever happened: ask it to stop, let main go, then end it.
                self.sc("stop", name)
                release()
                if not self.wait_for(lambda: "unloaded" in events(), 15) and run.log is not None:
                    pid = run.log.value("loaded")
                    if pid:
                        self.wine.run("wine", "taskkill", "/f", "/pid", pid, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            elif not case.expect_log and run.states[-1:] != ["STOPPED"]:
                self.sc("stop", name)
            self.sc("delete", name)
        run.problems = problems
        return run


# ------------------------------------------------------------------------------------------------
# Checking a run

def crlf(text, encoding="utf-8"):
    return text.replace("\n", "\r\n").encode(encoding)


def name_jni_slot(violation, names=[]):
    """Names the JNI function of an "unexpected call of JNI function slot N" violation."""
    match = re.search(r"slot (\d+)$", violation)
    if not match:
        return violation
    if not names:
        with open(os.path.join(JAVA_HOME, "include", "jni.h")) as f:
            header = f.read()
        body = header[header.index("struct JNINativeInterface_ {"):]
        body = body[:body.index("};")]
        names.extend(re.findall(r"\(JNICALL \*(\w+)\)|void \*(reserved\d)", body))
    slot = int(match.group(1))
    return violation + " (%s)" % "".join(names[slot]) if slot < len(names) else violation


def expect(problems, what, expected, actual):
    if expected != actual:
        problems.append("%s:\n    expected %r\n    actual   %r" % (what, expected, actual))


def check_log(case, fill, log):
    """What the stand-in recorded, against the case's expectations."""
    problems = []

    problems.extend("stand-in: " + name_jni_slot(v) for v in log.violations)
    if "create" in log.events:
        expect(problems, "JavaVMInitArgs.version", str(0x10002), log.value("version"))
        expect(problems, "JavaVMInitArgs.ignoreUnrecognized", "0", log.value("ignore"))
        hooks = [option for option in log.options if option[1]]
        # Each process that created a JVM gave its own two hooks.
        expect(problems, "hook options", HOOKS * max(1, log.events.count("create")), hooks)
        expect(problems, "the last two options", HOOKS, log.options[-2:])
    if case.options is not None:
        expect(problems, "JVM options", [fill(o) for o in case.options], [text for text, hook in log.options[:-2]])
    if case.args_seen is not None:
        expect(problems, "String[] handed to main", [fill(a) for a in case.args_seen], log.args)
    if case.main_called is not None:
        expect(problems, "main called", case.main_called, "main-begin" in log.events)
    for name, value in case.env_seen.items():
        expect(problems, "environment variable " + name, fill(value) if value is not None else None, log.env.get(name, "<not recorded>"))
    if case.cwd_seen is not None:
        expect(problems, "current folder at JNI_CreateJavaVM", fill(case.cwd_seen), log.value("cwd"))
    if case.stack is not None:
        expect(problems, "stack reserved for the thread creating the JVM", case.stack, int(log.value("stack") or 0))
    if case.classes is not None:
        expect(problems, "application classes looked up", [(fill(n), found) for n, found in case.classes], log.classes)
    positions = []
    for event in case.order:
        if event not in log.events:
            problems.append("stand-in event %r missing; events: %r" % (event, log.events))
            break
        positions.append(log.events.index(event))
    if positions and positions != sorted(positions):
        problems.append("stand-in events out of order: expected %r, got %r" % (list(case.order), log.events))
    for event in case.absent:
        if event in log.events:
            problems.append("stand-in event %r should not occur; events: %r" % (event, log.events))
    return problems


def check_service_run(run):
    case, fill, problems = run.case, run.fill, list(run.problems)
    pattern = "".join("(%s,)?" % s[:-1] if s.endswith("?") else "%s," % s for s in case.states)
    if not re.fullmatch(pattern, "".join(s + "," for s in run.states)):
        problems.append("service states shown by sc query: expected %r, seen %r" % (list(case.states), run.states))
    if case.exit_code is not None:
        expect(problems, "WIN32_EXIT_CODE of the stopped service", case.exit_code, run.exit_code)
    log = run.log
    if not case.expect_log:
        if log is not None:
            problems.append("the stand-in JVM was loaded, but should not have been: %r" % log.events)
        return problems + (case.check(run) if case.check is not None else [])
    if log is None:
        return problems + ["the stand-in JVM recorded nothing (not loaded?)"]
    problems.extend(check_log(case, fill, log))
    seen = {f[0]: SERVICE_STATES.get(f[1], f[1]) for tag, f in log.records if tag == "service-state"}
    if case.service_states is not None:
        expect(problems, "service states the program saw", case.service_states, seen)
    if case.check is not None:
        problems.extend(case.check(run))
    return problems


def check_single_instance_run(run):
    case, log = run.case, run.log
    problems = list(run.problems)
    for index, ((arguments, status), (seen_status, stdout)) in enumerate(zip(case.seconds, run.seconds)):
        what = "second instance %d (%s)" % (index + 1, arguments)
        if seen_status is None:
            problems.append(what + " did not end in time")
        else:
            expect(problems, what + ": exit status", "0x%08X" % (status & 0xFFFFFFFF), "0x%08X" % seen_status)
        expect(problems, what + ": standard output", b"", stdout)
    for index, (burst, (statuses, stdout)) in enumerate(zip(case.bursts, run.bursts)):
        what = "round %d of second instances started at once" % (index + 1)
        expect(problems, what + ": exit statuses", ["0x%08X" % (s & 0xFFFFFFFF) for _, s, _ in burst],
               ["0x%08X" % s if s is not None else "did not end" for s in statuses])
        expect(problems, what + ": standard output", b"", stdout)
    if log is not None:
        # Only the first instance loads the runtime.
        expect(problems, "processes that loaded the stand-in", case.loaded, log.events.count("loaded"))
        handed = []
        for tag, f in log.records:
            if tag == "secondary-begin":
                handed.append([])
            elif tag == "secondary-arg":
                handed[-1].append(f[0])
        expect(problems, "String[] of each secondaryMain call", [[run.fill(a) for a in h] for h in case.handed],
               handed[:len(case.handed)])
        # Second instances started at once are served one after the other, each exactly once.
        at_once = sorted([run.fill(a) for a in h] for burst in case.bursts for _, _, h in burst)
        expect(problems, "String[] of the secondaryMain calls for second instances started at once", at_once,
               sorted(handed[len(case.handed):]))
    return problems


def check_run(run):
    problems = check_outcome(run)
    # Dialog and packing cases gather problems of their own while they run.
    if isinstance(run.case, (DialogCase, PackCase, SplashCase)):
        problems = list(run.problems) + problems
    return problems


def check_outcome(run):
    if isinstance(run.case, ServiceCase):
        return check_service_run(run)
    case, fill, problems = run.case, run.fill, []
    if isinstance(case, SingleInstanceCase):
        problems.extend(check_single_instance_run(run))

    if run.status is None:
        problems.append("koru.exe did not end within %d ms (ended by the runner)" % case.timeout_ms)
    else:
        expect(problems, "exit status", "0x%08X" % (case.status & 0xFFFFFFFF), "0x%08X" % run.status)
    expect(problems, "standard output", crlf(fill(case.stdout), case.stdout_encoding), run.stdout)
    stderr = run.stderr.decode("utf-8", errors="replace")
    for text in case.stderr_has:
        if fill(text) not in stderr:
            problems.append("standard error lacks %r; it holds %r" % (fill(text), stderr))
    for relative, content in case.files_after.items():
        path = os.path.join(run.folder, relative)
        actual = open(path, "rb").read() if os.path.exists(path) else None
        expect(problems, "content of " + relative, crlf(fill(content)) if content is not None else None, actual)

    log = run.log
    if not case.expect_log:
        if log is not None:
            problems.append("the stand-in JVM was loaded, but should not have been: %r" % log.events)
    elif log is None:
        problems.append("the stand-in JVM recorded nothing (not loaded?)")
    else:
        problems.extend(check_log(case, fill, log))
    if case.check is not None and (log is not None or not case.expect_log):
        problems.extend(case.check(run))
    return problems


# ------------------------------------------------------------------------------------------------
# The cases

def error_line(text):
    """The console error line: "Error: ", the message, a blank and a line feed."""
    return "Error: " + text + " \n"


JRE_NOT_FOUND = "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE "
DOWNLOAD_PAGE = "https://www.java.com/download/"


def not_found_line(requirement="(latest version)", address=DOWNLOAD_PAGE):
    """What a launcher that finds no runtime and can show no dialog says: the dialog's message
    with the versions it needs, then the address of the dialog's link."""
    return error_line(JRE_NOT_FOUND + requirement + " from: " + address)


def uses_registry(case):
    """Whether the case must not run beside another one that has registry keys: it adds keys
    itself, or it expects the launcher to find no runtime at all, so that its search reaches
    the registry (all cases share one Wine prefix); every dialog case searches the registry
    before the dialog appears. ctest gives these cases one resource lock."""
    if isinstance(case, (DialogCase, SplashCase)) or case.registry or case.searches_registry:
        return True
    found_nothing = case.stdout == "" or (isinstance(case.stdout, str) and case.stdout.startswith(error_line(JRE_NOT_FOUND)[:-2]))
    return (not isinstance(case, ServiceCase) and case.status == FAILURE and found_nothing
            and not case.expect_log)


def cases():
    # cases.py imports this module as "harness": let it find this very module, so that its
    # cases are instances of these classes.
    sys.modules.setdefault("harness", sys.modules[__name__])
    from cases import CASES
    return CASES


def main():
    global JAVA_HOME, PACK
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--list-registry", action="store_true")
    parser.add_argument("--win64-dir")
    parser.add_argument("--work-dir")
    parser.add_argument("--java-home", default=JAVA_HOME)
    parser.add_argument("--pack", help="the native koru-pack, for the cases of executables it makes")
    parser.add_argument("action", nargs="?", choices=["setup", "run", "cleanup"])
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    JAVA_HOME = options.java_home
    PACK = os.path.abspath(options.pack) if options.pack else None
    sys.path.insert(0, HERE)
    all_cases = cases()
    if options.list_registry:
        print("\n".join(case.name for case in all_cases if uses_registry(case)))
        return 0
    if options.list:
        print("\n".join(case.name for case in all_cases))
        return 0
    if not options.work_dir or not options.action:
        parser.error("--work-dir and an action are needed")
    harness = Harness(options.win64_dir, options.work_dir, options.java_home)
    if options.action == "setup":
        harness.wine.start_server()
        build_jar(harness.work_dir, options.java_home)
        return 0
    if options.action == "cleanup":
        # The folders of failed cases stay for inspection; the next run replaces them.
        harness.wine.stop_server()
        shutil.rmtree(harness.wine.prefix, ignore_errors=True)
        if os.path.exists(os.path.join(harness.work_dir, "app.jar")):
            os.remove(os.path.join(harness.work_dir, "app.jar"))
        return 0
    by_name = {case.name: case for case in all_cases}
    unknown = [name for name in options.names if name not in by_name]
    if unknown:
        parser.error("unknown cases: " + ", ".join(unknown))
    selected = [by_name[name] for name in options.names] if options.names else all_cases
    failed = 0
    for case in selected:
        started = time.monotonic()
        try:
            run = harness.run_case(case)
            problems = check_run(run)
        except (RuntimeError, subprocess.SubprocessError, OSError) as error:
            run, problems = None, ["could not run: %s" % error]
        seconds = time.monotonic() - started
        if problems:
            failed += 1
            print("FAIL %s (%.1f s)" % (case.name, seconds))
            for problem in problems:
                print("  " + problem.replace("\n", "\n  "))
            if run is not None:
                print("  case folder kept: %s" % run.folder)
                if run.log is not None:
                    print("  stand-in events: %s" % " ".join(run.log.events))
        else:
            print("ok   %s (%.1f s)" % (case.name, seconds))
            shutil.rmtree(os.path.join(harness.work_dir, "cases", case.name), ignore_errors=True)
    if len(selected) > 1:
        print("%d of %d cases failed" % (failed, len(selected)))
    return 1 if failed else 0


# ------------------------------------------------------------------------------------------------
# The runtime-not-found dialog

DIALOG_PROBE = "dialog_probe.exe"   # finds, reads and answers the dialog (tests/e2e/win)
DIALOG_DESKTOP = "koru-dialog"      # the Wine desktop of the dialog cases


@dataclass
class DialogCase(Case):
    """One run of koru.exe that finds no runtime and shows the runtime-not-found dialog on a
    virtual display of its own (Xvfb), while dialog_probe.exe reads the dialog and answers it
    with dialog_action ("cancel", "escape", "close", "browse" of browse_folder, or another action
    of dialog_probe.exe). With
    dialog_action "message" the probe instead reads the GUI launcher's error box captioned
    box_caption and clicks its OK. Other cases keep running without a display. dialog_shows: the lines the probe must write, in order.
    The folder browser does not walk into Wine's Z: drive, so the case folder is also reached
    as {pick} on C: for the run; browse_folder is relative to it ("a|b": a, then b)."""
    exe: str = "JreDialog.exe"          # the only executable that runs on the dialog's desktop
    dialog_action: str = "cancel"
    browse_folder: str = ""
    box_caption: str = ""               # with dialog_action "message": the caption of the box read
    boxes: int = 1                       # with dialog_action "message": how many boxes, in turn
    dialog_shows: list = field(default_factory=list)
    # Values set under HKEY_CURRENT_USER for the run: (key, value name, text).
    user_registry: list = field(default_factory=list)


def dialog_display_number():
    # Apart from the display that KORU_E2E_XVFB=1 gives every case.
    return xvfb_display_number() + 50


def run_dialog_case(harness, case):
    pick_link = os.path.join(harness.wine.prefix, "drive_c", "koru-dialog")
    run, files = harness.prepare(case, **{"{pick}": r"C:\koru-dialog"})
    if os.path.lexists(pick_link):
        os.remove(pick_link)
    os.symlink(run.folder, pick_link)
    try:
        return run_dialog_program(harness, case, run, files)
    finally:
        os.remove(pick_link)


def dialog_desktop(harness, programs):
    """Starts the display of the dialog cases and puts the programs on its Wine desktop;
    answers the environment to run them with."""
    start_xvfb(harness.work_dir, dialog_display_number())
    # The prefix's own desktop came up without a display; the case's executable and the probe
    # share a desktop of their own, whose explorer starts with the display given here.
    for program in programs:
        harness.reg("add", r"HKCU\Software\Wine\AppDefaults\%s\Explorer" % program, "/v", "Desktop",
                    "/d", DIALOG_DESKTOP, "/f")
    harness.reg("add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", DIALOG_DESKTOP, "/d", "1024x768", "/f")
    return dict(harness.wine.env, DISPLAY=":%d" % dialog_display_number())


def run_dialog_program(harness, case, run, files):
    env = dialog_desktop(harness, (os.path.basename(case.exe), DIALOG_PROBE))
    for key, name, text in case.user_registry:
        result = harness.reg("add", "HKCU\\" + key, "/v", name, "/d", text, "/f")
        if result.returncode != 0:
            raise RuntimeError("reg add %s failed: %s" % (key, result.stdout.decode(errors="replace")))
    try:
        return run_dialog_probe(harness, case, run, files, env)
    finally:
        for key, name, _ in case.user_registry:
            harness.reg("delete", "HKCU\\" + key, "/v", name, "/f")


def run_dialog_probe(harness, case, run, files, env):
    probe_output = os.path.join(run.folder, "dialog.txt")
    # Several folders to browse in turn are separated by "|".
    target = case.box_caption if case.dialog_action == "message" else "|".join(
        run.fill("{pick}\\" + folder) for folder in case.browse_folder.split("|"))
    count = [str(case.boxes)] if case.dialog_action == "message" else []
    probe = subprocess.Popen(["wine", harness.tool(DIALOG_PROBE), win_path(probe_output), case.dialog_action,
                              target] + count, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    without_display = harness.wine.env
    harness.wine.env = env
    try:
        harness.run_program(run, files)
    finally:
        harness.wine.env = without_display
        try:
            probe.wait(timeout=60)
        except subprocess.TimeoutExpired:
            probe.kill()
            probe.wait()
    shown = open(probe_output, encoding="utf-8").read().splitlines() if os.path.exists(probe_output) else []
    expect(run.problems, "what the dialog showed (dialog.txt)", [run.fill(text) for text in case.dialog_shows], shown)
    return run


# ------------------------------------------------------------------------------------------------
# The splash screen

SPLASH_EMBED = "splash_embed.exe"   # puts an image into an executable as its splash (tests/e2e/win)
SPLASH_PROBE = "splash_probe.exe"   # watches the splash screen on the display (tests/e2e/win)
# What the splash is measured against: gone within 200 ms of what takes it down, plus what the
# probe's and Wine's own polling and drawing add.
SPLASH_GONE_WITHIN_MS = 300


def png_image(width, height, pixel):
    """A PNG file (8-bit RGBA) whose pixel(x, y) answers (r, g, b, a)."""
    rows = b"".join(b"\0" + bytes(value for x in range(width) for value in pixel(x, y)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# The splash image of the splash cases: 160 x 100 pixels, transparent (with a blue that must not
# show) but for an opaque red block in its middle.
SPLASH_RED = (220, 30, 30)
SPLASH_IMAGE = png_image(160, 100, lambda x, y: SPLASH_RED + (255,) if 40 <= x < 120 and 25 <= y < 75
                         else (0, 0, 255, 0))
SPLASH_BACKDROP = (0, 160, 0)       # the probe's backdrop, which transparent pixels show


def embed_splash(harness, exe_path, image):
    image_path = exe_path + ".splash"
    with open(image_path, "wb") as f:
        f.write(image)
    result = harness.wine.run("wine", harness.tool(SPLASH_EMBED), win_path(exe_path), win_path(image_path),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    os.remove(image_path)
    if result.returncode != 0:
        raise RuntimeError("splash_embed.exe failed (%d): %s" % (result.returncode,
                                                                 result.stdout.decode(errors="replace")))


@dataclass
class SplashCase(Case):
    """A run of an executable that carries SPLASH_IMAGE, on the display of the dialog cases, with
    splash_probe.exe watching: the probe shows a green backdrop, notes when windows of the
    executable come and go (splash.txt), saves the screen as splash.bmp once the splash shows,
    and then creates the file "go" beside the stand-in (see its "create_wait file go"); it
    answers an error box with OK and the runtime-not-found dialog with Cancel. splash_gone
    says what must take the splash down: "window" (within SPLASH_GONE_WITHIN_MS of the probe
    seeing the program's window), "mark NAME" (as long after the stand-in's mark NAME), "box" or
    "dialog" (gone before it shows), "limit SECONDS" (that long
    after it showed). screen: the probe's look at the splash is checked too (style, centring,
    pixels). dpi: the display's DPI for the run (LogPixels), which the splash is scaled for."""
    exe: str = "SplashApp.exe"
    splash: Optional[bytes] = SPLASH_IMAGE
    splash_gone: str = ""
    screen: bool = False
    dpi: int = 96


def run_splash_case(harness, case):
    env = dialog_desktop(harness, (os.path.basename(case.exe), SPLASH_PROBE))
    if case.dpi != 96:
        harness.reg("add", DPI_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(case.dpi), "/f")
    try:
        return run_splash_program(harness, case, env)
    finally:
        if case.dpi != 96:
            harness.reg("delete", DPI_KEY, "/v", "LogPixels", "/f")


DPI_KEY = r"HKCU\Control Panel\Desktop"


def run_splash_program(harness, case, env):
    run, files = harness.prepare(case)
    stand_in_folder = os.path.join(run.folder, next(os.path.dirname(p) for p, c in files.items() if c in STAND_INS))
    probe_output = os.path.join(run.folder, "splash.txt")
    stop = os.path.join(stand_in_folder, "probe-stop")
    probe = subprocess.Popen(["wine", harness.tool(SPLASH_PROBE), win_path(probe_output), os.path.basename(case.exe),
                              win_path(stand_in_folder)], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    without_display = harness.wine.env
    try:
        if not harness.wait_for(lambda: "ready" in read_lines(probe_output), 60):
            raise RuntimeError("splash_probe.exe did not get ready")
        harness.wine.env = env
        harness.run_program(run, files)
    finally:
        harness.wine.env = without_display
        open(stop, "w").close()
        try:
            probe.wait(timeout=60)
        except subprocess.TimeoutExpired:
            probe.kill()
            probe.wait()
    run.problems.extend(check_splash(run, read_lines(probe_output)))
    return run


def read_lines(path):
    return open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []


def check_splash(run, lines):
    """The probe's record (splash.txt) against what the case expects."""
    case, problems = run.case, []
    events = [line.split() for line in lines]
    times = {}
    for event in events:
        if len(event) >= 3 and event[0] in ("splash-shown", "splash-gone", "window-shown", "box-shown", "dialog-shown"):
            times.setdefault(event[0], int(event[2]))
    marks = {f[0]: int(f[1]) for tag, f in (run.log.records if run.log else []) if tag == "mark"}
    how = case.splash_gone.split()
    # A search that finds nothing is quick: the launcher may take the splash down for the
    # dialog before it has come up at all.
    if "splash-shown" not in times and how != ["dialog"]:
        return ["the splash never showed; the probe saw: %r" % lines]
    if "splash-shown" in times and "splash-gone" not in times:
        problems.append("the splash did not go; the probe saw: %r" % lines)
    gone = times.get("splash-gone")
    if how and how[0] in ("mark", "window"):
        # The program's window as the probe saw it appear, or the time the stand-in noted.
        since = times.get("window-shown") if how[0] == "window" else marks.get(how[1])
        if since is None:
            problems.append("no %s to measure from" % case.splash_gone)
        elif gone is not None and not 0 <= gone - since <= SPLASH_GONE_WITHIN_MS:
            problems.append("the splash went %d ms after %s (0 to %d expected)"
                            % (gone - since, case.splash_gone, SPLASH_GONE_WITHIN_MS))
    elif how and how[0] in ("box", "dialog"):
        shown = [event for event in events if event[0] == how[0] + "-shown"]
        if not shown:
            problems.append("no %s showed; the probe saw: %r" % (how[0], lines))
        elif shown[0][3] != "splash=none":
            problems.append("the %s showed while the splash was still there" % how[0])
    elif how and how[0] == "limit":
        stayed = gone - times["splash-shown"] if gone is not None else None
        limit = int(how[1]) * 1000
        if stayed is not None and not limit - 100 <= stayed <= limit + SPLASH_GONE_WITHIN_MS:
            problems.append("the splash stayed %d ms (a limit of %d ms)" % (stayed, limit))
    if case.screen:
        problems.extend(check_splash_screen(lines, case.dpi))
    return problems


def check_splash_screen(lines, dpi):
    """Style, place and pixels of the splash as the probe saw it on a display of `dpi`."""
    problems = []
    found = {line.split()[0]: line.split()[1:] for line in lines if not line.startswith("pixel")}
    expect(problems, "the splash's extended style", ["toolwindow=yes", "appwindow=no", "layered=yes", "topmost=no"],
           found.get("splash-style"))
    rect = [int(v) for v in found.get("splash-rect", ["0"] * 4)]
    area = [int(v) for v in found.get("work-area", ["0"] * 4)]
    width, height = 160 * dpi // 96, 100 * dpi // 96
    expect(problems, "the splash's size", [width, height], rect[2:])
    centre = [2 * rect[0] + rect[2] - (2 * area[0] + area[2]), 2 * rect[1] + rect[3] - (2 * area[1] + area[3])]
    if max(abs(centre[0]), abs(centre[1])) > 2:
        problems.append("the splash %r is not centred on the work area %r" % (rect, area))
    pixels = {(int(x), int(y)): tuple(int(v) for v in rgb) for _, x, y, *rgb in
              (line.split() for line in lines if line.startswith("pixel"))}
    expect(problems, "the screen at the splash's centre", SPLASH_RED, pixels.get((width // 2, height // 2)))
    corners = [(3, 3), (width - 4, 3), (3, height - 4), (width - 4, height - 4)]
    expect(problems, "the screen at the splash's transparent corners", [SPLASH_BACKDROP] * 4,
           [pixels.get(corner) for corner in corners])
    return problems


# ------------------------------------------------------------------------------------------------
# Executables made by koru-pack

PACK = None                         # the native koru-pack (--pack)
VERSION_PROBE = "version_probe.exe"  # reads version strings and icons as Windows does (tests/e2e/win)


@dataclass
class PackCase(Case):
    """A case whose executable koru-pack makes: after the layout (files, INI), the native
    koru-pack runs in the case folder as "koru-pack app.jar -o <exe> <pack_args>", with the test
    jar as app.jar beside it. sign: the result is then signed with osslsigncode and a self-signed
    certificate made by openssl. probe: the lines version_probe.exe must write for the exe."""
    base_files: bool = False
    pack_args: Optional[list] = None    # None: koru-pack does not run (the exe is case.launcher)
    sign: bool = False
    probe: Optional[list] = None
    manifest_main: Optional[str] = None  # Main-Class written into app.jar's manifest before packing


def pack_tool():
    if not PACK or not os.path.exists(PACK):
        raise RuntimeError("koru-pack is missing (%s): build the native build" % PACK)
    return PACK


def run_native(command, folder):
    result = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                   result.stdout.decode(errors="replace")))


def set_main_class(jar, main_class):
    """Rewrites the jar with Main-Class in its manifest, which becomes its last entry."""
    manifest = "META-INF/MANIFEST.MF"
    with zipfile.ZipFile(jar) as source:
        entries = [(info, source.read(info)) for info in source.infolist() if info.filename != manifest]
    with zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            target.writestr(info, data)
        target.writestr(manifest, "Manifest-Version: 1.0\r\nMain-Class: %s\r\n\r\n" % main_class)


def lay_out_pack(harness, case, folder):
    """The pack case's own layout step: the test jar as app.jar, then koru-pack and signing."""
    shutil.copyfile(build_jar(harness.work_dir, harness.java_home), os.path.join(folder, "app.jar"))
    if case.manifest_main:
        set_main_class(os.path.join(folder, "app.jar"), case.manifest_main)
    if case.pack_args is not None:
        run_native([pack_tool(), "app.jar", "-o", case.exe] + case.pack_args, folder)
    if case.sign:
        run_native(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                    "-out", "cert.pem", "-days", "2", "-subj", "/CN=Koru E2E"], folder)
        run_native(["osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-in", case.exe,
                    "-out", "signed.tmp"], folder)
        os.replace(os.path.join(folder, "signed.tmp"), os.path.join(folder, case.exe))


def probe_version(harness, case, run):
    """Has version_probe.exe read the made executable as Windows does; records any difference."""
    output = os.path.join(run.folder, "probe.txt")
    harness.wine.run("wine", harness.tool(VERSION_PROBE), run.fill("{exe}"), win_path(output),
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    seen = open(output, encoding="utf-8").read().splitlines() if os.path.exists(output) else ["<no probe.txt>"]
    expect(run.problems, "what Windows reads of the version resource and icons (probe.txt)",
           [run.fill(line) for line in case.probe], seen)


if __name__ == "__main__":
    sys.exit(main())

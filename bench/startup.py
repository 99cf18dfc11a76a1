#!/usr/bin/env python3
"""Start-up benchmark of koru.exe under Wine, next to a minimal JNI host and a program that does
nothing.

Measures, inside Wine, the wall time from CreateProcessW to the end of the process for
  trivial.exe   a program of koru.exe's toolchain and flags that does nothing;
  jni_host.exe  the minimal JNI host of bench/jni_host.c: loads the same stand-in jvm.dll by its
                path, creates the JVM with the options koru.exe passes (read from the stand-in's
                log of one koru.exe run) and the "exit" and "abort" hooks, calls the empty main,
                destroys the JVM;
  jni_host_thread.exe  the same host doing what koru.exe must do beyond it: the JVM created and
                main called on a thread of their own (with the stand-in's default Java stack
                size, as koru.exe starts it), and koru.exe's process manifest (common controls 6);
  koru.exe      copied as App.exe beside App.ini, which names the stand-in runtime through
                "JRE Path": reads its settings, finds the runtime, loads it, assembles the
                options, creates the JVM on the Java main thread, runs the empty main, detaches
                and destroys the JVM.
The stand-in returns at once from every call and logs nothing while measured. The programs run in
interleaved rounds (each round runs each program --per-round times, in an order that rotates
from round to round), everything pinned to one core (taskset), the wineserver on the same core.
It prints each median, the ratios koru/host, host/trivial and koru/host-thread, and koru.exe's
size. It prints
figures only and asserts no timing; it fails only when a run does not end with status 0.

  bench/startup.py [--win64-dir build/win64] [--rounds 50] [--per-round 2] [--core 1]
                   [--work-dir DIR] [--keep]

Needs the win64 build (koru.exe, runner.exe, trivial.exe, jni_host.exe,
jni_host_thread.exe, jvm.dll) and taskset.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import StandInLog, Wine, escape_value, win_path  # noqa: E402

APP_INI = ("[Java Runtime Environment]\r\nJRE Path={dir}\\rt\r\nMain Class=Main\r\n"
           "[Class Path]\r\nClass Path=\\classes\r\n")
TOOLS = ("koru.exe", "runner.exe", "trivial.exe", "jni_host.exe", "jni_host_thread.exe", "jvm.dll")


class Bench:
    def __init__(self, win64_dir, work_dir, core):
        self.win64_dir = win64_dir
        self.wine = Wine(work_dir)
        self.pin = ["taskset", "-c", str(core)]
        self.folder = os.path.join(work_dir, "app")
        self.server = os.path.join(self.folder, "rt", "bin", "server")

    def start(self):
        # The server, and the waiting process that keeps Wine's own background processes for the
        # whole run, start pinned to the same core as the programs.
        self.wine.start_server(pin=self.pin)

    def stop(self):
        self.wine.stop_server()

    def lay_out(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.server)
        os.makedirs(os.path.join(self.folder, "classes"))
        for tool, name in (("koru.exe", "App.exe"), ("trivial.exe", "trivial.exe"),
                           ("jni_host.exe", "jni_host.exe"), ("jni_host_thread.exe", "jni_host_thread.exe")):
            shutil.copyfile(os.path.join(self.win64_dir, tool), os.path.join(self.folder, name))
        shutil.copyfile(os.path.join(self.win64_dir, "jvm.dll"), os.path.join(self.server, "jvm.dll"))
        open(os.path.join(self.folder, "classes", "Main.class"), "wb").close()
        with open(os.path.join(self.folder, "App.ini"), "w", newline="") as f:
            f.write(APP_INI.replace("{dir}", win_path(self.folder)))

    def set_logging(self, on):
        with open(os.path.join(self.server, "jvm.script"), "w") as f:
            f.write("" if on else "log off\n")

    def koru_options(self):
        """The option strings koru.exe hands the JVM, hooks left out, from one logged run."""
        self.set_logging(True)
        log_path = os.path.join(self.server, "jvm.log")
        if os.path.exists(log_path):
            os.remove(log_path)
        self.measure("App.exe", ["App.exe"], 1)
        with open(log_path, encoding="utf-8") as f:
            log = StandInLog(f.read())
        os.remove(log_path)
        self.set_logging(False)
        return [text for text, hook in log.options if not hook]

    def measure(self, tag, arguments, runs):
        """Runs the program `runs` times in one runner.exe; answers [(status, microseconds)]."""
        exe = win_path(os.path.join(self.folder, arguments[0]))
        status_path = os.path.join(self.folder, tag + ".times")
        request_path = os.path.join(self.folder, tag + ".request")
        command_line = subprocess.list2cmdline([exe] + arguments[1:])
        with open(request_path, "w") as f:
            f.write("exe %s\ncmd %s\ncwd %s\nrepeat %d\nstatus %s\n" % (
                escape_value(exe), escape_value(command_line), escape_value(win_path(self.folder)), runs,
                escape_value(win_path(status_path))))
        out_path = os.path.join(self.folder, tag + ".out")
        # Under load, Wine's CreateProcessW now and then fails with an internal error (1359);
        # runner.exe then answers 2 before any run is counted, and the batch is tried again.
        for _ in range(3):
            with open(out_path, "wb") as out:
                ran = self.wine.run(*self.pin, "wine", os.path.join(self.win64_dir, "runner.exe"),
                                    win_path(request_path), stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                    timeout=600)
            if ran.returncode != 2:
                break
        if ran.returncode != 0:
            with open(out_path, errors="replace") as f:
                sys.exit("runner.exe could not run %s (status %d): %s" % (tag, ran.returncode, f.read()[-2000:]))
        # One run alone records its status without a time.
        with open(status_path) as f:
            samples = [(int(fields[0], 16), int(fields[1]) if len(fields) > 1 else 0)
                       for fields in (line.split() for line in f) if fields]
        failed = [status for status, _ in samples if status != 0]
        if failed:
            sys.exit("%s did not run the empty main: exit status 0x%08X (see %s.out)" % (tag, failed[0], tag))
        return samples


def median_ms(samples):
    return statistics.median(micros for _, micros in samples) / 1000.0


def describe(name, samples):
    times = sorted(micros / 1000.0 for _, micros in samples)
    print("%-19s median %7.2f ms   min %7.2f   max %7.2f   (%d runs)" % (
        name, statistics.median(times), times[0], times[-1], len(times)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--win64-dir", default=os.path.join(ROOT, "build", "win64"))
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--per-round", type=int, default=2, help="runs of each program in one round")
    parser.add_argument("--core", type=int, default=1, help="the CPU everything is pinned to")
    parser.add_argument("--work-dir", default="/tmp/koru-bench-%d" % os.getuid())
    parser.add_argument("--keep", action="store_true", help="keep the prefix for the next run")
    options = parser.parse_args()
    win64_dir = os.path.abspath(options.win64_dir)
    for tool in TOOLS:
        if not os.path.exists(os.path.join(win64_dir, tool)):
            sys.exit("%s is missing in %s: build the win64 build first" % (tool, win64_dir))
    if shutil.which("taskset") is None:
        sys.exit("taskset is missing (util-linux)")

    bench = Bench(win64_dir, os.path.abspath(options.work_dir), options.core)
    bench.start()
    try:
        bench.lay_out()
        jvm = win_path(os.path.join(bench.server, "jvm.dll"))
        jvm_options = bench.koru_options()
        programs = [
            ("trivial.exe", ["trivial.exe"]),
            ("jni_host.exe", ["jni_host.exe", jvm, "Main"] + jvm_options),
            ("jni_host_thread.exe", ["jni_host_thread.exe", jvm, "Main"] + jvm_options),
            ("koru.exe", ["App.exe"]),
        ]
        samples = {name: [] for name, _ in programs}
        # Warm the file cache and Wine's own start-up before anything is counted.
        for name, arguments in programs:
            bench.measure(name, arguments, 3)
        for round_number in range(options.rounds):
            shift = round_number % len(programs)
            for name, arguments in programs[shift:] + programs[:shift]:
                samples[name] += bench.measure(name, arguments, options.per_round)
    finally:
        bench.stop()
        if not options.keep:
            shutil.rmtree(bench.wine.work_dir, ignore_errors=True)

    print("Start-up under Wine, from CreateProcessW to the end of the process, pinned to CPU %d "
          "(%d rounds of %d runs each):" % (options.core, options.rounds, options.per_round))
    for name, _ in programs:
        describe(name, samples[name])
    koru, host, host_thread, trivial = (median_ms(samples[name]) for name in (
        "koru.exe", "jni_host.exe", "jni_host_thread.exe", "trivial.exe"))
    print("koru/host         %.2f   (koru.exe %.2f ms over the minimal JNI host)" % (koru / host, koru - host))
    print("host/trivial      %.2f   (the JNI host %.2f ms over a program that does nothing)" % (
        host / trivial, host - trivial))
    print("host-thread/host  %.2f   (main on a thread of its own and the manifest: %.2f ms)" % (
        host_thread / host, host_thread - host))
    print("koru/host-thread  %.2f   (koru.exe %.2f ms over the host that does both)" % (
        koru / host_thread, koru - host_thread))
    print("koru.exe          %d bytes" % os.path.getsize(os.path.join(win64_dir, "koru.exe")))
    return 0


if __name__ == "__main__":
    sys.exit(main())

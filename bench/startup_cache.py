#!/usr/bin/env python3
"""Start-up cache benchmark: a class-heavy program run natively through koru's portable core
against the real HotSpot, with and without the start-up cache.

The program is javac (com.sun.tools.javac.Main of jdk.compiler) compiling one small file, with a
packed executable (the HotSpot tier's fixture binary with its jar appended) as the class path, as
koru.exe runs a packed program. For each runtime, in interleaved rounds whose order rotates, it
times the whole process of
  plain   the cache off;
  cached  the cache on, a cache present (the second and later starts);
  first   the cache on, none present (the start that makes it).
After a first start the benchmark waits until the cache is finished (on runtimes whose cache a
job makes after the program has ended, that job runs detached; its time is printed as "job",
measured from the end of the first start to the finished file) so that it never shares the core
with a measured run. Everything runs pinned to one core (taskset). It prints the medians and the
ratios cached/plain and first/plain; it asserts no timing, and fails only when a run does not end
with status 0 or the output of a run with the cache differs from the plain one.

  bench/startup_cache.py [--build build/native] [--rounds 7] [--core 1] [--runtime HOME,VERSION]...

Needs the native build (koru_cache_bench and the HotSpot tier's packed.exe) and taskset.
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_RUNTIMES = [("/usr/lib/jvm/java-17-openjdk-amd64", "17"),
                    ("/usr/lib/jvm/temurin-25-jdk-amd64", "25")]
SOURCE = """import java.util.*;
import java.util.stream.*;
public class Hello {
  record Point(int x, int y) {}
  public static void main(String[] args) {
    List<Point> points = IntStream.range(0, 10).mapToObj(i -> new Point(i, i * i)).toList();
    Map<Integer, String> names = new TreeMap<>();
    for (Point p : points) names.put(p.x(), String.valueOf(p.y()));
    System.out.println(names);
  }
}
"""


class Bench:
    def __init__(self, launcher, packed, work, core):
        self.launcher = launcher
        self.work = work
        self.pin = ["taskset", "-c", str(core)]
        self.exe = os.path.join(work, "App.exe")
        shutil.copyfile(packed, self.exe)
        self.source = os.path.join(work, "Hello.java")
        with open(self.source, "w") as f:
            f.write(SOURCE)
        self.local = os.path.join(work, "local")
        os.makedirs(self.local)
        self.env = dict(os.environ, LOCALAPPDATA=self.local,
                        ASAN_OPTIONS="handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")

    def cache_folder(self):
        return os.path.join(self.local, "App", "Startup Cache")

    def finished_caches(self):
        return [f for f in glob.glob(os.path.join(self.cache_folder(), "*"))
                if f.endswith(".jsa") or f.endswith(".aot")]

    def run(self, home, version, cache):
        out = os.path.join(self.work, "out")
        command = self.pin + [self.launcher, home, version, self.exe, "on" if cache else "off",
                              "com.sun.tools.javac.Main", "-d", out, self.source]
        start = time.perf_counter()
        done = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("run failed with status %d: %s\n%s%s" % (done.returncode, " ".join(command),
                                                             done.stdout.decode(), done.stderr.decode()))
        return elapsed, done.stdout + b"\0" + done.stderr

    def wait_for_cache(self, since):
        while not self.finished_caches():
            if time.perf_counter() - since > 300:
                sys.exit("no cache made within five minutes")
            time.sleep(0.02)
        return time.perf_counter() - since

    def first(self, home, version):
        shutil.rmtree(self.cache_folder(), ignore_errors=True)
        elapsed, output = self.run(home, version, True)
        job = self.wait_for_cache(time.perf_counter())
        return elapsed, output, job

    def measure(self, home, version, rounds):
        _, plain_output = self.run(home, version, False)
        self.first(home, version)  # a cache for the first rounds of "cached"
        times = {"plain": [], "cached": [], "first": [], "job": []}
        kinds = ["plain", "cached", "first"]
        for r in range(rounds):
            for kind in kinds[r % 3:] + kinds[:r % 3]:
                if kind == "first":
                    elapsed, output, job = self.first(home, version)
                    times["job"].append(job)
                else:
                    elapsed, output = self.run(home, version, kind == "cached")
                if output != plain_output:
                    sys.exit("%s run's output differs from the plain run's" % kind)
                times[kind].append(elapsed)
        return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--core", type=int, default=1)
    parser.add_argument("--runtime", action="append", help="HOME,VERSION (repeatable)")
    args = parser.parse_args()
    runtimes = [tuple(r.split(",", 1)) for r in args.runtime] if args.runtime else \
        [r for r in DEFAULT_RUNTIMES if os.path.exists(os.path.join(r[0], "lib", "server", "libjvm.so"))]
    launcher = os.path.join(args.build, "koru_cache_bench")
    packed = os.path.join(args.build, "hotspot", "packed.exe")
    for needed in (launcher, packed):
        if not os.path.exists(needed):
            sys.exit("missing %s: build the native preset first" % needed)
    print("rounds %d, pinned to core %d, medians in ms" % (args.rounds, args.core))
    for home, version in runtimes:
        work = tempfile.mkdtemp(prefix="koru-cache-bench-")
        try:
            times = Bench(launcher, packed, work, args.core).measure(home, version, args.rounds)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        median = {k: statistics.median(v) * 1000 for k, v in times.items()}
        print("%-40s plain %6.0f  cached %6.0f (%.2fx)  first %6.0f (%.2fx)  job %6.0f" % (
            "%s (%s)" % (os.path.basename(home), version), median["plain"], median["cached"],
            median["cached"] / median["plain"], median["first"], median["first"] / median["plain"],
            median["job"]))


if __name__ == "__main__":
    main()

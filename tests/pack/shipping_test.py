#!/usr/bin/env python3
"""koru-pack's shipping options: the application folder with its private runtime (--runtime) and
the Windows Installer package (--msi), checked with msiinfo, and installed, started, upgraded
and removed by Wine's msiexec.

  shipping_test.py --list
  shipping_test.py --pack KORU_PACK --source-dir S --java-home J --work-dir W [--win64-dir D] CHECK

The runtimes here are stand-ins: folders with a Java runtime's layout whose jvm.dll is a PE
header naming a machine, or, under Wine, the stand-in jvm.dll of the win64 build, which records
what the launcher asks of it.
"""

import argparse
import os
import re
import shutil
import stat
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pack_test  # noqa: E402

X64, I386, ARM64 = 0x8664, 0x14C, 0xAA64


def pe_header(machine):
    """The start of a PE image: enough for a reader of the machine field."""
    return b"MZ" + b"\0" * 58 + struct.pack("<I", 64) + b"PE\0\0" + struct.pack("<H", machine) + b"\0" * 64


def write(path, data, mtime=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def make_runtime(folder, machine=X64, vm="server", java_dll=True, extra=None, jvm=None):
    """A runtime's layout; `extra` maps more relative names to contents."""
    write(os.path.join(folder, "bin", vm, "jvm.dll"), jvm if jvm is not None else pe_header(machine), 1600000000)
    if java_dll:
        write(os.path.join(folder, "bin", "java.dll"), pe_header(machine), 1600000100)
    write(os.path.join(folder, "lib", "modules"), b"modules of " + folder.encode(), 1600000200)
    for name, data in (extra or {}).items():
        write(os.path.join(folder, name), data, 1600000300)
    return folder


def listing(folder):
    """Every entry below the folder: its kind, mode and, for files, content and time."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            key = os.path.relpath(path, folder)
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    out[key] = ("file", stat.S_IMODE(info.st_mode), f.read(), int(info.st_mtime))
            else:
                out[key] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode))
    return out


def msi_table(msi, table):
    """The rows of a table as msiinfo exports it, without its three heading lines. (It writes a
    table's binary streams to files below its working folder: the installer's own.)"""
    text = subprocess.run(["msiinfo", "export", msi, table], stdout=subprocess.PIPE, check=True,
                          cwd=os.path.dirname(msi)).stdout
    return [line.split("\t") for line in text.decode().splitlines()[3:]]


def summary(msi):
    text = subprocess.run(["msiinfo", "suminfo", msi], stdout=subprocess.PIPE, check=True).stdout.decode()
    return dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)


class ShippingCheck(pack_test.Check):
    def __init__(self, options):
        super().__init__(options)
        self.win64_dir = options.win64_dir

    def pack_app(self, output, *arguments):
        return self.packed(output, "--main", pack_test.MAIN_CLASS, *arguments)

    def expect_fails(self, cases, folder):
        """Each case: its status, its one line on standard error, and the folder left as it was."""
        before = listing(folder)
        for arguments, status, message in cases:
            command = arguments if arguments[0] == "unshare" else [self.pack] + arguments
            result = self.run(command)
            what = "koru-pack " + " ".join(arguments)
            self.expect(what + ": status", status, result.returncode)
            self.expect(what + ": standard error", "koru-pack: %s\n" % message,
                        result.stderr.decode(errors="replace").replace(os.path.realpath(self.work), "{work}"))
            self.expect(what + ": files afterwards", before, listing(folder))

    # --- the checks ----------------------------------------------------------------------------

    def check_runtime_errors(self):
        """A runtime that is not one for x64 Windows, one that cannot be read whole, an output
        folder that cannot be written: each a clear error, and an application folder that
        already holds an executable and a runtime keeps both as they were."""
        jar = self.jar()
        make_runtime(self.path("x86"), I386)
        make_runtime(self.path("arm"), ARM64, vm="client")
        make_runtime(self.path("arm-server"), X64, extra={"bin/client/jvm.dll": pe_header(ARM64)})
        make_runtime(self.path("not-pe"), jvm=b"MZ" + b"\0" * 100)
        make_runtime(self.path("short"), jvm=b"MZ")
        make_runtime(self.path("no-java-dll"), java_dll=False)
        write(self.path("empty", "bin", "java.dll"), pe_header(X64))
        write(self.path("linux", "lib", "server", "libjvm.so"), b"\x7fELF")
        make_runtime(self.path("dangling"))
        os.symlink("nowhere", self.path("dangling", "lib", "gone"))
        make_runtime(self.path("fifo"))
        os.mkfifo(self.path("fifo", "lib", "pipe"))
        make_runtime(self.path("good"))
        os.makedirs(self.path("good", "out"))
        write(self.path("app", "App.exe"), b"the previous build")
        make_runtime(self.path("app", "jre64"), extra={"lib/previous": b"kept"})
        os.makedirs(self.path("read-only"))
        ins = self.path("settings.ini")
        write(ins, b"[Java Runtime Environment]\nMain Class=x\n")

        def pack(runtime, output="app/App.exe", *more):
            return [jar, "-o", output, "--main", pack_test.MAIN_CLASS, "--runtime", runtime] + list(more)

        cases = [
            (pack("x86"), 2, "--runtime x86: bin/server/jvm.dll is made for 32-bit x86, not x64 "
                             "(make the runtime from a Windows x64 JDK)"),
            (pack("arm"), 2, "--runtime arm: bin/client/jvm.dll is made for ARM64, not x64 "
                             "(make the runtime from a Windows x64 JDK)"),
            (pack("arm-server"), 2, "--runtime arm-server: bin/client/jvm.dll is made for ARM64, not x64 "
                                    "(make the runtime from a Windows x64 JDK)"),
            (pack("not-pe"), 2, "--runtime not-pe: not-pe/bin/server/jvm.dll is not a Windows DLL (it has no PE header)"),
            (pack("short"), 2, "--runtime short: short/bin/server/jvm.dll is not a Windows DLL (it has no MZ header)"),
            (pack("no-java-dll"), 2, "--runtime no-java-dll has no bin/java.dll, without which the launcher does "
                                     "not take it as a runtime"),
            (pack("empty"), 2, "--runtime empty is not a Java runtime for Windows: it has neither "
                               "bin/server/jvm.dll nor bin/client/jvm.dll"),
            (pack("linux"), 2, "--runtime linux is not a Java runtime for Windows: it has neither "
                               "bin/server/jvm.dll nor bin/client/jvm.dll (it is one for Linux: make it from a "
                               "Windows x64 JDK's jmods)"),
            (pack("missing"), 2, "--runtime missing does not exist"),
            (pack("app/App.exe"), 2, "--runtime app/App.exe is not a folder"),
            (pack("dangling"), 1, "cannot read {work}/dangling/lib/gone: it is a symbolic link to nothing"),
            (pack("fifo"), 1, "cannot copy {work}/fifo/lib/pipe: it is not a regular file or a folder"),
            (pack("good", "good/out/App.exe"), 1, "--runtime good holds the output folder; name a runtime folder elsewhere"),
            # A read-only mount of the output folder, made in a namespace of its own.
            (["unshare", "-rm", "sh", "-c", 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && '
              'exec "$@"', "ro", self.path("read-only"), self.pack] + pack("good", "read-only/App.exe"), 1,
             "cannot write the runtime to {work}/read-only/jre64: Read-only file system"),
            ([jar, "-o", "app/App.exe", "--install-ini", ins], 2, "--install-ini is an installer option: it needs --msi"),
        ]
        if os.geteuid() != 0:  # root reads every file whatever its mode
            make_runtime(self.path("unreadable"))
            os.chmod(self.path("unreadable", "lib", "modules"), 0)
            cases.append((pack("unreadable"), 1, "cannot copy {work}/unreadable/lib/modules: Permission denied"))
        for case in cases:
            case[0][:] = [a.replace(self.work + "/", "") for a in case[0]]
        self.expect_fails(cases, self.work)

    def check_application_folder(self):
        """The executable with the runtime in jre64 beside it, modes and times as stated; a
        second run with another runtime replaces the folder whole."""
        jar = self.jar()
        os.utime(jar, (1700000000, 1700000000))
        first = make_runtime(self.path("first"), extra={"legal/java.base/LICENSE": b"license",
                                                        "bin/keytool.exe": pe_header(X64),
                                                        "lib/only-in-first": b"old"})
        os.chmod(os.path.join(first, "legal", "java.base", "LICENSE"), 0o600)
        os.chmod(os.path.join(first, "bin", "keytool.exe"), 0o600)
        os.makedirs(self.path("app"))
        exe = self.pack_app(self.path("app", "App.exe"), "--runtime", first)
        self.expect("the executable's time is its newest input's", 1700000000, int(os.stat(exe).st_mtime))
        self.expect("the executable's mode", 0o755, stat.S_IMODE(os.stat(exe).st_mode))
        self.expect("the application folder", ["App.exe", "jre64"], sorted(os.listdir(self.path("app"))))
        copied = listing(self.path("app", "jre64"))
        source = listing(first)
        self.expect("the runtime's names", sorted(source), sorted(copied))
        for name, entry in sorted(copied.items()):
            if entry[0] != "file":
                self.expect(name + ": a folder of mode 755", (stat.S_IFDIR, 0o755), entry)
                continue
            mode = 0o755 if name.endswith((".exe", ".dll")) else 0o644
            self.expect(name + ": mode, content and time", (mode, source[name][2], source[name][3]), entry[1:])
        self.java_runs(exe)

        # Another runtime in place of the first: nothing of the first is left, nor any temporary.
        second = make_runtime(self.path("second"), extra={"lib/only-in-second": b"new"})
        self.pack_app(self.path("app", "App.exe"), "--runtime", second)
        self.expect("the folder after the second run", ["App.exe", "jre64"], sorted(os.listdir(self.path("app"))))
        self.expect("the runtime after the second run", listing(second).keys(),
                    listing(self.path("app", "jre64")).keys())

    def msi(self, name, *arguments, runtime=None, version="1.2.3.4"):
        """An installer of App.exe, made in a folder of its own."""
        folder = self.path(name)
        os.makedirs(folder)
        more = ["--runtime", runtime] if runtime else []
        self.pack_app(os.path.join(folder, "App.exe"), "--msi", os.path.join(folder, "App.msi"),
                      "--product-name", "Koru Test App", "--company", "Koru Tests", "--product-version", version,
                      *more, *arguments)
        return os.path.join(folder, "App.msi")

    def check_msi_tables(self):
        """msiinfo lists the installer's tables and summary information: the files, the folders
        per user and per machine, the shortcuts, the icon and the upgrade; the same inputs give
        the same tables, cabinet and package code."""
        make_runtime(self.path("rt"), extra={"conf/security/java.security": b"security"})
        icon = self.icon()
        ini = self.path("installed.ini")
        write(ini, b"[Java Runtime Environment]\nVirtual Machine Parameters=-Xmx64m\n")
        common = ("--icon", icon, "--install-ini", ini, "--desktop-shortcut")
        msi = self.msi("a", *common, runtime=self.path("rt"))
        again = self.msi("b", *common, runtime=self.path("rt"))

        tables = set(subprocess.run(["msiinfo", "tables", msi], stdout=subprocess.PIPE).stdout.decode().split())
        for table in ("File", "Component", "Directory", "Feature", "Shortcut", "Upgrade", "Icon", "Property",
                      "Media", "_SummaryInformation"):
            self.expect_in("msiinfo tables", table, tables)
        info = summary(msi)
        self.expect("summary: subject, author, template",
                    ("Koru Test App", "Koru Tests", "x64;1033"), (info.get("Subject"), info.get("Author"),
                                                                 info.get("Template")))
        files = sorted(row[2] for row in msi_table(msi, "File"))
        self.expect("installed files", sorted(["App.exe", "App.ini", "java.dll", "jvm.dll", "modules",
                                               "java.security"]), sorted(re.sub(r"^.*\|", "", f) for f in files))
        properties = dict(row[:2] for row in msi_table(msi, "Property"))
        self.expect("ProductName, Manufacturer, ProductVersion, ARPPRODUCTICON",
                    ("Koru Test App", "Koru Tests", "1.2.3", "product.ico"),
                    tuple(properties.get(k) for k in ("ProductName", "Manufacturer", "ProductVersion",
                                                      "ARPPRODUCTICON")))
        self.expect("per user: no ALLUSERS", None, properties.get("ALLUSERS"))
        # The word count msiinfo calls Source: compressed (2), and no elevation needed (8).
        self.expect("per user: compressed, no elevation", "10 (a)", info.get("Source"))
        directories = {row[0]: row for row in msi_table(msi, "Directory")}
        self.expect("install folder", ("UserProgramsFolder", "Koru Test App"),
                    tuple(directories.get("INSTALLDIR", [None] * 3)[1:3]))
        self.expect("Programs under LocalAppDataFolder", "LocalAppDataFolder",
                    directories.get("UserProgramsFolder", [None, None])[1])
        exe_key = [row[0] for row in msi_table(msi, "File") if row[2].endswith("App.exe")]
        shortcuts = sorted((row[1], row[2], row[4]) for row in msi_table(msi, "Shortcut"))
        self.expect("shortcuts", [("DesktopFolder", "Koru Test App", "[#%s]" % k) for k in exe_key] +
                    [("ProgramMenuFolder", "Koru Test App", "[#%s]" % k) for k in exe_key], shortcuts)
        upgrade_code = properties.get("UpgradeCode")
        self.expect("upgrade rows", sorted([[upgrade_code, "", "1.2.3", "", "513", "", "WIX_UPGRADE_DETECTED"],
                                            [upgrade_code, "1.2.3", "", "", "2", "", "WIX_DOWNGRADE_DETECTED"]]),
                    sorted(msi_table(msi, "Upgrade")))

        # Same inputs: every table, the cabinet and the package code alike; only the summary's
        # times differ (wixl sets them to the time of the build).
        for table in sorted(tables - {"_SummaryInformation", "_ForceCodepage"}):
            self.expect("table %s of a second build" % table, msi_table(msi, table), msi_table(again, table))
        cabinets = [subprocess.run(["msiinfo", "extract", m, "product.cab"], stdout=subprocess.PIPE).stdout
                    for m in (msi, again)]
        self.expect("the cabinets of two builds are the same", True, cabinets[0] == cabinets[1] and len(cabinets[0]) > 0)
        second = summary(again)
        for key in info:
            if key not in ("Created", "Last saved"):
                self.expect("summary %s of a second build" % key, info[key], second.get(key))

        # Per machine, another version, a given upgrade code.
        given = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"
        machine = self.msi("machine", "--per-machine", version="1.2.3.5")
        other = self.msi("given", "--upgrade-code", given.lower().strip("{}"), version="2.0.0.0")
        machine_properties = dict(row[:2] for row in msi_table(machine, "Property"))
        self.expect("per machine: ALLUSERS", "1", machine_properties.get("ALLUSERS"))
        self.expect("per machine: compressed, elevated", "2 (2)", summary(machine).get("Source"))
        self.expect("per machine: the install folder under Program Files", "ProgramFiles64Folder",
                    {row[0]: row[1] for row in msi_table(machine, "Directory")}.get("INSTALLDIR"))
        self.expect("the derived upgrade code stays with the product name", upgrade_code,
                    machine_properties.get("UpgradeCode"))
        self.expect("another version, another product code", True,
                    machine_properties.get("ProductCode") != properties.get("ProductCode"))
        self.expect("--upgrade-code", given, dict(row[:2] for row in msi_table(other, "Property")).get("UpgradeCode"))
        self.expect("no desktop shortcut unless asked", ["ProgramMenuFolder"],
                    [row[1] for row in msi_table(machine, "Shortcut")])
        self.expect("no icon unless given", [], msi_table(machine, "Icon"))

    def check_msi_errors(self):
        """Installer options that cannot make an installer: one line each, nothing written."""
        jar = self.jar()
        os.makedirs(self.path("out"))
        write(self.path("latin1.ini"), "[Application]\nCmd=caf\xe9\n".encode("latin-1"))
        base = [jar, "-o", "out/App.exe", "--main", pack_test.MAIN_CLASS, "--msi", "out/App.msi"]
        cases = [
            (base + ["--company", "C"], 2, "--msi needs the product's version: --product-version A.B.C.D (or --file-version)"),
            (base + ["--product-version", "1.0.0.0"], 2, "--msi needs --company: the installer's manufacturer, shown in Apps & features"),
            (base + ["--company", "C", "--product-version", "256.0.0.0"], 2,
             "version 256.0.0.0 cannot be an installer's: Windows Installer takes at most 255 for the first and second numbers"),
            (base + ["--company", "C", "--product-version", "1.0.0.0", "--upgrade-code", "{1234}"], 2,
             "--upgrade-code {1234} is not a GUID (such as {12345678-9ABC-DEF0-1234-56789ABCDEF0})"),
            (base + ["--company", "C", "--product-version", "1.0.0.0", "--product-name", "A: B"], 2,
             "product name \"A: B\" names the install folder, but it holds ':', which a Windows folder name cannot"),
            (base + ["--company", "C", "--product-version", "1.0.0.0", "--install-ini", "latin1.ini"], 2,
             "--install-ini latin1.ini is not UTF-8 text (line 2); save it as UTF-8"),
            ([jar, "-o", "out/App.exe", "--per-machine"], 2, "--per-machine is an installer option: it needs --msi"),
        ]
        for case in cases:
            case[0][:] = [a.replace(self.work + "/", "") for a in case[0]]
        self.expect_fails(cases, self.work)
        help_text = self.koru_pack("--help").stdout.decode()
        for option in ("--runtime DIR", "--msi FILE", "--per-machine", "--desktop-shortcut", "--upgrade-code GUID",
                       "--install-ini FILE"):
            self.expect_in("--help", option, help_text)

    def check_msi_under_wine(self):
        """Wine's msiexec installs the package per user and per machine; the installed
        executable starts its main class with the bundled runtime (no other runtime is there);
        the Start-menu shortcut points at it; a higher version replaces the installed one;
        msiexec /x removes every installed file and the shortcut."""
        stand_in = os.path.join(self.win64_dir or "", "jvm.dll")
        if not os.path.exists(stand_in):
            raise RuntimeError("the stand-in %s is missing (build the win64 preset)" % stand_in)
        with open(stand_in, "rb") as f:
            # Names as a jlink image has them: longer than 8.3, with more than one dot.
            make_runtime(self.path("rt"), jvm=f.read(), extra={"legal/java.base/ASSEMBLY_EXCEPTION": b"legal",
                                                               "conf/security/java.security": b"security"})
        first = self.msi("v1", runtime=self.path("rt"), version="1.0.0.0")
        second = self.msi("v2", runtime=self.path("rt"), version="1.1.0.0")
        rebuilt = self.msi("v2-rebuilt", runtime=self.path("rt"), version="1.1.0.1")
        machine = self.msi("machine", "--per-machine", runtime=self.path("rt"), version="1.0.0.0")

        env = dict(os.environ, WINEPREFIX=self.path("prefix"), WINEDEBUG="-all", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d")
        env.pop("DISPLAY", None)
        os.makedirs(env["WINEPREFIX"])

        def wine(*command):
            # Output goes through a file: Wine's background processes would hold a pipe open.
            with open(self.path("wine-output.txt"), "w+b") as output:
                result = subprocess.run(["wine"] + list(command), env=env, stdin=subprocess.DEVNULL, stdout=output,
                                        stderr=subprocess.STDOUT, timeout=240)
                output.seek(0)
                return result.returncode, output.read().decode(errors="replace")

        def windows(path):
            return "Z:" + path.replace("/", "\\")

        drive = os.path.join(env["WINEPREFIX"], "drive_c")
        try:
            subprocess.run(["wineserver", "-p"], env=env, timeout=60, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wine("cmd", "/c", "echo")
            user = [d for d in os.listdir(os.path.join(drive, "users")) if d not in ("Public", "public")][0]
            profile = os.path.join(drive, "users", user)
            # Wine's msiexec makes a per-machine package's shortcuts in the user's Start menu too,
            # where Windows takes the common one: either counts.
            menus = [os.path.join(profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs"),
                     os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")]
            installs = [(first, os.path.join(profile, "AppData", "Local", "Programs", "Koru Test App")),
                        (machine, os.path.join(drive, "Program Files", "Koru Test App"))]
            for msi, folder in installs:
                what = os.path.basename(os.path.dirname(msi))
                self.expect(what + ": msiexec /i", 0, wine("msiexec", "/i", windows(msi), "/qn")[0])
                self.expect(what + ": installed files", ["App.exe", "jre64/bin/java.dll", "jre64/bin/server/jvm.dll",
                                                         "jre64/conf/security/java.security",
                                                         "jre64/legal/java.base/ASSEMBLY_EXCEPTION",
                                                         "jre64/lib/modules"], files_below(folder))
                self.installed_runs(wine, folder, what)
                shortcuts = [os.path.join(menu, "Koru Test App.lnk") for menu in menus]
                self.expect(what + ": the Start-menu shortcut's target",
                            [("C:" + folder[len(drive):]).replace("/", "\\") + "\\App.exe"],
                            [link_target(s) for s in shortcuts if os.path.exists(s)])
                self.expect(what + ": one entry in Apps & features", 1, len(uninstall_entries(wine)))
                if msi == first:
                    self.expect("v2: msiexec /i over v1", 0, wine("msiexec", "/i", windows(second), "/qn")[0])
                    entries = uninstall_entries(wine)
                    self.expect("v2: one entry left, of the new version", ["1.1.0"],
                                [e.get("DisplayVersion") for e in entries])
                    self.installed_runs(wine, folder, "v2")
                    # The fourth part alone raised: still a newer product, which replaces v2.
                    self.expect("v2 rebuilt: msiexec /i over v2", 0, wine("msiexec", "/i", windows(rebuilt), "/qn")[0])
                    replaced = uninstall_entries(wine)
                    self.expect("v2 rebuilt: one entry left, another product", (1, True),
                                (len(replaced), replaced != entries))
                    # An older version does not install over a newer one.
                    self.expect("v1 over v2: refused", True, wine("msiexec", "/i", windows(first), "/qn")[0] != 0)
                    self.expect("v1 over v2: the entry left as it was", replaced, uninstall_entries(wine))
                    msi = rebuilt
                self.expect(what + ": msiexec /x", 0, wine("msiexec", "/x", windows(msi), "/qn")[0])
                self.expect(what + ": the install folder after /x", False, os.path.exists(folder))
                self.expect(what + ": the shortcut after /x", [], [s for s in shortcuts if os.path.exists(s)])
                self.expect(what + ": entries after /x", [], uninstall_entries(wine))
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def installed_runs(self, wine, folder, what):
        """The installed executable runs: the stand-in jvm.dll of its private runtime finds the
        main class in the executable. Its log goes, so that only installed files remain."""
        status, _ = wine(windows_path(folder, "App.exe"))
        log_path = os.path.join(folder, "jre64", "bin", "server", "jvm.log")
        log = pack_test_log(log_path)
        self.expect(what + ": the installed executable's status", 0, status)
        self.expect_in(what + ": the stand-in's log", "findclass\t%s\tfound" % pack_test.MAIN_CLASS.replace(".", "/"), log)
        self.expect_in(what + ": the stand-in's log", "main-begin\t0", log)
        if os.path.exists(log_path):
            os.remove(log_path)


def windows_path(folder, name):
    return "Z:" + os.path.join(folder, name).replace("/", "\\")


def pack_test_log(path):
    if not os.path.exists(path):
        return "(no jvm.log: the bundled runtime was not loaded)"
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def files_below(folder):
    out = []
    for root, _, files in os.walk(folder):
        out += [os.path.relpath(os.path.join(root, f), folder) for f in files]
    return sorted(out)


def uninstall_entries(wine):
    """The Apps & features entries of "Koru Test App" (Wine keeps per-user ones with the rest)."""
    entries = []
    for root in ("HKLM", "HKCU"):
        _, text = wine("reg", "query", root + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        for block in re.split(r"\r?\n(?=HKEY_)", text):
            values = dict(re.findall(r"^[ \t]+(\S+)[ \t]+REG_\w+[ \t]*(.*?)\r?$", block, re.M))
            if values.get("DisplayName") == "Koru Test App":
                entries.append(dict(values, key=block.splitlines()[0].strip()))
    return entries


def link_target(path):
    """The local path a shell link (.lnk) names, read from its link information."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 1:  # a target ID list comes first
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & 2:
        return None
    base = at + struct.unpack_from("<I", data, at + 16)[0]
    return data[base:data.index(b"\0", base)].decode("latin-1")


CHECKS = {name[len("check_"):]: getattr(ShippingCheck, name) for name in dir(ShippingCheck)
          if name.startswith("check_") and name[len("check_"):] not in pack_test.CHECKS}


def main():
    return pack_test.run_checks(__doc__, CHECKS, ShippingCheck, ["--win64-dir"])


if __name__ == "__main__":
    sys.exit(main())

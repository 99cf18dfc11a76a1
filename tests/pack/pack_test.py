#!/usr/bin/env python3
"""The packer tier: koru-pack on real inputs, its executables checked with tools the project
did not write, and run by the real HotSpot with the executable as the class path.

  pack_test.py --list                          the checks, one a line
  pack_test.py --pack KORU_PACK --source-dir S --java-home J --work-dir W CHECK

Each check works in its own work folder, which is emptied first and kept when the check fails.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

JAVA_SOURCE = """package koru.packtest;

public class Main {
    public static void main(String[] args) {
        System.out.println("packed main ran from " + System.getProperty("java.class.path"));
        for (String arg : args) System.out.println(arg);
    }
}
"""
MAIN_CLASS = "koru.packtest.Main"
# Writes test images with the Java runtime's own image writers: FORMAT WIDTH HEIGHT FILE, repeated.
# PNG gets an alpha channel (an opaque disc on a clear ground, a half-clear ring between).
IMAGE_SOURCE = """import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

public class MakeImages {
    public static void main(String[] args) throws Exception {
        for (int i = 0; i + 3 < args.length; i += 4) {
            String format = args[i];
            int width = Integer.parseInt(args[i + 1]), height = Integer.parseInt(args[i + 2]);
            boolean alpha = format.equals("png");
            BufferedImage image = new BufferedImage(width, height,
                                                    alpha ? BufferedImage.TYPE_INT_ARGB : BufferedImage.TYPE_INT_RGB);
            for (int y = 0; y < height; y++) {
                for (int x = 0; x < width; x++) {
                    double dx = x - width / 2.0, dy = y - height / 2.0, r = Math.min(width, height) / 2.0;
                    double d = Math.sqrt(dx * dx + dy * dy);
                    int a = d < r * 0.7 ? 255 : d < r ? 128 : 0;
                    image.setRGB(x, y, (alpha ? a : 255) << 24 | (x * 255 / width) << 16 | (y * 255 / height) << 8 | 160);
                }
            }
            if (!ImageIO.write(image, format, new File(args[i + 3]))) throw new Exception("no writer for " + format);
        }
    }
}
"""
ICON_SIZES = (16, 32, 48)          # bitmap images; 256 is added PNG-compressed


class Check:
    def __init__(self, options):
        self.pack = os.path.abspath(options.pack)
        self.source_dir = options.source_dir
        self.java_home = options.java_home
        self.work = os.path.abspath(options.work_dir)
        self.problems = []

    # --- helpers -------------------------------------------------------------------------------

    def path(self, *names):
        return os.path.join(self.work, *names)

    def run(self, command, cwd=None, **kwargs):
        return subprocess.run(command, cwd=cwd or self.work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=240, **kwargs)

    def tool(self, command, expect_status=(0,), cwd=None):
        result = self.run(command, cwd=cwd)
        if result.returncode not in expect_status:
            raise RuntimeError("%s ended with %d:\n%s%s" % (" ".join(command), result.returncode,
                                                           result.stdout.decode(errors="replace"),
                                                           result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def expect(self, what, expected, actual):
        if expected != actual:
            self.problems.append("%s:\n    expected %r\n    actual   %r" % (what, expected, actual))

    def expect_in(self, what, needle, haystack):
        if needle not in haystack:
            self.problems.append("%s: %r not found in:\n%s" % (what, needle, haystack))

    def jar(self):
        """A jar of koru.packtest.Main, of an even length (so that every PE checksum tool agrees
        on the packaged file's checksum, see resources)."""
        jar = self.path("app.jar")
        if os.path.exists(jar):
            return jar
        os.makedirs(self.path("src", "koru", "packtest"))
        with open(self.path("src", "koru", "packtest", "Main.java"), "w") as f:
            f.write(JAVA_SOURCE)
        self.tool([os.path.join(self.java_home, "bin", "javac"), "-d", self.path("classes"),
                   self.path("src", "koru", "packtest", "Main.java")])
        self.tool([os.path.join(self.java_home, "bin", "jar"), "--create", "--file", jar, "-C",
                   self.path("classes"), "."])
        if os.path.getsize(jar) % 2:
            with zipfile.ZipFile(jar, "a") as z:
                z.comment = b"x"
        return jar

    def icon(self):
        """app.ico made by icotool: bitmaps of 16, 32 and 48 pixels and a PNG of 256."""
        pngs = []
        for size in ICON_SIZES + (256,):
            name = self.path("icon%d.png" % size)
            with open(name, "wb") as f:
                f.write(png(size))
            pngs.append(name)
        ico = self.path("app.ico")
        self.tool(["icotool", "--create", "--output", ico] + pngs[:-1] + ["--raw=" + pngs[-1]])
        return ico

    def koru_pack(self, *arguments, pack=None):
        return self.run([pack or self.pack] + list(arguments))

    def packed(self, output, *arguments):
        result = self.koru_pack(self.jar(), "-o", output, *arguments)
        if result.returncode != 0:
            raise RuntimeError("koru-pack failed (%d): %s" % (result.returncode, result.stderr.decode(errors="replace")))
        return output

    def java_runs(self, exe, args=()):
        """HotSpot with the executable as its class path runs the main class."""
        result = self.run([os.path.join(self.java_home, "bin", "java"), "-cp", os.path.basename(exe), MAIN_CLASS] +
                          list(args), cwd=os.path.dirname(exe))
        self.expect("java -cp %s: status" % os.path.basename(exe), 0, result.returncode)
        expected = "packed main ran from %s\n" % os.path.basename(exe) + "".join(a + "\n" for a in args)
        self.expect("java -cp %s: output" % os.path.basename(exe), expected, result.stdout.decode(errors="replace"))

    def wrestool_list(self, exe):
        return self.tool(["wrestool", "--list", exe])

    def resource(self, exe, kind, name=None):
        command = ["wrestool", "--extract", "--raw", "--type=%d" % kind]
        if name is not None:
            command.append("--name=%d" % name)
        result = self.run(command + [exe])
        return result.stdout

    # --- the checks ----------------------------------------------------------------------------

    def check_resources(self):
        """Icon group and icons, version, settings, manifest and dialog, seen by wrestool,
        icotool and objdump; the PE checksum as osslsigncode computes it."""
        ini = self.path("app.ini")
        with open(ini, "w", encoding="utf-8", newline="") as f:
            f.write("[Java Runtime Environment]\nMain Class=Old\nVirtual Machine Parameters=-Xmx64m\n"
                    "[Application]\nCmd=from-built-in\n")
        exe = self.packed(self.path("App.exe"), "--main", MAIN_CLASS, "--settings", ini, "--icon", self.icon(),
                          "--file-version", "1.2.3.4", "--product-name", "Pack Test", "--company", "Koru Tests",
                          "--description", "A packaged test", "--copyright", "(c) 2026 Koru")
        listing = self.wrestool_list(exe)
        lines = sorted(re.sub(r" \[.*\]$", "", line) for line in listing.strip().splitlines())
        expected = sorted(["--type=14 --name=1 --language=1033", "--type=16 --name=1 --language=1033",
                           "--type=10 --name=1 --language=0", "--type=24 --name=1 --language=1033",
                           "--type=5 --name=201 --language=1033"] +
                          ["--type=3 --name=%d --language=1033" % n for n in range(1, 5)])
        self.expect("wrestool --list", expected, lines)

        # The icon group, extracted by wrestool as an .ico file, lists what icotool made.
        extracted = self.path("extracted.ico")
        self.tool(["wrestool", "--extract", "--type=14", "--output=" + extracted, exe])
        self.expect("icotool --list of the exe's icon", self.tool(["icotool", "--list", self.path("app.ico")]),
                    self.tool(["icotool", "--list", extracted]))
        os.makedirs(self.path("icons-in"))
        os.makedirs(self.path("icons-out"))
        self.tool(["icotool", "--extract", "--output=" + self.path("icons-in"), self.path("app.ico")])
        self.tool(["icotool", "--extract", "--output=" + self.path("icons-out"), extracted])
        made, found = sorted(os.listdir(self.path("icons-in"))), sorted(os.listdir(self.path("icons-out")))
        self.expect("images icotool extracts", [n.replace("app_", "") for n in made],
                    [n.replace("extracted_", "") for n in found])
        for a_name, b_name in zip(made, found):
            with open(self.path("icons-in", a_name), "rb") as a, open(self.path("icons-out", b_name), "rb") as b:
                self.expect("icon image " + a_name, True, a.read() == b.read())
        with open(self.path("icon256.png"), "rb") as f:
            self.expect("the 256 px icon is the PNG itself", f.read(), self.resource(exe, 3, 4))

        settings = self.resource(exe, 10, 1).decode("utf-16-le")
        self.expect("built-in settings", "[Java Runtime Environment]\r\nMain Class=%s\r\nStartup Cache=auto\r\n"
                    "Main Class=Old\r\nVirtual Machine Parameters=-Xmx64m\r\n[Application]\r\nEmbedded Jar=Yes\r\n"
                    "Cmd=from-built-in\r\n[Product Information]\r\nProduct Name=Pack Test\r\n" % MAIN_CLASS, settings)
        version = self.resource(exe, 16, 1)
        for text in ("1.2.3.4", "Pack Test", "Koru Tests", "A packaged test", "(c) 2026 Koru", "App.exe", "040904B0"):
            self.expect_in("version resource", text.encode("utf-16-le"), version)
        self.expect_in("manifest", b'level="asInvoker"', self.resource(exe, 24, 1))

        objdump = self.run(["x86_64-w64-mingw32-objdump", "-p", exe])
        text = objdump.stdout.decode(errors="replace")
        self.expect("objdump -p: status and errors", (0, ""), (objdump.returncode, objdump.stderr.decode(errors="replace")))
        self.expect_in("objdump -p", "Resource Directory [.rsrc]", text)
        self.expect_in("objdump -p", "Subsystem\t\t00000003\t(Windows CUI)", text)
        types = re.findall(r"^0[0-9a-f]{2}   Entry: ID: (0x[0-9a-f]+), Value", text, re.M)
        self.expect("resource types objdump walks", ["0x000003", "0x000005", "0x00000a", "0x00000e", "0x000010",
                                                     "0x000018"], types)
        leaves = re.findall(r"Leaf: Addr: (0x[0-9a-f]+), Size: (0x[0-9a-f]+)", text)
        self.expect("resource leaves objdump walks", 9, len(leaves))
        # Whole words only: the listing's hexadecimal addresses may spell "bad" (0x140005bad).
        for name in ("corrupt", "bad", "invalid"):
            self.expect("objdump complaint " + name, False,
                        re.search(r"\b%s\b" % name, text, re.IGNORECASE) is not None)

        verify = self.run(["osslsigncode", "verify", "-in", exe]).stdout.decode(errors="replace")
        current = re.search(r"Current PE checksum\s*: (\w+)", verify)
        calculated = re.search(r"Calculated PE checksum\s*: (\w+)", verify)
        self.expect("PE checksum (osslsigncode)", calculated and calculated.group(1), current and current.group(1))
        self.java_runs(exe, ["x"])

    def check_gui_and_admin(self):
        """--gui packs the GUI-subsystem launcher, --require-admin asks for elevation; without an
        icon or version option neither resource is made."""
        exe = self.packed(self.path("GuiApp.exe"), "--main", MAIN_CLASS, "--gui", "--require-admin")
        text = self.tool(["x86_64-w64-mingw32-objdump", "-p", exe])
        self.expect_in("objdump -p", "Subsystem\t\t00000002\t(Windows GUI)", text)
        manifest = self.resource(exe, 24, 1)
        self.expect_in("manifest", b'<requestedExecutionLevel level="requireAdministrator"', manifest)
        self.expect("asInvoker left in the manifest", False, b"asInvoker" in manifest)
        listing = self.wrestool_list(exe)
        for kind in (3, 14, 16):
            self.expect("resource type %d present" % kind, False, "--type=%d " % kind in listing)
        self.java_runs(exe)

    def check_manifest_settings(self):
        """The launcher's manifest (read back with wrestool) names Windows 7 to 11, long paths, the
        common controls and asInvoker; --utf8 and --dpi-aware add their entries, and only then."""
        os_ids = ["{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                  "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]
        utf8 = b'<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'
        dpi = [b'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>',
               b'<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>']
        for name, flags, wanted in [("Plain.exe", [], []), ("Utf8.exe", ["--utf8"], [utf8]),
                                    ("Dpi.exe", ["--dpi-aware", "--gui"], dpi),
                                    ("Both.exe", ["--utf8", "--dpi-aware"], [utf8] + dpi)]:
            exe = self.packed(self.path(name), "--main", MAIN_CLASS, *flags)
            manifest = self.resource(exe, 24, 1)
            found = re.findall(rb'<supportedOS Id="([^"]+)"/>', manifest)
            self.expect(name + " supportedOS", os_ids, [f.decode() for f in found])
            for part in (b'<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true'
                         b'</longPathAware>', b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                         b'<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'):
                self.expect_in(name + " manifest", part, manifest)
            for part in [utf8] + dpi:
                self.expect("%s manifest holds %s" % (name, part[:40]), part in wanted, part in manifest)
            self.expect(name + " manifest ends the assembly", True, manifest.rstrip().endswith(b"</assembly>"))

    def check_zip_intact(self):
        """unzip finds every entry of the appended jar intact (it warns about the bytes before it)."""
        exe = self.packed(self.path("App.exe"), "--main", MAIN_CLASS)
        result = self.run(["unzip", "-t", exe])
        output = result.stdout.decode(errors="replace")
        self.expect("unzip -t status (1: warnings only)", True, result.returncode in (0, 1))
        self.expect_in("unzip -t", "No errors detected in compressed data", output)
        with zipfile.ZipFile(self.jar()) as z:
            for name in z.namelist():
                self.expect_in("unzip -t", "testing: %s " % name, output)
        with open(exe, "rb") as f, open(self.jar(), "rb") as j:
            data, jar = f.read(), j.read()
        self.expect("the jar is the file's unchanged end", True, data.endswith(jar))

    def check_signed(self):
        """Signed with osslsigncode and a self-signed certificate made by openssl here: the
        signature verifies and HotSpot still runs the main class from the signed executable."""
        exe = self.packed(self.path("App.exe"), "--main", MAIN_CLASS, "--file-version", "1.0.0.0")
        self.tool(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.path("key.pem"),
                   "-out", self.path("cert.pem"), "-days", "2", "-subj", "/CN=Koru Pack Test"])
        signed = self.path("Signed.exe")
        self.tool(["osslsigncode", "sign", "-certs", self.path("cert.pem"), "-key", self.path("key.pem"),
                   "-n", "Koru pack test", "-in", exe, "-out", signed])
        verify = self.run(["osslsigncode", "verify", "-CAfile", self.path("cert.pem"), "-in", signed])
        output = verify.stdout.decode(errors="replace")
        self.expect("osslsigncode verify status", 0, verify.returncode)
        self.expect_in("osslsigncode verify", "Signature verification: ok", output)
        with open(exe, "rb") as f, open(signed, "rb") as s:
            unsigned, whole = f.read(), s.read()
        self.expect("the signature follows the jar", True, len(whole) > len(unsigned))
        self.java_runs(signed, ["after", "signing"])
        result = self.run(["unzip", "-t", signed])
        self.expect_in("unzip -t of the signed exe", "No errors detected", result.stdout.decode(errors="replace"))

    def check_bad_inputs(self):
        """Each bad input: one line on standard error, a non-zero status, and no file left."""
        jar = self.jar()
        with open(self.path("notes.txt"), "w") as f:
            f.write("These notes are not a zip archive, though their name might say so.\n")
        with open(self.path("picture.png"), "wb") as f:
            f.write(png(16))
        with open(self.path("latin1.ini"), "wb") as f:
            f.write("[Application]\nCmd=caf\xe9\n".encode("latin-1"))
        with open(self.path("Existing.exe"), "wb") as f:
            f.write(b"the previous build")
        os.makedirs(self.path("folder.jar"))
        os.makedirs(self.path("out", "Folder.exe"))
        cases = [
            ([], 2, "no jar given (usage: koru-pack APP.jar -o App.exe [options]; see --help)"),
            ([jar], 2, "no output given (-o App.exe)"),
            ([jar, "-o", "out/A.exe", "--frobnicate"], 2, "unknown option --frobnicate (see --help)"),
            (["missing.jar", "-o", "out/A.exe"], 1, "cannot read jar missing.jar: No such file or directory"),
            (["folder.jar", "-o", "out/A.exe"], 1, "cannot read jar folder.jar: it is a folder"),
            (["notes.txt", "-o", "out/A.exe"], 1, "notes.txt is not a jar (zip archive) (no end record)"),
            ([jar, "-o", "out/A.exe", "--icon", "picture.png"], 1, "picture.png is not an icon file (.ico)"),
            ([jar, "-o", "out/A.exe", "--icon", "missing.ico"], 1,
             "cannot read icon missing.ico: No such file or directory"),
            ([jar, "-o", "out/A.exe", "--settings", "latin1.ini"], 1,
             "settings file latin1.ini is not UTF-8 text (line 2); save it as UTF-8"),
            ([jar, "-o", "out/A.exe", "--file-version", "1.2.3"], 2,
             "--file-version 1.2.3 is not four numbers of 0 to 65535 (such as 1.2.3.4)"),
            ([jar, "-o", "out/A.exe", "--product-version", "1.2.3.65536"], 2,
             "--product-version 1.2.3.65536 is not four numbers of 0 to 65535 (such as 1.2.3.4)"),
            ([jar, "-o", "out/A.exe", "--file-version", "v1.2.3.4"], 2,
             "--file-version v1.2.3.4 is not four numbers of 0 to 65535 (such as 1.2.3.4)"),
            ([jar, "-o", "missing/A.exe", "--main", MAIN_CLASS], 1,
             "cannot write missing/A.exe: No such file or directory"),
            ([jar, "-o", "out/Folder.exe", "--main", MAIN_CLASS], 1, "cannot write out/Folder.exe: it is a folder"),
            # The jar's manifest names no main class, and nothing else does.
            ([jar, "-o", "out/A.exe"], 1, "no main class given: the jar's manifest has no Main-Class, and neither "
             "--main nor \"Main Class\" in --settings names one"),
            # A failed run leaves an existing output as it was.
            ([jar, "-o", "Existing.exe", "--icon", "picture.png"], 1, "picture.png is not an icon file (.ico)"),
        ]
        before = snapshot(self.work)
        for arguments, status, message in cases:
            result = self.koru_pack(*[a.replace(self.work + "/", "") for a in arguments])
            what = "koru-pack " + " ".join(arguments)
            self.expect(what + ": status", status, result.returncode)
            self.expect(what + ": standard error", "koru-pack: %s\n" % message, result.stderr.decode(errors="replace"))
            self.expect(what + ": standard output", b"", result.stdout)
            self.expect(what + ": files afterwards", before, snapshot(self.work))

    def built_in_settings(self, exe):
        return self.resource(exe, 10, 1).decode("utf-16-le")

    def manifest_jar(self, name, manifest=None, *jar_options):
        """A jar of the test's classes made by `jar` with the manifest text given (None: none)."""
        self.jar()  # compiles the classes
        jar = self.path(name)
        command = [os.path.join(self.java_home, "bin", "jar"), "--create", "--file", jar]
        if manifest is None:
            command.append("--no-manifest")
        else:
            with open(self.path(name + ".mf"), "w") as f:
                f.write(manifest)
            command += ["--manifest", self.path(name + ".mf")]
        self.tool(command + list(jar_options) + ["-C", self.path("classes"), "."])
        return jar

    def expect_manifest_pack(self, what, jar, arguments, printed, settings, runs=True):
        exe = self.path(what.replace(" ", "_") + ".exe")
        result = self.koru_pack(jar, "-o", exe, *arguments)
        self.expect(what + ": status and errors", (0, ""), (result.returncode, result.stderr.decode(errors="replace")))
        self.expect(what + ": lines printed", printed, result.stdout.decode(errors="replace"))
        if result.returncode == 0:
            self.expect(what + ": built-in settings", settings, self.built_in_settings(exe))
            if runs:
                self.java_runs(exe)

    def check_jar_manifest(self):
        """Jars made by `jar`: Main-Class and the module attributes are taken over from a deflated
        or stored manifest whose long values `jar` wrapped onto continuation lines; --main wins,
        --no-startup-cache leaves the cache off, a jar without a manifest needs --main."""
        opens = " ".join("java.base/java.%s" % p for p in ("lang", "util", "io", "net", "nio", "text", "time"))
        manifest = ("Main-Class: %s\nAdd-Opens: %s\nAdd-Exports: java.base/sun.nio.ch\n"
                    "Enable-Native-Access: ALL-UNNAMED\n" % (MAIN_CLASS, opens))
        deflated = self.manifest_jar("deflated.jar", manifest)
        stored = self.manifest_jar("stored.jar", manifest, "--no-compress")
        with zipfile.ZipFile(deflated) as z:
            text = z.read("META-INF/MANIFEST.MF").decode()
            self.expect("jar wrapped the long Add-Opens onto continuation lines", True, "\r\n " in text)
            self.expect("the manifest is deflated", zipfile.ZIP_DEFLATED, z.getinfo("META-INF/MANIFEST.MF").compress_type)
        with zipfile.ZipFile(stored) as z:
            self.expect("the manifest is stored", zipfile.ZIP_STORED, z.getinfo("META-INF/MANIFEST.MF").compress_type)
        head = "[Application]\r\nEmbedded Jar=Yes\r\n[Java Runtime Environment]\r\n"
        taken = ("Add Opens=%s\r\nAdd Exports=java.base/sun.nio.ch\r\nEnable Native Access=ALL-UNNAMED\r\n" % opens)
        lines = ("Add Opens=%s (from the jar's manifest, Add-Opens)\n"
                 "Add Exports=java.base/sun.nio.ch (from the jar's manifest, Add-Exports)\n"
                 "Enable Native Access=ALL-UNNAMED (from the jar's manifest, Enable-Native-Access)\n" % opens)
        main_line = "Main Class=%s (from the jar's manifest, Main-Class)\n" % MAIN_CLASS
        for what, jar in (("deflated", deflated), ("stored", stored)):
            self.expect_manifest_pack(what, jar, [], main_line + lines,
                                      head + "Main Class=%s\r\nStartup Cache=auto\r\n" % MAIN_CLASS + taken)
        self.expect_manifest_pack("main option wins", deflated, ["--main", MAIN_CLASS, "--no-startup-cache"], lines,
                                  head + "Main Class=%s\r\n" % MAIN_CLASS + taken)
        plain = self.manifest_jar("plain.jar", None)
        with zipfile.ZipFile(plain) as z:
            self.expect("a jar without a manifest", False, "META-INF/MANIFEST.MF" in z.namelist())
        self.expect_manifest_pack("no manifest", plain, ["--main", MAIN_CLASS], "",
                                  head + "Main Class=%s\r\nStartup Cache=auto\r\n" % MAIN_CLASS)

    def zipfile_jar(self, name, zip64=None):
        """The test's classes and a manifest written by Python's zipfile, the manifest last. With
        zip64 "extra fields", every size and offset is in a zip64 extra field; with "end record",
        the archive also ends with zip64 end records."""
        self.jar()
        jar = self.path(name)
        limit = zipfile.ZIP64_LIMIT
        if zip64:
            zipfile.ZIP64_LIMIT = 0  # zip64 records and extra fields for every size and offset
        try:
            with zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as z:
                for root, _, files in os.walk(self.path("classes")):
                    for file in files:
                        z.write(os.path.join(root, file), os.path.relpath(os.path.join(root, file), self.path("classes")))
                z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: %s\r\n\r\n" % MAIN_CLASS)
        finally:
            zipfile.ZIP64_LIMIT = limit
        if zip64 == "extra fields":
            # The 32-bit end record holds the true values: without the zip64 end record and its
            # locator before it, the archive is read through the extra fields alone.
            with open(jar, "rb") as f:
                data = f.read()
            with open(jar, "wb") as f:
                f.write(data[:data.rindex(b"PK\x06\x06")] + data[data.rindex(b"PK\x05\x06"):])
        return jar

    def check_jar_manifest_zipfile(self):
        """Jars written by Python's zipfile: the manifest not the first entry; zip64 extra fields
        for every size and offset. A zip64 end record is refused: its locator counts from the
        archive's start, so a Java runtime cannot find it after an executable (HotSpot shows it)."""
        head = "[Application]\r\nEmbedded Jar=Yes\r\n[Java Runtime Environment]\r\n"
        expected = head + "Main Class=%s\r\nStartup Cache=auto\r\n" % MAIN_CLASS
        line = "Main Class=%s (from the jar's manifest, Main-Class)\n" % MAIN_CLASS
        last = self.zipfile_jar("last.jar")
        with zipfile.ZipFile(last) as z:
            self.expect("the manifest is the last entry", "META-INF/MANIFEST.MF", z.namelist()[-1])
        self.expect_manifest_pack("manifest last", last, [], line, expected)
        extras = self.zipfile_jar("extras.jar", zip64="extra fields")
        with open(extras, "rb") as f:
            data = f.read()
        self.expect("zip64 extra fields but no zip64 end record", (True, False),
                    (data.count(b"\xff\xff\xff\xff") >= 3, b"PK\x06\x06" in data))
        self.expect_manifest_pack("zip64 extra fields", extras, [], line, expected)

        ended = self.zipfile_jar("zip64.jar", zip64="end record")
        shutil.copy(ended, self.path("zip64-after-bytes.jar"))
        with open(self.path("zip64-after-bytes.jar"), "r+b") as f:
            data = f.read()
            f.seek(0)
            f.write(b"\0" * 64 + data)
        java = self.run([os.path.join(self.java_home, "bin", "java"), "-cp", "zip64-after-bytes.jar", MAIN_CLASS])
        self.expect("HotSpot cannot read a zip64 archive after other bytes", 1, java.returncode)
        result = self.koru_pack("zip64.jar", "-o", "Zip64.exe")
        self.expect("zip64 end record: status and files", (1, False),
                    (result.returncode, os.path.exists(self.path("Zip64.exe"))))
        self.expect("zip64 end record: message", "koru-pack: zip64.jar is a zip64 archive (it has a zip64 end record), "
                    "which a Java runtime cannot read at the end of an executable; make it without zip64 (fewer "
                    "than 65535 entries, each below 4 GiB)\n", result.stderr.decode(errors="replace"))

    def check_jar_manifest_bad_inputs(self):
        """A damaged deflate stream and a manifest over 16 MiB: one line, status 1, no file."""
        self.jar()
        damaged = self.path("damaged.jar")
        with zipfile.ZipFile(damaged, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("META-INF/MANIFEST.MF", "Main-Class: %s\n" % MAIN_CLASS + "X-Padding: " + "p" * 2000 + "\n")
        with open(damaged, "r+b") as f:
            data = bytearray(f.read())
            header = data.index(b"META-INF/MANIFEST.MF") + len("META-INF/MANIFEST.MF")
            data[header:header + 8] = b"\xff" * 8  # a reserved block type at once
            f.seek(0)
            f.write(data)
        huge = self.path("huge.jar")
        with zipfile.ZipFile(huge, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("META-INF/MANIFEST.MF", "Main-Class: %s\n" % MAIN_CLASS + "X: " + "x" * (16 << 20) + "\n")
        size = 16 * 1024 * 1024
        cases = [
            ("damaged.jar", "damaged.jar has a manifest that is damaged (its compressed data does not inflate to its size)"),
            ("huge.jar", "huge.jar has a manifest that is larger than %d bytes (%d)" % (size, size + len(MAIN_CLASS) + 17)),
        ]
        before = snapshot(self.work)
        for jar, message in cases:
            result = self.koru_pack(jar, "-o", "App.exe")
            self.expect(jar + ": status", 1, result.returncode)
            self.expect(jar + ": standard error", "koru-pack: %s\n" % message, result.stderr.decode(errors="replace"))
            self.expect(jar + ": standard output", b"", result.stdout)
            self.expect(jar + ": files afterwards", before, snapshot(self.work))

    def images(self, *specs):
        """Image files written by the Java runtime's ImageIO: (format, width, height, name) each."""
        if not os.path.exists(self.path("images", "MakeImages.class")):
            os.makedirs(self.path("images"), exist_ok=True)
            with open(self.path("images", "MakeImages.java"), "w") as f:
                f.write(IMAGE_SOURCE)
            self.tool([os.path.join(self.java_home, "bin", "javac"), "-d", self.path("images"),
                       self.path("images", "MakeImages.java")])
        arguments = []
        for format, width, height, name in specs:
            arguments += [format, str(width), str(height), self.path(name)]
        self.tool([os.path.join(self.java_home, "bin", "java"), "-Djava.awt.headless=true", "-cp", self.path("images"),
                   "MakeImages"] + arguments)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def check_splash(self):
        """--splash stores a PNG with transparency, a BMP and a JPEG (told by its bytes, whatever
        its name) as RCDATA 2, language neutral, byte for byte as wrestool reads it back. Without
        --splash the image the jar manifest's SplashScreen-Image names is taken, with a line
        saying so; --splash wins over it."""
        self.images(("png", 120, 80, "splash.png"), ("bmp", 64, 48, "splash.bmp"), ("jpg", 100, 60, "splash.jpg"))
        shutil.copy(self.path("splash.jpg"), self.path("jpeg-named.png"))
        for name in ("splash.png", "splash.bmp", "jpeg-named.png"):
            exe = self.path(name.replace(".", "-") + ".exe")
            result = self.koru_pack(self.jar(), "-o", exe, "--main", MAIN_CLASS, "--splash", name)
            self.expect(name + ": status, output and errors", (0, b"", b""),
                        (result.returncode, result.stdout, result.stderr))
            self.expect_in(name + ": wrestool --list", "--type=10 --name=2 --language=0 ", self.wrestool_list(exe))
            self.expect(name + ": the resource is the file", self.read(name), self.resource(exe, 10, 2))
        self.java_runs(self.path("splash-png.exe"))

        os.makedirs(self.path("jar-images", "images"))
        shutil.copy(self.path("splash.png"), self.path("jar-images", "images", "splash.png"))
        jar = self.manifest_jar("splash.jar", "Main-Class: %s\nSplashScreen-Image: images/splash.png\n" % MAIN_CLASS,
                                "-C", self.path("jar-images"), "images")
        lines = ("Main Class=%s (from the jar's manifest, Main-Class)\n" % MAIN_CLASS +
                 "Splash image images/splash.png (from the jar's manifest, SplashScreen-Image)\n")
        for what, arguments, printed, image in (("from the manifest", [], lines, "splash.png"),
                                                ("--splash wins", ["--splash", "splash.bmp"],
                                                 lines.splitlines(True)[0], "splash.bmp")):
            exe = self.path(what.replace(" ", "_") + ".exe")
            result = self.koru_pack(jar, "-o", exe, *arguments)
            self.expect(what + ": status and errors", (0, b""), (result.returncode, result.stderr))
            self.expect(what + ": lines printed", printed, result.stdout.decode(errors="replace"))
            self.expect(what + ": the resource", self.read(image), self.resource(exe, 10, 2))

    def check_splash_bad_inputs(self):
        """A damaged, oversized or unknown splash image, or a manifest naming an entry the jar does
        not hold: one line naming the file and the reason, status 1, no file written."""
        self.images(("png", 64, 64, "good.png"), ("jpg", 64, 64, "good.jpg"), ("png", 2049, 16, "wide.png"),
                    ("bmp", 2048, 1366, "huge.bmp"), ("gif", 16, 16, "picture.gif"))
        png = bytearray(self.read("good.png"))
        png[png.index(b"IDAT") + 10] ^= 0x40
        with open(self.path("damaged.png"), "wb") as f:
            f.write(png)
        with open(self.path("cut.jpg"), "wb") as f:
            f.write(self.read("good.jpg")[:-100])
        self.manifest_jar("named.jar", "Main-Class: %s\nSplashScreen-Image: images/missing.png\n" % MAIN_CLASS)
        huge = os.path.getsize(self.path("huge.bmp"))
        self.expect("huge.bmp lies over 8 MiB", True, huge > 8 << 20)
        limit = ", larger than a splash image may be (at most "
        cases = [
            (["app.jar", "--splash", "damaged.png"], "splash image damaged.png is a damaged PNG image (the CRC of "
             "chunk IDAT does not match)"),
            (["app.jar", "--splash", "cut.jpg"], "splash image cut.jpg is a damaged JPEG image (it ends before its EOI "
             "marker: the file is cut short)"),
            (["app.jar", "--splash", "wide.png"], "splash image wide.png is an image of 2049 x 16 pixels" + limit +
             "2048 x 2048)"),
            (["app.jar", "--splash", "huge.bmp"], "splash image huge.bmp is %d bytes" % huge + limit + "8 MiB)"),
            (["app.jar", "--splash", "picture.gif"], "splash image picture.gif is not a PNG, BMP or JPEG image (told "
             "by its first bytes, whatever its name)"),
            (["named.jar"], "named.jar has no entry images/missing.png, the splash image its manifest names "
             "(SplashScreen-Image)"),
        ]
        before = snapshot(self.work)
        for arguments, message in cases:
            result = self.koru_pack(*arguments, "-o", "App.exe", "--main", MAIN_CLASS)
            what = " ".join(arguments)
            self.expect(what + ": status", 1, result.returncode)
            self.expect(what + ": standard error", "koru-pack: %s\n" % message, result.stderr.decode(errors="replace"))
            self.expect(what + ": standard output", b"", result.stdout)
            self.expect(what + ": files afterwards", before, snapshot(self.work))

    def check_help_and_version(self):
        """--help names every option; --version prints the tool's own version."""
        result = self.koru_pack("--help")
        self.expect("--help status", 0, result.returncode)
        text = result.stdout.decode()
        for option in ("-o FILE", "--main", "--settings", "--icon", "--file-version", "--product-version",
                       "--product-name", "--company", "--description", "--copyright", "--gui", "--require-admin",
                       "--no-startup-cache", "--utf8", "--dpi-aware", "--splash", "--help", "--version"):
            self.expect_in("--help", option, text)
        result = self.koru_pack("--version")
        self.expect("--version", (0, b""), (result.returncode, result.stderr))
        self.expect("--version output", True, re.fullmatch(rb"koru-pack \d+\.\d+\.\d+\n", result.stdout) is not None)

    def check_readme_line(self):
        """README's packaging line, run as written after scripts/build, makes a working App.exe."""
        with open(os.path.join(self.source_dir, "README.md")) as f:
            readme = f.read()
        lines = [l.strip() for l in readme.splitlines() if l.strip().startswith("build/pack/koru-pack ")]
        if not lines:
            self.problems.append("README has no line that starts with build/pack/koru-pack")
            return
        release = os.path.join(self.source_dir, "build", "pack", "koru-pack")
        if not os.path.exists(release):
            self.problems.append("%s is missing: run bash scripts/build first" % release)
            return
        os.symlink(os.path.join(self.source_dir, "build"), self.path("build"))
        result = self.run(["bash", "-c", lines[0]])
        self.expect("README line %r: status and errors" % lines[0], (0, b""), (result.returncode, result.stderr))
        output = re.search(r"-o (\S+)", lines[0]).group(1)
        main = re.search(r"--main (\S+)", lines[0]).group(1)
        java = self.run([os.path.join(self.java_home, "bin", "java"), "-cp", output, main])
        self.expect("java -cp %s %s" % (output, main), (0, "Hello from %s\n" % output),
                    (java.returncode, java.stdout.decode(errors="replace")))


CHECKS = {name[len("check_"):]: getattr(Check, name) for name in dir(Check) if name.startswith("check_")}


def png(size):
    """A size x size RGBA PNG: a diagonal gradient."""
    rows = b"".join(b"\0" + b"".join(bytes((x * 255 // size, y * 255 // size, 128, 255)) for x in range(size))
                    for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def snapshot(folder):
    """Every file below the folder with its content."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
        for name in dirs:
            out[os.path.relpath(os.path.join(root, name), folder) + "/"] = None
    return out


def run_checks(description, checks, make_check, extra_options=()):
    """The command line of a check script: --list, or one check run in a fresh work folder."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--pack")
    parser.add_argument("--source-dir")
    parser.add_argument("--java-home", default="/usr/lib/jvm/java-17-openjdk-amd64")
    parser.add_argument("--work-dir")
    for option in extra_options:
        parser.add_argument(option)
    parser.add_argument("check", nargs="?", choices=sorted(checks))
    options = parser.parse_args()
    if options.list:
        print("\n".join(sorted(checks)))
        return 0
    if not (options.pack and options.source_dir and options.work_dir and options.check):
        parser.error("--pack, --source-dir, --work-dir and a check are needed")
    shutil.rmtree(options.work_dir, ignore_errors=True)
    os.makedirs(options.work_dir)
    check = make_check(options)
    try:
        checks[options.check](check)
    except (RuntimeError, subprocess.SubprocessError, OSError) as error:
        check.problems.append("could not run: %s" % error)
    if check.problems:
        print("FAIL %s" % options.check)
        for problem in check.problems:
            print("  " + problem.replace("\n", "\n  "))
        print("  work folder kept: %s" % options.work_dir)
        return 1
    print("ok   %s" % options.check)
    shutil.rmtree(options.work_dir, ignore_errors=True)
    return 0


def main():
    return run_checks(__doc__, CHECKS, Check)


if __name__ == "__main__":
    sys.exit(main())

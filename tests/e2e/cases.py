"""The end-to-end cases: one Case per run of koru.exe (see harness.py for the fields).

Unless a case says otherwise, the executable is App.exe in the case folder {dir}, App.ini names
the stand-in runtime {dir}\\rt ("JRE Path") and the main class Main, found in {dir}\\classes.
"""

import os
import re
import shutil
import struct
import time

from harness import (Case, DialogCase, PackCase, ServiceCase, SingleInstanceCase, SplashCase, SPLASH_IMAGE, png_image, COMPANION, FAILURE, JVM, JVM_ARM64, JVM_WITHOUT_CREATE, JVM_WITHOUT_DEFAULT_ARGS,
                     BASE_PATH, error_line, expect, not_found_line)

RT_JVM = r"{dir}\rt\bin\server\jvm.dll"
CLASS_PATH = r"-Djava.class.path={dir}\classes;"
MIB = 1024 * 1024

MAIN_CLASS_MISSING = error_line("Main class was not specified in INI file.")
# No runtime anywhere, and no display for the dialog: the dialog's text and link on the console.
NOT_FOUND = not_found_line()
NO_MAIN_METHOD = error_line("No main method found in specified class.\n")


def class_not_found(name):
    return error_line("Could not find the main class %s.\n" % name)


def jvm_not_created(reason):
    return error_line("JNI exception: failed to create the Java VM\nReason: %s.\n" % reason)


CASES = []


def case(**fields):
    CASES.append(Case(**fields))


# --- Settings file and the main class ------------------------------------------------------------

case(name="no_ini_file", no_ini=True,
     stdout=MAIN_CLASS_MISSING, status=FAILURE, expect_log=False)

case(name="main_class_empty", ini={"Java Runtime Environment": {"Main Class": ""}},
     stdout=MAIN_CLASS_MISSING, status=FAILURE, expect_log=False)

# A value found only in the append section comes back after one blank, and the class is looked
# up under that name: the setting is found (no message 210), the class " Main" is not.
case(name="main_class_only_in_append_section",
     ini_text="[Java Runtime Environment]\nJRE Path={dir}\\rt\n"
              "[Java Runtime Environment+]\nMain Class=Main\n"
              "[Class Path]\nClass Path=\\classes\n",
     stdout=class_not_found(" Main"), status=FAILURE, classes=[(" Main", False)], main_called=False)

# INI section and key names match without regard to case; "." in "Main Class" becomes "/".
case(name="ini_names_in_other_case",
     ini_text="[JAVA runtime ENVIRONMENT]\nmain CLASS=com.example.Main\njre path={dir}\\rt\n"
              "[class path]\nCLASS PATH=\\classes\n",
     files={"classes/com/example/Main.class": b""},
     classes=[("com/example/Main", True)], main_called=True, args_seen=[])

# An INI file saved as UTF-8 with its byte-order mark is read as UTF-8: the first section is
# found behind the mark, and its values keep their letters (handed over in the ANSI code page).
case(name="ini_file_in_utf8_with_byte_order_mark", no_ini=True,
     files={"App.ini": "\ufeff[Java Runtime Environment]\r\nJRE Path={dir}\\rt\r\nMain Class=Main\r\n"
                       "Virtual Machine Parameters=-Dname=gr\u00fc\u00dfe\r\n"
                       "[Class Path]\r\nClass Path=\\classes\r\n"},
     options=[CLASS_PATH, "-Dname=gr\u00fc\u00dfe"], main_called=True)

# A value longer than the first read buffer is read in full (255 units is the first to need the
# buffer doubled).
for length in (254, 255, 256, 1000):
    case(name="long_ini_value_%d" % length, ini={"Application": {"Cmd": "v" * length}}, args_seen=["v" * length])

# Keywords compare exactly: "Service" is no service, the launch runs as an application.
case(name="application_type_in_other_case", ini={"Application": {"Application Type": "Service"}},
     main_called=True)

# A keyword found only in an append section comes back after one blank and so matches nothing:
# " service" is an application, " server" the client library.
case(name="application_type_only_in_append_section",
     ini={"Application+": {"Application Type": "service"}}, main_called=True)

# The single-instance reader compares as exactly: " service" from an append section is no
# service, so "Single Instance" is read and the mode is on; " yes" from there leaves it off.
for name, ini, handed in [
        ("on_with_application_type_only_in_append_section",
         {"Application": {"Single Instance": "yes"}, "Application+": {"Application Type": "service"}}, True),
        ("off_when_only_in_append_section", {"Application+": {"Single Instance": "yes"}}, False)]:
    CASES.append(SingleInstanceCase(
        name="single_instance_" + name, ini=ini, script="secondary_main int 6\nmain wait_file release\n",
        seconds=[("s", 6 if handed else 0)], handed=[["s"]] if handed else [],
        release_while_waiting=not handed, loaded=1 if handed else 2))

# The version limits as the runtime-not-found line states them: "any" is no limit on either side,
# a maximum without digits is none either, and the fill makes a short maximum the top of its
# series, so only one written out in full equals a minimum.
for name, limits, requirement in [
        ("any_and_any", ("any", "any"), "(latest version)"),
        ("minimum_any", ("any", "1.8"), "(maximum version 1.8)"),
        ("maximum_any", ("1.6.0_22", "any"), "(minimum version 1.6.0.22)"),
        ("maximum_without_digits", ("1.5", "latest"), "(minimum version 1.5)"),
        ("short_limits_alike", ("1.5", "1.5"), "(version between 1.5 and 1.5)"),
        ("maximum_written_out", ("1.5", "1.5.0.0"), "(version 1.5 is required)")]:
    case(name="version_limits_" + name,
         ini={"Java Runtime Environment": {"JRE Path": r"{dir}\nothing", "Minimum Version": limits[0],
                                           "Maximum Version": limits[1]}},
         stdout=not_found_line(requirement), status=FAILURE, expect_log=False)

# "Product Information" has no append section: product name and code placed there are not read,
# so the per-user file under their folders (which names no runtime) is not the one consulted.
case(name="product_information_only_in_append_section",
     ini={"Product Information+": {"Product Name": "My Tool", "Product Code": "{1234}"}},
     files={"appdata/My Tool/{1234}/App.ini": "[Java Runtime Environment]\nJRE Path={dir}\\nothing\n"},
     env_seen={"KORU_JVM_HOME": r"{dir}\rt"}, main_called=True)

BOTH_VMS = {"rt/bin/client/jvm.dll": JVM, "rt/bin/server/jvm.dll": JVM}
for name, ini in [("in_other_case", {"Java Runtime Environment": {"JVM Type": "Server"}}),
                  ("only_in_append_section", {"Java Runtime Environment+": {"JVM Type": "server"}})]:
    case(name="jvm_type_" + name, files=BOTH_VMS, ini=ini, log_at="rt/bin/client",
         env_seen={"KORU_JVM_PATH": r"{dir}\rt\bin\client\jvm.dll"}, main_called=True)

# Yes-flags take "Yes" in any case and nothing else: not "true", "1" or "on", nor the " yes" that
# an append section gives. "Embedded Jar" puts the executable after the class path entries.
for name, value, ini_section, with_exe in [
        ("mixed_case", "yES", "Application", True),
        ("true", "true", "Application", False),
        ("one", "1", "Application", False),
        ("on", "on", "Application", False),
        ("only_in_append_section", "yes", "Application+", False)]:
    case(name="embedded_jar_" + name, ini={ini_section: {"Embedded Jar": value}},
         options=[CLASS_PATH + ("{exe}" if with_exe else "")], main_called=True)

def check_no_dot(run):
    return ["the case folder %s holds a dot, so this case proves nothing" % run.folder] if "." in run.folder else []


# Without any "." in the executable's path there is no settings file name: -1 and no message,
# even with a complete App.ini beside it.
case(name="exe_path_without_dot", exe="App", no_ini=True,
     files={"App.ini": "[Java Runtime Environment]\nJRE Path={dir}\\rt\nMain Class=Main\n"
                       "[Class Path]\nClass Path=\\classes\n"},
     stdout="", status=FAILURE, expect_log=False, log_at="rt/bin/server", check=check_no_dot)

# A service started from a console cannot reach the service control manager: no message, and
# the status is ERROR_FAILED_SERVICE_CONTROLLER_CONNECT (Wine takes about ten seconds to say so).
case(name="service_started_from_console", ini={"Application": {"Application Type": "service"}},
     stdout="", status=1063, expect_log=False)

# --- Where the runtime comes from ---------------------------------------------------------------

PER_USER_INI = "appdata/My Tool/{1234}/App.ini"
PRODUCT = {"Product Information": {"Product Name": "My: Tool", "Product Code": "{1234}"}}

# The per-user file's "JRE Path" wins over the main INI's, which names another valid runtime.
case(name="jre_path_from_per_user_file",
     ini=dict(PRODUCT, **{"Java Runtime Environment": {"JRE Path": r"{dir}\other"}}),
     files={"other/bin/server/jvm.dll": JVM, PER_USER_INI: "[Java Runtime Environment]\nJRE Path={dir}\\rt\n"},
     log_at="rt/bin/server", env_seen={"KORU_JVM_PATH": RT_JVM, "KORU_JVM_HOME": r"{dir}\rt"},
     main_called=True)

# A per-user file without "JRE Path" gives an empty one: the main INI's is not consulted, and with
# no other source the launch fails.
case(name="per_user_file_without_jre_path",
     ini=PRODUCT, files={PER_USER_INI: "[Java Runtime Environment]\nMinimum Version=1.8\n"},
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# A relative "JRE Path" is resolved in the executable's folder with "Override WorkingDir", and
# the library path stays relative.
RELATIVE = {"app/rt/bin/server/jvm.dll": JVM, "app/classes/Main.class": b"",
            "rt/bin/server/jvm.dll": None, "classes/Main.class": None}
case(name="relative_jre_path_with_override_workingdir", exe="app/App.exe", files=RELATIVE,
     ini={"Java Runtime Environment": {"JRE Path": "rt"}, "Application": {"Override WorkingDir": "yes"}},
     cwd="{dir}", cwd_seen=r"{dir}\app", main_called=True,
     env_seen={"KORU_JVM_PATH": r"rt\bin\server\jvm.dll", "KORU_JVM_HOME": "rt",
               "Path": BASE_PATH + r";rt\bin"},
     options=[r"-Djava.class.path={dir}\app\classes;"])

case(name="relative_jre_path_without_override_workingdir", exe="app/App.exe", files=RELATIVE,
     ini={"Java Runtime Environment": {"JRE Path": "rt"}}, cwd="{dir}",
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# An executable at the root of a drive makes the bare drive name the current folder: the root
# itself, where the relative "JRE Path" is found (the case folder is drive R: for the run).
case(name="override_workingdir_at_drive_root", drive="R", files={"work/.keep": ""}, cwd=r"{dir}\work",
     ini={"Java Runtime Environment": {"JRE Path": "rt"}, "Application": {"Override WorkingDir": "yes"}},
     cwd_seen="R:\\", main_called=True, options=[r"-Djava.class.path=R:\classes;"],
     env_seen={"KORU_JVM_PATH": r"rt\bin\server\jvm.dll", "KORU_JVM_HOME": "rt"})

# The private runtime: the executable's folder itself, else its jre64 folder.
NO_JRE_PATH = {"Java Runtime Environment": {"JRE Path": None}}
case(name="private_runtime_in_exe_folder", ini=NO_JRE_PATH,
     files={"rt/bin/server/jvm.dll": None, "bin/java.dll": b"", "bin/server/jvm.dll": JVM},
     env_seen={"KORU_JVM_PATH": r"{dir}\bin\server\jvm.dll", "KORU_JVM_HOME": "{dir}"}, main_called=True)

case(name="private_runtime_in_jre64", ini=NO_JRE_PATH,
     files={"rt/bin/server/jvm.dll": None, "jre64/bin/java.dll": b"", "jre64/bin/server/jvm.dll": JVM},
     env_seen={"KORU_JVM_PATH": r"{dir}\jre64\bin\server\jvm.dll", "KORU_JVM_HOME": r"{dir}\jre64"},
     main_called=True)

# With bin\java.dll in the executable's folder that folder is the Java home, and jre64 is not
# looked at even though it holds a runtime; a folder named jre is never looked at.
case(name="exe_folder_java_home_hides_jre64", ini=NO_JRE_PATH,
     files={"rt/bin/server/jvm.dll": None, "bin/java.dll": b"",
            "jre64/bin/java.dll": b"", "jre64/bin/server/jvm.dll": JVM},
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

case(name="jre_folder_beside_exe_not_searched", ini=NO_JRE_PATH,
     files={"rt/bin/server/jvm.dll": None, "jre/bin/java.dll": b"", "jre/bin/server/jvm.dll": JVM},
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# "JRE Path" naming a folder without a runtime falls through to the other sources silently.
case(name="no_runtime_found", ini={"Java Runtime Environment": {"JRE Path": r"{dir}\nothing"}},
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# "JVM Type" picks the library inside the Java home.
case(name="jvm_type_default_takes_client", files=BOTH_VMS, log_at="rt/bin/client",
     env_seen={"KORU_JVM_PATH": r"{dir}\rt\bin\client\jvm.dll", "KORU_JVM_HOME": r"{dir}\rt"})
case(name="jvm_type_server_takes_server", files=BOTH_VMS, log_at="rt/bin/server",
     ini={"Java Runtime Environment": {"JVM Type": "server"}},
     env_seen={"KORU_JVM_PATH": RT_JVM, "KORU_JVM_HOME": r"{dir}\rt"})

# --- The paired product -------------------------------------------------------------------------

def pe_image(machine):
    """The headers of a PE DLL for the given machine: enough for the launcher's test of the
    machine field (and for the loader to refuse it), no code at all."""
    dos_header = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40)
    file_header = struct.pack("<4sHHIIIHH", b"PE\0\0", machine, 0, 0, 0, 0, 0xE0, 0x2102)
    optional_header = struct.pack("<H", 0x10B) + bytes(0xE0 - 2)  # PE32
    return dos_header + file_header + optional_header


X86_JVM = pe_image(0x014C)
X86_RT = {"rt/bin/server/jvm.dll": X86_JVM}
HIGH_CODE = 0xC0000123


def pair_ini(product, return_code=None, **application):
    return {"Application": dict(application, **{"Pair Product": product, "Pair Return Code": return_code})}


def companion(folder, code=None, hold=False):
    """A companion in folder, ending with code (hex in exitcode.txt), held until released."""
    files = {folder + "/companion.exe": COMPANION}
    if code is not None:
        files[folder + "/exitcode.txt"] = "%X" % code
    if hold:
        files[folder + "/hold"] = b""
    return files


def wait_for_file(path, seconds=30):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def check_companions(started=None, command_line=None, not_started=(), held=False):
    """The companion in the folder started saw exactly command_line as its command line (any
    command line when None); the ones in not_started never ran. A held companion must still run
    when the launcher has ended: the check then releases it. Every started companion is waited for, so that its folder can go."""
    def check(run):
        problems = []
        if started is not None:
            folder = os.path.join(run.folder, started)
            if not wait_for_file(os.path.join(folder, "cmdline.txt")):
                problems.append("the companion in %s did not start" % started)
            elif command_line is not None:
                # Windows gives a process started without a command line its application name as
                # it stands; Wine gives it the name in quotes, blanks or not.
                path = run.fill(command_line).encode("utf-8")
                with open(os.path.join(folder, "cmdline.txt"), "rb") as f:
                    seen = f.read()
                if seen not in (path, b'"' + path + b'"'):
                    expect(problems, "the companion's command line", path, seen)
            if held:
                if os.path.exists(os.path.join(folder, "ended.txt")):
                    problems.append("the held companion ended before the launcher did")
                os.remove(os.path.join(folder, "hold"))
            if not wait_for_file(os.path.join(folder, "ended.txt")):
                problems.append("the companion in %s did not end" % started)
        for folder in not_started:
            if os.path.exists(os.path.join(run.folder, folder, "cmdline.txt")):
                problems.append("the companion in %s was started" % folder)
        return problems
    return check


PAIR = r"{dir}\pair\companion.exe"

# A "JRE Path" naming a 32-bit runtime with "Pair Product" set: the companion starts with its own
# path as its whole command line, none of the launcher's arguments, and the 32-bit library is never
# loaded. Without "Pair Return Code" the launcher ends at once with 0 and does not wait: the
# companion is held until the launcher has ended (a launcher that waited would run into the
# timeout).
case(name="pair_product_started_for_x86_jre_path", files=dict(X86_RT, **companion("pair", HIGH_CODE, hold=True)),
     ini=pair_ini(PAIR), args='first "second arg"', stdout="", status=0, expect_log=False, timeout_ms=15000,
     check=check_companions("pair", PAIR, held=True))

# "Pair Return Code" is a yes-flag, case ignored: the companion's exit code, all 32 bits, becomes
# the launcher's. Any other text leaves it at 0. A path with blanks reaches the companion unquoted.
PAIR_WITH_BLANK = r"{dir}\pair dir\companion.exe"
# (Case folder names differ in more than case: Wine finds files without regard to case.)
for name, flag, status in [("yes", "yes", HIGH_CODE), ("upper_yes", "YES", HIGH_CODE),
                           ("mixed_yes", "Yes", HIGH_CODE), ("no", "No", 0), ("true", "true", 0)]:
    case(name="pair_return_code_" + name, files=dict(X86_RT, **companion("pair dir", HIGH_CODE)),
         ini=pair_ini(PAIR_WITH_BLANK, flag), args='-x "y z"', stdout="", status=status, expect_log=False,
         check=check_companions("pair dir", PAIR_WITH_BLANK))

# A companion that cannot be started gives no message and 0, even with "Pair Return Code".
case(name="pair_product_missing", files=X86_RT, ini=pair_ini(r"{dir}\pair\missing.exe", "yes"),
     stdout="", status=0, expect_log=False)

# A relative "Pair Product" is resolved against the current folder: the one the launcher was
# started in, or with "Override WorkingDir" the executable's folder. A companion waits in each
# place, each with its own exit code; the path text itself is the command line.
case(name="relative_pair_product", cwd=r"{dir}\work",
     files=dict(X86_RT, **companion("work/pair", 0x11), **companion("pair", 0x22)),
     ini=pair_ini(r"pair\companion.exe", "yes"), stdout="", status=0x11, expect_log=False,
     check=check_companions("work/pair", r"pair\companion.exe", not_started=("pair",)))

case(name="relative_pair_product_with_override_workingdir", exe="app/App.exe",
     files=dict(X86_RT, **companion("app/pair", 0x22), **companion("pair", 0x11)),
     ini=pair_ini(r"pair\companion.exe", "yes", **{"Override WorkingDir": "Yes"}),
     stdout="", status=0x22, expect_log=False,
     check=check_companions("app/pair", r"pair\companion.exe", not_started=("pair",)))

# A service hands over as an application does: the service thread starts the companion as a
# process of its own and, not waiting for it, reports the service stopped while the companion
# still runs.
CASES.append(ServiceCase(
    name="service_paired_product_started", files=dict(X86_RT, **companion("pair", 0x2A, hold=True)),
    ini=pair_ini(PAIR, **{"Application Type": "service"}), args="x", start_args=["a"],
    states=("RUNNING?", "STOPPED"), expect_log=False, check=check_companions("pair", PAIR, held=True)))

# A 64-bit runtime named by "JRE Path" runs in the launcher, "Pair Product" or not.
case(name="pair_product_with_x64_jre_path", files=companion("pair", 0x22), ini=pair_ini(PAIR, "yes"),
     main_called=True, check=check_companions(not_started=("pair",)))


def load_failed(path):
    return error_line("Failed to load Java VM library: %s (errno = 193).\n" % path)


# A 32-bit runtime is loaded like any other (and fails) when it is the private runtime folder's,
# even with "Pair Product" set, or when no "Pair Product" is set.
case(name="private_x86_runtime_not_handed_over", ini=dict(NO_JRE_PATH, **pair_ini(PAIR, "yes")),
     files=dict({"rt/bin/server/jvm.dll": None, "bin/java.dll": b"", "bin/server/jvm.dll": X86_JVM},
                **companion("pair", 0x22)),
     stdout=load_failed(r"{dir}\bin\server\jvm.dll"), status=FAILURE, expect_log=False,
     check=check_companions(not_started=("pair",)))

case(name="x86_jre_path_without_pair_product", files=X86_RT, ini=pair_ini(None, "yes"),
     stdout=load_failed(RT_JVM), status=FAILURE, expect_log=False)

# --- Runtimes from the registry -----------------------------------------------------------------

# The cases add version keys under HKEY_LOCAL_MACHINE for their run only (the harness deletes them
# afterwards) and name no "JRE Path"; their runtimes lie in the case folder.
JAVASOFT_JRE = r"Software\JavaSoft\Java Runtime Environment" + "\\"
JAVASOFT_JDK = r"Software\JavaSoft\Java Development Kit" + "\\"
NO_RT = {"rt/bin/server/jvm.dll": None}
TWO_JRES = dict(NO_RT, **{"jre6/bin/client/jvm.dll": JVM, "jre8/bin/server/jvm.dll": JVM})
TWO_JRE_KEYS = [(JAVASOFT_JRE + "1.6.0_22", r"{dir}\jre6", False),
                (JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False)]


def not_loaded(*folders):
    """The stand-ins in these folders were never loaded."""
    def check(run):
        return ["the stand-in in %s was loaded" % folder for folder in folders
                if os.path.exists(os.path.join(run.folder, folder, "jvm.log"))]
    return check


# The newest runtime within the limits wins; the limits default to none at all.
case(name="registry_newest_runtime", ini=NO_JRE_PATH, files=TWO_JRES, registry=TWO_JRE_KEYS,
     log_at="jre8/bin/server", main_called=True,
     env_seen={"KORU_JVM_PATH": r"{dir}\jre8\bin\server\jvm.dll", "KORU_JVM_HOME": r"{dir}\jre8"},
     check=not_loaded("jre6/bin/client"))

# "Maximum Version" 1.7 leaves the 1.6 runtime; so does "Preferred versions" 1.6 without limits.
for name, settings in [("maximum_version", {"Maximum Version": "1.7"}),
                       ("preferred_version", {"Preferred versions": "1.7;1.6"})]:
    case(name="registry_" + name, ini={"Java Runtime Environment": dict(settings, **{"JRE Path": None})},
         files=TWO_JRES, registry=TWO_JRE_KEYS, log_at="jre6/bin/client", main_called=True,
         env_seen={"KORU_JVM_PATH": r"{dir}\jre6\bin\client\jvm.dll"}, check=not_loaded("jre8/bin/server"))

# The limits apply to registry runtimes only: a "JRE Path" runtime outside them (its release file
# says 1.6) wins over a registry runtime within them.
case(name="registry_jre_path_outside_limits_wins",
     ini={"Java Runtime Environment": {"Minimum Version": "1.8", "Maximum Version": "1.8"}},
     files={"rt/release": 'JAVA_VERSION="1.6.0_22"\r\n', "jre8/bin/server/jvm.dll": JVM},
     registry=[(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False)], log_at="rt/bin/server",
     main_called=True, check=not_loaded("jre8/bin/server"))

# A private folder holding bin\java.dll but no library for "JVM Type" (a client VM for server)
# gives way to the registry.
case(name="registry_after_private_folder_without_usable_vm",
     ini={"Java Runtime Environment": {"JRE Path": None, "JVM Type": "server"}},
     files=dict(NO_RT, **{"bin/java.dll": b"", "bin/client/jvm.dll": JVM, "jre8/bin/server/jvm.dll": JVM}),
     registry=[(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False)], log_at="jre8/bin/server",
     main_called=True, env_seen={"KORU_JVM_HOME": r"{dir}\jre8"}, check=not_loaded("bin/client"))

# A JDK's Java home is its jre folder; the JDK folder itself is not probed.
case(name="registry_jdk_runtime", ini=NO_JRE_PATH,
     files=dict(NO_RT, **{"jdk/jre/bin/server/jvm.dll": JVM, "jdk/bin/server/jvm.dll": JVM}),
     registry=[(JAVASOFT_JDK + "1.8.0_301", r"{dir}\jdk", False)], log_at="jdk/jre/bin/server",
     main_called=True, env_seen={"KORU_JVM_HOME": r"{dir}\jdk\jre"}, check=not_loaded("jdk/bin/server"))

# Which trees are read and how their runtimes rank: "JVM Source" outside its four keywords (case
# counts) reads no tree; "VM Provider" favor_ibm ranks an IBM 1.5 above a JavaSoft 1.6; with
# "JVM Type" favor_server a JDK whose runtime has a server VM ranks above a newer JRE, whose
# tree is probed as client.
IBM_JRE = r"Software\IBM\Java2 Runtime Environment" + "\\"
for name, settings, homes, keys, selected in [
        ("jvm_source_not_a_keyword", {"JVM Source": "JDK"}, {"jre8/bin/server/jvm.dll": JVM},
         [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False)], None),
        ("jvm_source_in_other_case", {"JVM Source": "favor_jre"}, {"jre8/bin/server/jvm.dll": JVM},
         [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False)], None),
        ("vm_provider_favor_ibm", {"VM Provider": "favor_ibm"},
         {"jre6/bin/server/jvm.dll": JVM, "ibm5/bin/server/jvm.dll": JVM},
         [(JAVASOFT_JRE + "1.6.0_22", r"{dir}\jre6", False), (IBM_JRE + "1.5.0", r"{dir}\ibm5", False)],
         "ibm5/bin/server"),
        ("favor_server_ranks_server_vm_first", {"JVM Type": "favor_server"},
         {"jre6/bin/client/jvm.dll": JVM, "jre6/bin/server/jvm.dll": JVM, "jdk6/jre/bin/server/jvm.dll": JVM},
         [(JAVASOFT_JRE + "1.6.0_22", r"{dir}\jre6", False), (JAVASOFT_JDK + "1.6.0_20", r"{dir}\jdk6", False)],
         "jdk6/jre/bin/server")]:
    outcome = (dict(log_at=selected, main_called=True) if selected
               else dict(stdout=NOT_FOUND, status=FAILURE, expect_log=False))
    case(name="registry_" + name, ini={"Java Runtime Environment": dict(settings, **{"JRE Path": None})},
         files=dict(NO_RT, **homes), registry=keys,
         check=not_loaded(*[folder + "/bin/" + vm for folder in ("jre6", "jre8", "ibm5") for vm in ("client", "server")
                            if not (selected or "").startswith(folder)]), **outcome)

# A runtime known only to the 32-bit registry is the paired product's: the companion starts and
# no library is loaded, whatever its machine. Without "Pair Product" the 32-bit view is not
# searched at all.
REG32 = dict(NO_RT, **{"rt32/bin/client/jvm.dll": X86_JVM})
REG32_KEYS = [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\rt32", True)]
for suffix, image in [("", X86_JVM), ("_x64_library", JVM)]:
    case(name="registry_32bit_view_handed_over" + suffix, ini=dict(NO_JRE_PATH, **pair_ini(PAIR, "yes")),
         files=dict(REG32, **{"rt32/bin/client/jvm.dll": image}, **companion("pair", 0x22)), registry=REG32_KEYS,
         stdout="", status=0x22, expect_log=False,
         check=lambda run: check_companions("pair", PAIR)(run) + not_loaded("rt32/bin/client")(run))

case(name="registry_32bit_view_without_pair_product", ini=NO_JRE_PATH, files=REG32, registry=REG32_KEYS,
     stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# A runtime built for another architecture (ARM64 here: the stand-in with its machine field
# changed) is never loaded: the registry search passes over it like a Java home without a
# library, and "JRE Path" naming it ends the launch with a line naming the file and its
# architecture, whatever the registry holds.
ARM64_HOMES = dict(NO_RT, **{"arm8/bin/server/jvm.dll": JVM_ARM64, "jre6/bin/server/jvm.dll": JVM})
ARM64_KEYS = [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\arm8", False),
              (JAVASOFT_JRE + "1.6.0_22", r"{dir}\jre6", False)]
case(name="registry_arm64_runtime_skipped", ini=NO_JRE_PATH, files=ARM64_HOMES, registry=ARM64_KEYS,
     log_at="jre6/bin/server", main_called=True,
     env_seen={"KORU_JVM_PATH": r"{dir}\jre6\bin\server\jvm.dll", "KORU_JVM_HOME": r"{dir}\jre6"})

case(name="jre_path_arm64_runtime_named", ini={"Java Runtime Environment": {"JRE Path": r"{dir}\arm8"}},
     files=ARM64_HOMES, registry=ARM64_KEYS,
     stdout=error_line("Cannot load Java VM library: {dir}\\arm8\\bin\\server\\jvm.dll is built for ARM64; "
                       "only x64 and x86 libraries can be used.\n"),
     status=FAILURE, expect_log=False, check=not_loaded("jre6/bin/server"))

# --- Loading the JVM library --------------------------------------------------------------------

case(name="jvm_library_not_loadable", files={"rt/bin/server/jvm.dll": "this is no DLL\n"},
     stdout=error_line("Failed to load Java VM library: %s (errno = 193).\n" % RT_JVM),
     status=FAILURE, expect_log=False)

case(name="jvm_without_create_entry", files={"rt/bin/server/jvm.dll": JVM_WITHOUT_CREATE},
     stdout=error_line("Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n"),
     status=FAILURE, expect_log=False)

case(name="jvm_without_default_args_entry", files={"rt/bin/server/jvm.dll": JVM_WITHOUT_DEFAULT_ARGS},
     stdout=error_line("Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n"),
     status=FAILURE, expect_log=False)

# The error line is written in the ANSI code page: a path letter it holds comes out as its byte,
# one it lacks as the code page's default character. Here the private runtime beside the
# executable does not load, and message 222 names its path.
for name, folder, shown in [("in_code_page", "B\u00fccher", "B\u00fccher"), ("outside_code_page", "\u65e5\u672c", "??")]:
    case(name="error_line_path_" + name, exe=folder + "/App.exe", ini=NO_JRE_PATH, stdout_encoding="cp1252",
         files={"rt/bin/server/jvm.dll": None, folder + "/bin/java.dll": b"",
                folder + "/bin/server/jvm.dll": "this is no DLL\n"},
         stdout=error_line("Failed to load Java VM library: {dir}\\%s\\bin\\server\\jvm.dll (errno = 193).\n" % shown),
         status=FAILURE, expect_log=False)

# Formatting fills each %s once: a "%" in the filled-in text is written as it stands.
case(name="error_line_argument_with_percent", ini={"Java Runtime Environment": {"Main Class": "a%s.b%d%n.C%%"}},
     stdout=class_not_found("a%s/b%d%n/C%%"), status=FAILURE, classes=[("a%s/b%d%n/C%%", False)],
     main_called=False)

# --- JNI_CreateJavaVM failing -------------------------------------------------------------------
# Any answer but 0 is a failure, a positive one too; outside -1 to -6 the reason is empty.
for result, reason in [(-1, "unknown"), (-2, "thread detached from VM"), (-3, "JNI version error"),
                       (-4, "not enough memory"), (-5, "VM already created"), (-6, "invalid arguments"),
                       (-7, ""), (1, "")]:
    case(name="create_jvm_fails_%s" % (-result if result < 0 else "positive_%d" % result),
         script="create_result %d\n" % result,
         stdout=jvm_not_created(reason), status=FAILURE, options=[CLASS_PATH],
         main_called=False, absent=("destroy-begin",))

# --- A packaged application ---------------------------------------------------------------------

# The jar appended to the executable is the whole class path; the VM parameters follow in order
# (quotes removed), then the two hooks; the command-line arguments and the "Cmd" tokens reach
# main in order.
case(name="packaged_application", packaged=True, base_files=False,
     files={"rt/bin/server/jvm.dll": JVM}, script="main echo\n",
     ini={"Java Runtime Environment": {"Main Class": "com.example.App",
                                       "Virtual Machine Parameters": '-Xmx64m  -Dp="a b" -ea'},
          "Class Path": None, "Application": {"Embedded Jar": "yes", "Cmd": "x"}},
     args='a "b c" d',
     options=["-Djava.class.path={exe}", "-Xmx64m", "-Dp=a b", "-ea"],
     classes=[("com/example/App", True)], args_seen=["a", "b c", "d", "x"],
     stdout="a\nb c\nd\nx\n", order=("main-begin", "main-end", "detach", "destroy"))


def check_wildcard_class_path(run):
    options = [text for text, hook in run.log.options if not hook]
    jars = [run.fill(r"{dir}\lib\a.jar"), run.fill(r"{dir}\lib\b.jar")]
    accepted = ["-Djava.class.path=%s;%s;%s" % (first, second, run.fill("{exe}"))
                for first, second in (jars, jars[::-1])]
    return [] if options[:1] and options[0] in accepted else [
        "class path option %r is none of %r" % (options[:1], accepted)]


# Wildcard entries give one entry per match (in the file system's order), and the executable
# follows after a ';'.
case(name="packaged_application_with_wildcard_class_path", packaged=True, base_files=False,
     files={"rt/bin/server/jvm.dll": JVM, "lib/a.jar": b"", "lib/b.jar": b""},
     ini={"Java Runtime Environment": {"Main Class": "com.example.App"},
          "Class Path": {"Class Path": r"\lib\*.jar"}, "Application": {"Embedded Jar": "YES"}},
     classes=[("com/example/App", True)], check=check_wildcard_class_path)

# An empty class path is reported; the launch goes on: the JVM is created with what was gathered
# (no class path option), and the main class is then not found.
case(name="class_path_empty", ini={"Class Path": {"Class Path": r"\missing.jar"}},
     stdout=error_line("Java Class Path was not specified in INI file.") + class_not_found("Main"),
     status=FAILURE, options=[], classes=[("Main", False)], main_called=False)

# How "Class Path" entries become the class path: absolute ones stay as written, relative ones
# exist beside the executable (an empty piece names the folder itself), variables are expanded;
# a piece with '*' gives one entry per match, absolute or not, and folders match too.
for name, class_path, expected in [
        ("absolute_entry_kept", r"C:\x\y.jar;\classes", r"C:\x\y.jar;{dir}\classes;"),
        ("empty_piece_names_exe_folder", r"\a.jar;;\classes", r"{dir}\a.jar;{dir};{dir}\classes;"),
        ("missing_relative_entry_dropped", r"\missing.jar;\classes", r"{dir}\classes;"),
        ("variable_expanded", r"%E2E_LIB%\x.jar;\classes", r"C:\app\x.jar;{dir}\classes;"),
        ("absolute_wildcard", r"{dir}\lib\*.jar;\classes", r"{dir}\lib\x.jar;{dir}\classes;"),
        ("absolute_wildcard_without_match", r"{dir}\lib\*.zip;\classes", r"{dir}\classes;"),
        ("wildcard_matches_folders", r"\cl*", r"{dir}\classes;")]:
    case(name="class_path_" + name, files={"a.jar": b"", "lib/x.jar": b""}, env={"E2E_LIB": r"C:\app"},
         ini={"Class Path": {"Class Path": class_path}}, options=["-Djava.class.path=" + expected],
         classes=[("Main", True)], main_called=True)

# Option strings are handed over in the ANSI code page (Windows-1252 under Wine's English locale);
# a parameter holding a character it lacks (here from a variable, as an INI file in that code page
# holds none) would reach Java as '?': it stops the launch with a line naming it, before the JVM
# is created.
case(name="options_in_ansi_code_page", exe="B\u00fccher/App.exe",
     files={"classes/Main.class": None, "B\u00fccher/classes/Main.class": b""},
     ini={"Java Runtime Environment": {"Virtual Machine Parameters": "-Dname=gr\u00fc\u00dfe"}},
     options=["-Djava.class.path={dir}\\B\u00fccher\\classes;", "-Dname=gr\u00fc\u00dfe"],
     classes=[("Main", True)], main_called=True)
case(name="vm_parameter_outside_the_code_page",
     ini={"Java Runtime Environment": {"Virtual Machine Parameters": "-Dname=gr\u00fc\u00dfe -Dcjk=%E2E_CJK%"}},
     env={"E2E_CJK": "\u65e5\u672c"}, status=FAILURE, stdout_encoding="cp1252", expect_log=False,
     stdout=error_line("The Virtual Machine Parameter -Dcjk=?? cannot be given to Java in this system's code page; "
                       "write it with letters of that code page only."),
    )

# --- Folders whose names the ANSI code page lacks ---------------------------------------------------

# The application folder and the user profile hold letters Windows-1252 lacks and a surrogate
# pair. The class path, the library path and the JVM library reach the JVM in their short (8.3)
# forms; the output file (handed to Java as UTF-16) keeps its name. The settings are UTF-8.
INTL = "\u0141ukasz \u0416\u4e2d \U0001F600"


def intl_files(prefix, settings):
    return {prefix + "rt/bin/server/jvm.dll": JVM, prefix + "classes/Main.class": b"", prefix + "lib/keep": "x",
            prefix + "profile/keep": "x", prefix + "App.ini": "\ufeff" + settings.replace("\n", "\r\n")}


INTL_SETTINGS = ("[Java Runtime Environment]\nJRE Path={dir}\\%s\\rt\nMain Class=Main\n"
                 "Library Path={dir}\\%s\\lib\n[Class Path]\nClass Path=\\classes\n"
                 "[Application]\nOutput File=%%USERPROFILE%%\\logs\\out.log\nCmd=\u0416 \U0001F600\n" % (INTL, INTL))


def check_short_forms(run):
    """The class and library paths the stand-in saw: short forms, all in Windows-1252, no '?'."""
    if run.log is None:
        return ["no stand-in log"]
    problems = []
    options = dict((o.split("=", 1)[0], o.split("=", 1)[1]) for o, hook in run.log.options if "=" in o)
    for name in ("-Djava.class.path", "-Djava.library.path"):
        value = options.get(name)
        if value is None or "?" in value or "~" not in value or any(ord(c) > 0xFF for c in value):
            problems.append("%s is not in short form: %r" % (name, value))
    return problems


case(name="intl_folders_take_short_names", base_files=False, no_ini=True, exe=INTL + "/App.exe",
     files=intl_files(INTL + "/", INTL_SETTINGS), env={"USERPROFILE": "{dir}\\" + INTL + "\\profile"},
     script="main echo\n", args="a\u0416 \U0001F600", log_at=INTL + "/rt/bin/server",
     classes=[("Main", True)], main_called=True, args_seen=["a\u0416", "\U0001F600", "\u0416", "\U0001F600"],
     files_after={INTL + "/profile/logs/out.log": "a\u0416\n\U0001F600\n\u0416\n\U0001F600\n"},
     check=check_short_forms)

# A path with no short form (a class path folder that does not exist) cannot be given: the line
# names it and no JVM is created.
case(name="intl_path_without_short_name", no_ini=True,
     files={"App.ini": "\ufeff[Java Runtime Environment]\r\nJRE Path={dir}\\rt\r\nMain Class=Main\r\n"
                       "[Class Path]\r\nClass Path={dir}\\missing \u0416\u4e2d\\app.jar\r\n"},
     status=FAILURE, stdout_encoding="cp1252", expect_log=False,
     stdout=error_line("The path {dir}\\missing ??\\app.jar cannot be given to Java in this system's code page; "
                       "install the application in a folder whose name uses only letters of that code page, or "
                       "enable short (8.3) names."))

# An error line written before the Java program ends the process with System.exit is not lost:
# the JVM is still created after message 209 (its default class path is the current folder).
case(name="error_line_survives_system_exit", files={"classes/Main.class": None, "Main.class": b""},
     ini={"Class Path": {"Class Path": r"\missing.jar"}}, script="main print bye\nmain exit 3\n",
     stdout=error_line("Java Class Path was not specified in INI file.") + "bye\n", status=3,
     options=[], main_called=True)

# --- Arguments ------------------------------------------------------------------------------------

for name, tail, expected in [
        ("quoted_and_plain", 'a "b c" d', ["a", "b c", "d"]),
        ("empty_quotes", '"" x', ["", "x"]),
        ("quote_inside_token", '-Dx="a b"', ['-Dx="a', 'b"']),
        ("closing_quote_then_text", '"abc"def', ["abc", "def"]),
        ("unclosed_quote", '"abc', ["abc"]),
        ("lone_quote_at_end", 'x "', ["x", ""]),
        ("tab_inside_token", "a\tb", ["a\tb"]),
        ("backslash_before_quote", '"C:\\dir\\" x', ["C:\\dir\\", "x"]),
        ("no_options_of_its_own", "-nosplash /nosplash", ["-nosplash", "/nosplash"]),
        ("none", "", [])]:
    case(name="arguments_" + name, args=tail, args_seen=expected, script="main echo\n",
         stdout="".join(arg + "\n" for arg in expected))

# Arguments reach Java as UTF-16, whatever the code page.
case(name="arguments_outside_the_code_page", args="gr\u00fc\u00dfe \u65e5\u672c \U0001F600",
     args_seen=["gr\u00fc\u00dfe", "\u65e5\u672c", "\U0001F600"])

# Whitespace around the whole command line never reaches main.
case(name="arguments_surrounding_whitespace", cmd=' \t\v\f"{exe}" a \t\r\n\v\f', args_seen=["a"])

# An unquoted program path with a blank loses only its first part.
case(name="arguments_unquoted_program_path_with_blank", exe="Program Files/App.exe",
     files={"classes/Main.class": None, "Program Files/classes/Main.class": b""},
     cmd=r"{dir}\Program Files\App.exe a", args_seen=[r"Files\App.exe", "a"])

# "Cmd" is expanded first and then split like a command line (blanks and quotes that a variable
# brings in cut and group as written ones do); its non-empty tokens follow the arguments.
case(name="arguments_from_cmd_setting", args="first",
     env={"E2E_WORD": "hello", "E2E_TWO": "x  y", "E2E_QUOTED": '"s t"'},
     ini={"Application": {"Cmd": '%E2E_WORD% "q r"  "" %E2E_TWO% %E2E_QUOTED%'}},
     args_seen=["first", "hello", "q r", "x", "y", "s t"])

# A second instance hands over its command-line arguments alone: the "Cmd" tokens are added only
# where a JVM is started, so the first instance's main gets them and secondaryMain does not.
CASES.append(SingleInstanceCase(
    name="single_instance_hand_over_leaves_out_cmd",
    ini={"Application": {"Single Instance": "yes", "Cmd": "extra"}}, args="first",
    script="secondary_main int 4\nmain wait_file release\n",
    seconds=[('"" b', 4)], handed=[["", "b"]], args_seen=["first", "extra"]))

# --- How main ends ----------------------------------------------------------------------------------

# System.exit ends the process with its code at once: the exit hook runs, the teardown does not.
for code in (7, -2):
    case(name="system_exit_%s" % str(code).replace("-", "minus_"), script="main print bye\nmain exit %d\n" % code,
         stdout="bye\n", status=code & 0xFFFFFFFF,
         order=("main-begin", "exit", "exit-hook", "exit-hook-returned"), absent=("detach", "destroy-begin"))

case(name="main_class_missing", ini={"Java Runtime Environment": {"Main Class": "com.example.Missing"}},
     stdout=class_not_found("com/example/Missing"), status=FAILURE,
     stderr_has=("java.lang.NoClassDefFoundError: com/example/Missing",),
     classes=[("com/example/Missing", False)], main_called=False, order=("create", "destroy"))

# Without a String for the class name there is no lookup: text 211 names the class.
case(name="main_class_name_string_fails", ini={"Java Runtime Environment": {"Main Class": "com.example.App"}},
     script="string_class missing\n", stdout=error_line("Failed to load Main Class: com/example/App.\n"),
     status=FAILURE, classes=[], main_called=False, order=("create", "detach", "destroy"))

case(name="main_method_missing", script="main_method missing\n",
     stdout=NO_MAIN_METHOD, status=FAILURE, main_called=False, order=("create", "destroy"))

# Real JVMs answer the lookup of a missing main with a pending NoSuchMethodError: that exception
# is described, and the launcher's own message is left for a lookup that fails without one.
case(name="main_method_missing_with_exception", script="main_method missing_throws\n",
     stdout="", stderr_has=("java.lang.NoSuchMethodError: main",), status=FAILURE, main_called=False,
     order=("create", "describe", "detach", "destroy"))

# An uncaught exception alone does not change the result. Without "Failure Check" the launcher
# does not render it; the JVM prints it when the Java main thread detaches.
case(name="main_throws", script="main print before\nmain throw java/lang/IllegalStateException boom\n",
     stdout="before\n", stderr_has=('Exception in thread "main" java.lang.IllegalStateException: boom',),
     order=("main-end", "detach", "destroy"), absent=("rendered",))


def check_trace_rendered(run):
    """The stack trace was rendered into memory once, as printStackTrace writes it."""
    problems = []
    rendered = [f[0] for tag, f in run.log.records if tag == "rendered"]
    expect(problems, "stack traces rendered in memory",
           ["java.lang.IllegalStateException: boom\r\n\tat Main.main(Main.java)\r\n"], rendered)
    return problems


# With "Failure Check" (yes in any case) the launcher renders the trace after main and shows it
# as the error line instead of letting the JVM print it, then ends the run with System.exit(-1).
case(name="main_throws_with_failure_check", ini={"Application": {"Failure Check": "YES"}},
     script="main throw java/lang/IllegalStateException boom\n",
     stdout=error_line("java.lang.IllegalStateException: boom\n\tat Main.main(Main.java)\n"), status=FAILURE,
     order=("main-end", "rendered", "exit", "exit-hook"), absent=("describe", "detach"), check=check_trace_rendered)

# Any other text is no yes, and neither is the " YES" an append section gives.
for name, ini in [("true", {"Application": {"Failure Check": "true"}}),
                  ("only_in_append_section", {"Application+": {"Failure Check": "YES"}})]:
    case(name="main_throws_with_failure_check_" + name, ini=ini,
         script="main throw java/lang/IllegalStateException boom\n",
         stderr_has=('Exception in thread "main" java.lang.IllegalStateException: boom',),
         order=("main-end", "detach", "destroy"), absent=("rendered",))

case(name="detach_fails", script="detach_result -1\nmain print hi\n",
     stdout="hi\n", status=FAILURE, order=("main-end", "detach", "destroy"))

# The teardown waits in DestroyJavaVM for the program's non-daemon threads.
case(name="destroy_waits_for_non_daemon_thread", script="main print early\nmain thread 1500 late\n",
     stdout="early\nlate\n", order=("main-end", "detach", "destroy-begin", "thread-end", "destroy"))

# With IBM runtimes accepted the Java main thread must not detach; the run still ends when the
# program's last non-daemon thread has ended, not never. "VM Provider" names its row in any case,
# and the jrockit row accepts no IBM runtime.
for name, provider, attached in [
        ("ibm_accepted_main_thread_stays_attached", "any", True),
        ("ibm_accepted_by_provider_in_upper_case", "IBM", True),
        ("ibm_accepted_by_provider_in_mixed_case", "Favor_Ibm", True),
        ("ibm_not_accepted_by_jrockit_in_mixed_case", "JRockit", False)]:
    case(name=name, ini={"Java Runtime Environment": {"VM Provider": provider}},
         script="main print early\nmain thread 800 late\n", stdout="early\nlate\n",
         order=("main-end", "destroy-begin", "thread-end", "destroy") if attached else
               ("main-end", "detach", "destroy-begin", "thread-end", "destroy"),
         absent=("detach",) if attached else (), timeout_ms=15000)

# --- Library path and environment ---------------------------------------------------------------

for name, library_path, system_path, first_option, path in [
        ("library_path", r"C:\native", None,
         r"-Djava.library.path=C:\native;{dir}\;.;" + BASE_PATH + r";{dir}\rt\lib", BASE_PATH + r";{dir}\rt\bin"),
        ("library_path_ending_in_separator", "C:\\native;", None,
         r"-Djava.library.path=C:\native;{dir}\;.;" + BASE_PATH + r";{dir}\rt\lib", BASE_PATH + r";{dir}\rt\bin"),
        ("system_path", None, r"C:\tools", None, r"C:\tools;" + BASE_PATH + r";{dir}\rt\bin"),
        ("system_path_with_variable", None, r"%E2E_TOOLS%\bin", None, r"C:\e2e\bin;" + BASE_PATH + r";{dir}\rt\bin")]:
    case(name=name, env={"E2E_TOOLS": r"C:\e2e"},
         ini={"Java Runtime Environment": {"Library Path": library_path, "System Path": system_path}},
         options=([first_option] if first_option else []) + [CLASS_PATH],
         env_seen={"KORU_JVM_PATH": RT_JVM, "KORU_JVM_HOME": r"{dir}\rt", "Path": path})

def check_default_args_version(run):
    version = run.log.value("default-args")
    return [] if version == str(0x10001) else ["JNI_GetDefaultJavaVMInitArgs asked for version %r" % version]


# --- Virtual machine parameters ---------------------------------------------------------------

# Blanks separate parameters except inside quotes; quotes are removed; a lone quote stays.
for name, parameters, expected in [
        ("leading_blank", " -ea", ["-ea"]),
        ("quoted_blank", '-Dp="a b"  -ea', ["-Dp=a b", "-ea"]),
        ("unclosed_quote", '-Da="b c', ['-Da="b', "c"]),
        ("variable_expanded", "-Dhome=%E2E_HOME%", [r"-Dhome=C:\h"]),
        # Quotes with nothing or only blanks between them, and a variable of blanks, give no
        # option: a JVM refuses to start with an empty or blank one.
        ("empty_and_blank_left_out", '-Xmx1g "" " " "  " %E2E_BLANKS% -ea', ["-Xmx1g", "-ea"])]:
    case(name="vm_parameters_" + name, env={"E2E_HOME": r"C:\h", "E2E_BLANKS": "  "},
         ini={"Java Runtime Environment": {"Virtual Machine Parameters": parameters}},
         options=[CLASS_PATH] + expected, main_called=True)


def memory_form(parameter, physical_bytes):
    """A share of physical memory rewritten into kilobytes, worked out independently."""
    prefix, numbers = re.match(r"(-X(?:ms|mx|ss)[^0-9:]*)([0-9:]*)[pP]$", parameter).groups()
    share, minimum, maximum = ([int(n) if n else 0 for n in numbers.split(":")] + [0, 0, 0])[:3]
    kilobytes = int(float(physical_bytes >> 10) * (share / 100.0))
    if maximum and kilobytes > maximum * 1024:
        kilobytes = maximum * 1024
    if minimum * 1024 > kilobytes:
        kilobytes = minimum * 1024
    return "%s%dK" % (prefix, kilobytes)


MEMORY_FORMS = ["-Xmx50P", "-Xmx50:256:1024P", "-Xms1:1024P", "-Xmx:64p"]


def check_memory_forms(run):
    physical = int(run.log.value("physical-memory"))
    expected = [CLASS_PATH.replace("{dir}", run.fill("{dir}"))] + [memory_form(p, physical) for p in MEMORY_FORMS]
    expected += ["-xmx25P"]
    actual = [text for text, hook in run.log.options if not hook]
    return [] if actual == expected else ["memory forms: expected %r, got %r" % (expected, actual)]


# Shares of physical memory become kilobytes, with the machine's own figure; the prefix of a
# memory form is case-sensitive.
case(name="vm_parameters_memory_forms",
     ini={"Java Runtime Environment": {"Virtual Machine Parameters": " ".join(MEMORY_FORMS + ["-xmx25P"])}},
     main_called=True, check=check_memory_forms)

# Shares of the process's free address space ('T' or 't'): on 64-bit Windows one percent of it is far
# above these maximums, which therefore apply; the rewritten "-Xss" sizes the Java main thread.
case(name="vm_parameters_address_space_forms",
     ini={"Java Runtime Environment": {"Virtual Machine Parameters": "-Xmx1:0:512T -Xss1:0:3t"}},
     options=[CLASS_PATH, "-Xmx524288K", "-Xss3072K"], stack=3 * MIB, main_called=True)

# --- Options that depend on the runtime's release; modular main classes -----------------------------
# Each option is handed over only to a runtime that accepts it: --add-opens/--add-exports from
# Java 9, --enable-native-access from Java 17. The release comes from the runtime's release file;
# without one the library is asked which JNI versions it accepts (the stand-in: 1.1 alone unless
# the script says more), and one that accepts nothing newer than 1.x counts as Java 8.

RELEASE_SETTINGS = {"Add Opens": "java.base/java.lang  java.desktop/sun.awt", "Add Exports": "java.base/sun.nio.ch",
                    "Enable Native Access": "ALL-UNNAMED", "Virtual Machine Parameters": "-Xmx64m"}
OPENED_PACKAGES = ["--add-opens=java.base/java.lang=ALL-UNNAMED", "--add-opens=java.desktop/sun.awt=ALL-UNNAMED",
                   "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED"]
NATIVE_ACCESS = ["--enable-native-access=ALL-UNNAMED"]


def release_file(version):
    return {"rt/release": 'JAVA_VERSION="%s"\r\n' % version}


for name, files, script, expected in [
        ("java_17", release_file("17.0.2"), "", OPENED_PACKAGES + NATIVE_ACCESS),
        ("java_11", release_file("11.0.21"), "", OPENED_PACKAGES),
        ("java_8", release_file("1.8.0_392"), "", []),
        ("unknown_version_jni_21", {}, "newest_jni %d\n" % (21 << 16), OPENED_PACKAGES + NATIVE_ACCESS),
        ("unknown_version_jni_1_8", {}, "", [])]:
    case(name="release_options_" + name, script=script, files=files,
         ini={"Java Runtime Environment": RELEASE_SETTINGS},
         options=[CLASS_PATH] + expected + ["-Xmx64m"], main_called=True)

# "Main Class" as module/package.Class: the module path (pieces as the class path's, wildcards
# too) and the module named as the boot layer's root; the class itself is then looked up as any.
MODULAR = {"Java Runtime Environment": {"Main Class": "app.main/app.Main", "Module Path": r"\mods\*.jar"}}
case(name="modular_main_class", ini=MODULAR,
     files=dict(release_file("17.0.2"), **{"mods/app.jar": b"", "mods/notes.txt": b"", "classes/app/Main.class": b""}),
     options=[CLASS_PATH, r"--module-path={dir}\mods\app.jar", "-Djdk.module.main=app.main"],
     classes=[("app/Main", True)], main_called=True)

# A runtime older than Java 9 cannot run a main class in a module: a clear line, and the JVM is
# not created (the stand-in records nothing).
case(name="modular_main_class_on_java_8", ini=MODULAR, files=release_file("1.8.0_392"),
     stdout=error_line("The main class is in module app.main, which needs Java 9 or later; "
                       "the Java runtime found is older.\n"),
     status=FAILURE, expect_log=False)

# The per-user settings file's VM parameters come after the main file's, so the user's -Xmx wins.
case(name="vm_parameters_from_per_user_file_come_last",
     ini=dict(PRODUCT, **{"Java Runtime Environment": {"Virtual Machine Parameters": "-Xmx1g -Dfrom=main"}}),
     files={PER_USER_INI: "[Java Runtime Environment]\nJRE Path={dir}\\rt\n"
                          "Virtual Machine Parameters=-Xmx2g \"-Dfrom=a user\"\n"},
     options=[CLASS_PATH, "-Xmx1g", "-Dfrom=main", "-Xmx2g", "-Dfrom=a user"], main_called=True)

# --- The Java main thread's stack -------------------------------------------------------------------

# The thread that creates the JVM gets the "-Xss" size, else the JVM's default Java stack size
# (5 MiB here; the executable's own default is 2 MiB).
# The default is asked for only when there is no "-Xss".
for name, parameters, default, stack in [
        ("xss_3m", "-Xss3m", 5 * MIB, 3 * MIB),
        ("xss_2m", "-Xss2m", 5 * MIB, 2 * MIB),
        # The size is what the thread starts with, not its reservation, which stays the
        # executable's 2 MiB when the size is smaller.
        ("xss_1m", "-Xss1m", 5 * MIB, 2 * MIB),
        ("last_xss_decides", "-Xss4m -Xss3072k", 5 * MIB, 3 * MIB),
        ("default_java_stack_size", "-Xmx64m", 5 * MIB, 5 * MIB),
        ("no_default_java_stack_size", "-Xmx64m", -1, 2 * MIB)]:
    case(name="stack_" + name, script="default_stack %d\n" % default,
         ini={"Java Runtime Environment": {"Virtual Machine Parameters": parameters}},
         options=[CLASS_PATH] + parameters.split(), stack=stack, main_called=True,
         absent=("default-args",) if "-Xss" in parameters else (),
         order=("create",) if "-Xss" in parameters else ("default-args", "create"),
         check=None if "-Xss" in parameters else check_default_args_version)

def check_stack_from_memory_share(run):
    """-Xss1P is rewritten into one percent of physical memory in kilobytes, and the Java main
    thread's stack is that many kilobytes (the system rounds the reservation up a little)."""
    problems = []
    rewritten = memory_form("-Xss1P", int(run.log.value("physical-memory")))
    expect(problems, "JVM options", [run.fill(CLASS_PATH), rewritten], [text for text, hook in run.log.options if not hook])
    size = int(rewritten[4:-1]) * 1024
    reserved = int(run.log.value("stack") or 0)
    if not size <= reserved < size + MIB:
        problems.append("stack reserved for the thread creating the JVM: %d, expected %d or a little more"
                        % (reserved, size))
    return problems


case(name="stack_from_memory_share", ini={"Java Runtime Environment": {"Virtual Machine Parameters": "-Xss1P"}},
     main_called=True, absent=("default-args",), check=check_stack_from_memory_share)

# A stack that cannot be had: the Java main thread's work runs on the entry thread instead.
case(name="stack_too_large_for_a_thread", ini={"Java Runtime Environment": {"Virtual Machine Parameters": "-Xss1000000g"}},
     options=[CLASS_PATH, "-Xss1000000g"], main_called=True, order=("create", "main-end", "detach", "destroy"))

# --- Output redirection -------------------------------------------------------------------------------

case(name="output_file_in_missing_folder", script="main echo\n", args="a b",
     ini={"Application": {"Output File": r"{dir}\logs\app\out.log"}},
     stdout="", files_after={"logs/app/out.log": "a\nb\n"}, order=("setOut", "main-begin"))

case(name="output_file_emptied", script="main echo\n", args="new",
     files={"logs/out.log": "old content that must go\n"},
     ini={"Application": {"Output File": r"%E2E_LOGS%\out.log"}}, env={"E2E_LOGS": r"{dir}\logs"},
     stdout="", files_after={"logs/out.log": "new\n"})

case(name="error_file", script="main print visible\nmain throw java/lang/IllegalStateException boom\n",
     ini={"Application": {"Error File": r"{dir}\err\e.log"}},
     stdout="visible\n",
     files_after={"err/e.log": 'Exception in thread "main" java.lang.IllegalStateException: boom\n'},
     order=("setErr", "main-begin"))

# The extended-length prefix stays on every folder made.
case(name="output_file_extended_length_path", script="main echo\n", args="x",
     ini={"Application": {"Output File": r"\\?\{dir}\deep\er\out.log"}},
     stdout="", files_after={"deep/er/out.log": "x\n"})

# A stream that cannot be redirected stays where it was; the JVM start goes on.
case(name="output_file_not_creatable", script="main echo\n", args="x",
     files={"blocker": "a file where a folder is needed\n"},
     ini={"Application": {"Output File": r"{dir}\blocker\out.log"}},
     stdout="x\n", stderr_has=("java.io.FileNotFoundException",), absent=("setOut",), main_called=True)

# A relative path is taken in the current folder, whose first folder counts as the path's root:
# it is never created, so without it the stream stays where it was; the folders below it are.
case(name="output_file_relative_path", script="main echo\n", args="x", files={"logs/.keep": ""},
     ini={"Application": {"Output File": r"logs\sub\out.log"}},
     stdout="", files_after={"logs/sub/out.log": "x\n"}, order=("setOut", "main-begin"))

case(name="output_file_relative_first_folder_missing", script="main echo\n", args="x",
     ini={"Application": {"Output File": r"nologs\sub\out.log"}},
     stdout="x\n", stderr_has=("java.io.FileNotFoundException",), files_after={"nologs": None},
     absent=("setOut",), main_called=True)

case(name="output_and_error_files", script="main echo\n", args="x",
     ini={"Application": {"Output File": r"{dir}\o\out.log", "Error File": r"{dir}\o\err.log"}},
     stdout="", files_after={"o/out.log": "x\n", "o/err.log": ""}, order=("setOut", "setErr", "main-begin"))


# The launcher's own error line stays on the process's standard output when both Java streams go
# to files: the class that is not found is described into the error file, and message 215 is
# not in either file.
def check_error_file_holds(text):
    def check(run):
        path = os.path.join(run.folder, "o", "err.log")
        held = open(path, "rb").read().decode("utf-8", errors="replace") if os.path.exists(path) else None
        return [] if held is not None and text in held else ["o/err.log lacks %r; it holds %r" % (text, held)]
    return check


case(name="error_line_beside_redirected_streams",
     ini={"Application": {"Output File": r"{dir}\o\out.log", "Error File": r"{dir}\o\err.log"},
          "Java Runtime Environment": {"Main Class": "com.example.Missing"}},
     stdout=class_not_found("com/example/Missing"), status=FAILURE, files_after={"o/out.log": ""},
     classes=[("com/example/Missing", False)], main_called=False, order=("setOut", "setErr", "describe"),
     check=check_error_file_holds("java.lang.NoClassDefFoundError: com/example/Missing"))

# --- Running as a service -------------------------------------------------------------------------
# Installed under a name of its own ({service}) with the arguments of "args" in its binPath,
# started with "sc start {service} a "b c"" and watched with "sc query".

def service_case(**fields):
    CASES.append(ServiceCase(**fields))


def stop_thread(run, problems):
    """The thread that attached after main began: it must be another than main's and must have
    detached again before the JVM was destroyed (which would otherwise wait for it forever)."""
    records = [(tag, f[0] if f else "") for tag, f in run.log.records]
    attaches = [thread for tag, thread in records if tag == "attach"]
    if len(attaches) != 1:
        problems.append("expected one thread to attach (the stop thread), got %r" % attaches)
        return None
    thread = attaches[0]
    if thread == run.log.value("create"):
        problems.append("the stop thread is the thread that created the JVM and runs main")
    attach, detach = records.index(("attach", thread)), (records.index(("detach", thread))
                                                         if ("detach", thread) in records else -1)
    destroy = records.index(("destroy-begin", "")) if ("destroy-begin", "") in records else len(records)
    if not attach < detach < destroy:
        problems.append("the stop thread did not detach before the JVM was destroyed: %r" % records)
    return thread


def check_stop_called(run):
    problems = []
    thread = stop_thread(run, problems)
    stops = [f[0] for tag, f in run.log.records if tag == "stop"]
    if stops != [thread]:
        problems.append("stop() should run once, on the stop thread %s; it ran on %r" % (thread, stops))
    return problems


def check_no_stop_method(run):
    problems = []
    stop_thread(run, problems)
    described = [f[0] for tag, f in run.log.records if tag == "describe"]
    expect_described = ["java.lang.NoSuchMethodError: stop"]
    if described != expect_described:
        problems.append("exceptions described: expected %r, got %r" % (expect_described, described))
    return problems


SERVICE = {"Application Type": "service"}
SERVICE_ARGS = 'x "y z"'
START_ARGS = ["a", "b c"]

# main gets the binPath arguments, then the service name (left out when "Omit Service Name" has
# any text, even No) and the start arguments, then the tokens of "Cmd". The service shows RUNNING
# while main runs; "sc stop" calls the main class's static stop() on a thread attached for it (the
# service is STOP_PENDING meanwhile), stop() makes main return, and the service reports STOPPED.
for name, omit, service_name in [("service_name_first", None, ["{service}"]),
                                 ("omit_service_name_no", "No", []),
                                 ("omit_service_name_empty", "", ["{service}"])]:
    service_case(name="service_" + name,
                 ini={"Application": dict(SERVICE, **{"Omit Service Name": omit, "Cmd": 'c "d e"'})},
                 args=SERVICE_ARGS, start_args=START_ARGS, script="stop_method present\nmain wait_stop\n",
                 stop=True, args_seen=["x", "y z"] + service_name + START_ARGS + ["c", "d e"],
                 states=("RUNNING", "STOP_PENDING?", "STOPPED"),
                 service_states={"main-begin": "RUNNING", "stop": "STOP_PENDING"},
                 order=("main-begin", "attach", "stop", "main-stopped", "main-end", "destroy", "unloaded"),
                 absent=("describe",), check=check_stop_called)

# Without stop() the lookup's NoSuchMethodError is described and the stop thread detaches; the
# service stays STOP_PENDING until main ends by itself.
service_case(name="service_without_stop_method", ini={"Application": SERVICE}, start_args=START_ARGS,
             script="main wait_file release\n", stop=True, release=True,
             states=("RUNNING", "STOP_PENDING", "STOPPED"), service_states={"main-begin": "RUNNING"},
             order=("main-begin", "attach", "describe", "detach", "main-released", "main-end", "destroy",
                    "unloaded"),
             absent=("stop",), check=check_no_stop_method)

# A stop that comes while the JVM is still being created waits for it, and stop() is called once
# it exists; when the JVM cannot be created there is nothing to stop, and the service reports
# STOPPED when the run ends.
service_case(name="service_stop_while_jvm_starts", ini={"Application": SERVICE}, start_args=START_ARGS,
             script="create_wait stop\nstop_method present\nmain wait_stop\n", stop_at_create=True,
             states=("RUNNING", "STOP_PENDING?", "STOPPED"),
             service_states={"main-begin": "STOP_PENDING", "stop": "STOP_PENDING"},
             order=("create", "create-result", "stop", "main-stopped", "main-end", "destroy", "unloaded"),
             absent=("describe",), check=check_stop_called)
service_case(name="service_stop_while_jvm_fails", ini={"Application": SERVICE}, start_args=START_ARGS,
             script="create_wait stop\ncreate_result -1\nstop_method present\n", stop_at_create=True,
             states=("RUNNING", "STOP_PENDING?", "STOPPED"), exit_code=0, order=("create", "create-result", "unloaded"),
             absent=("attach", "stop", "main-begin"))

# A stop request at any moment of the JVM's life, ten rounds for each moment (two for each of
# five cases, so that each case stays short on a loaded machine): before the JVM exists, while it
# is created and main starts, and while it is torn down (IBM runtimes accepted: the Java main
# thread destroys it, waiting for the program's thread, while the service still runs). The service
# ends STOPPED and reports nothing after it; stop() runs on a thread of its own while the JVM
# exists, never after.
def check_stop_in_teardown(run):
    problems = []
    records = [(tag, f[0] if f else "") for tag, f in run.log.records]
    stops = [thread for tag, thread in records if tag == "stop"]
    if len(stops) > 1:
        problems.append("stop() should run once at most, it ran on %r" % stops)
    if stops and stops[0] == run.log.value("create"):
        problems.append("stop() ran on the thread that runs main")
    if stops and records.index(("stop", stops[0])) > records.index(("destroy", "")):
        problems.append("stop() ran after the JVM was destroyed: %r" % records)
    return problems


STOP_MOMENTS = [
    ("before_jvm", dict(script="default_args_wait stop\nstop_method present\nmain wait_stop\n", stop_at="default-args",
                        order=("default-args", "create", "stop", "main-stopped", "main-end", "destroy", "unloaded"),
                        service_states={"main-begin": "STOP_PENDING", "stop": "STOP_PENDING"},
                        absent=("describe",), check=check_stop_called)),
    ("while_main_starts", dict(script="create_delay 300\nstop_method present\nmain wait_stop\n", stop_at="create",
                               order=("create", "create-result", "stop", "main-stopped", "main-end", "destroy",
                                      "unloaded"),
                               service_states=None, absent=("describe",), check=check_stop_called)),
    ("during_teardown", dict(ini={"Application": SERVICE, "Java Runtime Environment": {"VM Provider": "any"}},
                             script="stop_method present\nmain thread 2000 late\n", stop_at="destroy-begin",
                             order=("main-end", "destroy-begin", "thread-end", "destroy", "unloaded"),
                             service_states=None, check=check_stop_in_teardown)),
]
for moment, fields in STOP_MOMENTS:
    for part in range(1, 6):
        service_case(name="service_stop_%s_%d" % (moment, part), rounds=2,
                     **{"ini": {"Application": SERVICE}, "start_args": START_ARGS,
                        "states": ("RUNNING?", "STOP_PENDING?", "STOPPED"), **fields})

# A run that fails (its message goes to a console nobody sees) ends the service STOPPED with exit
# code 0, whichever step failed: the library, the main class or its main method.
RUN_FAILS = dict(ini={"Application": SERVICE}, start_args=START_ARGS, main_called=False,
                 states=("RUNNING?", "STOPPED"), exit_code=0)
for name, fields in [("jvm_library_not_loadable", dict(files={"rt/bin/server/jvm.dll": "this is no DLL\n"},
                                                       expect_log=False)),
                     ("main_class_missing", dict(ini={"Application": SERVICE,
                                                      "Java Runtime Environment": {"Main Class": "com.example.Missing"}},
                                                 classes=[("com/example/Missing", False)],
                                                 order=("create", "destroy", "unloaded"))),
                     ("main_method_missing", dict(script="main_method missing\n", order=("create", "destroy", "unloaded")))]:
    service_case(name="service_run_fails_" + name, **{**RUN_FAILS, **fields})

# A main that only starts a thread and returns ends the run at once: the service reports STOPPED
# while the process still waits in the teardown for that thread. With IBM runtimes accepted the
# Java main thread does not detach but ends the JVM itself, so the run, and with it the service,
# ends only once that thread has.
for name, provider, states, at_thread_end, order in [
        ("service_stopped_while_program_threads_run", None, ("RUNNING?", "STOPPED"), "STOPPED",
         ("main-end", "detach", "destroy-begin", "thread-end", "destroy", "unloaded")),
        ("service_ibm_accepted_stopped_after_program_threads", "any", ("RUNNING", "STOPPED"), "RUNNING",
         ("main-end", "destroy-begin", "thread-end", "destroy", "unloaded"))]:
    service_case(name=name, ini={"Application": SERVICE, "Java Runtime Environment": {"VM Provider": provider}},
                 start_args=START_ARGS, script="main thread 2000 late\n", states=states,
                 service_states={"main-begin": "RUNNING", "thread-end": at_thread_end}, order=order,
                 absent=("detach",) if provider else ())

# With "Pair Product" and a 32-bit runtime the service thread starts the paired product instead of
# a JVM and, with "Pair Return Code", waits for it; then the service reports STOPPED, with exit
# code 0 whatever the run answered.
service_case(name="service_pair_product", files=dict(X86_RT, **companion("pair", 0x22)),
             ini={"Application": dict(SERVICE, **{"Pair Product": PAIR, "Pair Return Code": "yes"})},
             start_args=START_ARGS, expect_log=False, states=("RUNNING?", "STOPPED"), exit_code=0,
             check=check_companions("pair", PAIR))

# System.exit in main reports STOPPED through the exit hook, before the process ends.
# The JVM takes its time to end after the exit hook: the launcher must not tear down meanwhile.
service_case(name="service_system_exit", ini={"Application": SERVICE}, start_args=START_ARGS,
             script="exit_delay 2000\nmain wait_file release\nmain exit 5\n", release=True,
             states=("RUNNING", "STOPPED"), service_states={"main-begin": "RUNNING", "exit-hook": "STOPPED"},
             order=("main-begin", "main-released", "exit", "exit-hook", "exit-hook-returned", "unloaded"),
             absent=("detach", "destroy-begin", "attach"))


# --- Single instance --------------------------------------------------------------------------
# A first instance whose main waits for "release"; second instances from the same path hand their
# arguments to its secondaryMain and end with its answer, without loading a runtime.

SINGLE = {"Application": {"Single Instance": "yes"}}
WAITING_MAIN = "main wait_file release\n"

# The int answer becomes the exit status, sign and all; no arguments give one empty string.
CASES.append(SingleInstanceCase(
    name="single_instance_int_answer", ini=SINGLE, args="first",
    script="secondary_main int -2\n" + WAITING_MAIN,
    seconds=[('a "b c"', -2), ("", -2)], handed=[["a", "b c"], [""]],
    args_seen=["first"], order=("main-begin", "secondary-begin", "main-released")))

# Arguments handed to the first instance keep every UTF-16 unit: letters outside the ANSI code
# page and a surrogate pair.
CASES.append(SingleInstanceCase(
    name="single_instance_hand_over_outside_the_code_page", ini=SINGLE, script="secondary_main void\n" + WAITING_MAIN,
    seconds=[("\u0141ukasz \u0416\u4e2d\U0001F600", 0)], handed=[["\u0141ukasz", "\u0416\u4e2d\U0001F600"]]))

# A void secondaryMain answers 0 before it runs.
CASES.append(SingleInstanceCase(
    name="single_instance_void_answer", ini=SINGLE, script="secondary_main void\n" + WAITING_MAIN,
    seconds=[("x", 0)], handed=[["x"]]))

# The argument area holds 1040 units: 1038 units, the terminator and the final zero fit; one
# unit more ends the second instance with -1, and nothing reaches secondaryMain.
CASES.append(SingleInstanceCase(
    name="single_instance_argument_area_limit", ini=SINGLE, script="secondary_main int 5\n" + WAITING_MAIN,
    seconds=[("y" * 1038, 5), ("y" * 1039, FAILURE), ("p " + "q" * 1035, 5)],
    handed=[["y" * 1038], ["p", "q" * 1035]]))

# Without secondaryMain the second instance gets no answer: it waits for the first instance to
# end and takes its exit status, also 259, the value that Windows reports for a process that
# still runs.
for suffix, code in [("", 7), ("_status_259", 259)]:
    CASES.append(SingleInstanceCase(
        name="single_instance_without_secondary_main" + suffix, ini=SINGLE,
        script=WAITING_MAIN + "main exit %d\n" % code, seconds=[("z", code)], handed=[],
        release_while_waiting=True, waiting_shown_by="detach", status=code,
        order=("main-begin", "attach", "describe", "detach", "main-released")))

# Only the lower-case "yes" switches the mode on: with "Yes" a second start is an ordinary one
# that runs its own JVM (its main, too, waits for the release) and calls no secondaryMain.
CASES.append(SingleInstanceCase(
    name="single_instance_off_for_capital_yes", ini={"Application": {"Single Instance": "Yes"}},
    script="secondary_main int 5\n" + WAITING_MAIN, seconds=[("s", 0)], handed=[],
    release_while_waiting=True, loaded=2))

# So does a start from a copy of the program in another folder: its objects have other names.
CASES.append(SingleInstanceCase(
    name="single_instance_copy_in_other_folder_runs_alone", ini=SINGLE, second_exe="copy/App.exe",
    files={"copy/classes/Main.class": b""}, script="secondary_main int 5\n" + WAITING_MAIN,
    seconds=[("s", 0)], handed=[], release_while_waiting=True, loaded=2))

# A second instance that comes while the first one is still creating its JVM hands over at once
# and is served once main is about to run. Should the JVM never come, it gets no answer: the first
# instance still ends (the hand-over thread waiting for the JVM does not hold it), and the second
# one takes its exit status. (That JVM takes long enough to fail that the second instance surely
# comes before the first one ends.)
for suffix, fields in [
        ("", dict(script="create_delay 3000\nsecondary_main int 9\n" + WAITING_MAIN, seconds=[("a", 9)],
                  handed=[["a"]], order=("create", "create-result", "secondary-begin"))),
        ("_that_fails", dict(script="create_delay 5000\ncreate_result -1\nsecondary_main int 9\n",
                             seconds=[("a", FAILURE)], handed=[], status=FAILURE,
                             stdout=jvm_not_created("unknown"), main_called=False))]:
    CASES.append(SingleInstanceCase(
        name="single_instance_second_during_jvm_start" + suffix, ini=SINGLE, seconds_at="create", **fields))


# Sixteen second instances started at once, ten rounds (two for each of five first instances, so
# that a loaded machine stays within the first instance's wait): each answers with the number
# its arguments start with, so each must end with its own answer, and secondaryMain must get
# every set of arguments exactly once and intact: letters outside the ANSI code page, a
# character outside the Basic Multilingual Plane (a surrogate pair) and blanks among them.
def burst(round_number):
    seconds = []
    for index in range(16):
        number = 1000 + 100 * round_number + index
        handed = [str(number), "\u0416\u00e9%d" % index, "\U0001F600 %d" % index, "x%d\u4e2d" % index]
        arguments = '%s %s "%s" %s' % tuple(handed)
        seconds.append((arguments, number, handed))
    return seconds


for first in range(5):
    CASES.append(SingleInstanceCase(
        name="single_instance_seconds_started_at_once_%d" % (first + 1), ini=SINGLE,
        script="secondary_main int first\nwait_limit 170\n" + WAITING_MAIN, timeout_ms=170000,
        bursts=[burst(2 * first), burst(2 * first + 1)]))


# --- The runtime-not-found dialog ----------------------------------------------------------------
# Each case finds no runtime ("JRE Path" names a folder without one), so the dialog appears on a
# virtual display of the case's own; dialog_probe.exe reads it and answers it (DialogCase in
# harness.py).


NO_RUNTIME = {"JRE Path": r"{dir}\nothing"}
JRE_NOT_FOUND = "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE "


def dialog_shows(message):
    """The probe's record of the dialog as it first appears: no owner (a console program has no
    active window), centred on the work area, OK disabled, the link taken over."""
    return ["caption JRE Not Found", "owner none", "centred yes", "icon yes", "link-dlgcode 128",
            "text 1 OK", "text 2 Cancel", "text 201 ", "text 202 Browse...", "text 203 " + message,
            "text 205 https://www.java.com/download/",
            "text 206 If you have a JRE installed you can browse for it below:", "ok-enabled 0"]


def check_nothing_stored(run):
    """No settings written: no per-user file or folder and no paired settings file."""
    stored = [os.path.relpath(os.path.join(root, name), run.folder)
              for root, folders, names in os.walk(os.path.join(run.folder, "appdata"))
              for name in folders + names if name != ".keep"]
    if os.path.exists(os.path.join(run.folder, "Pair.ini")):
        stored.append("Pair.ini")
    return ["settings written: %r" % stored] if stored else []


# Cancel, Esc and the close box all end the launch with the failure status and store nothing,
# even with a paired product, where OK would store the folder. The server type names a server
# JVM, and the limits name the versions.
for action, jre, message in [
        ("cancel", dict(NO_RUNTIME, **{"JVM Type": "server", "Minimum Version": "1.5", "Maximum Version": "1.6.0.0"}),
         JRE_NOT_FOUND + "with a server JVM (version between 1.5 and 1.6) from:"),
        ("escape", dict(NO_RUNTIME, **{"JVM Type": "favor_server"}), JRE_NOT_FOUND + "(latest version) from:"),
        ("close", NO_RUNTIME, JRE_NOT_FOUND + "(latest version) from:")]:
    CASES.append(DialogCase(
        name="dialog_" + action, dialog_action=action, dialog_shows=dialog_shows(message),
        ini=dict(PRODUCT, **{"Java Runtime Environment": jre}, **pair_ini(r"{dir}\Pair.exe")),
        stdout="", status=FAILURE, expect_log=False, check=check_nothing_stored))

# The link takes its colours from the browser's settings under HKEY_CURRENT_USER; a value that
# is no colour keeps the default blue.
# A value of more than eleven characters does not fit the 24 bytes read, even where it would
# make a colour, and a red or green of -1 means "not set".
for suffix, values, colour in [("", [], "blue"), ("_red", [("Anchor Color", "255,0,0")], "red"),
                               ("_not_a_colour", [("Anchor Color", "255,0")], "blue"),
                               ("_too_long", [("Anchor Color", "0255,000,000")], "blue"),
                               ("_minus_one", [("Anchor Color", "-1,0,0")], "blue")]:
    CASES.append(DialogCase(
        name="dialog_link_colours" + suffix, dialog_action="colours",
        dialog_shows=dialog_shows(JRE_NOT_FOUND + "(latest version) from:") + ["link-colours " + colour],
        ini={"Java Runtime Environment": NO_RUNTIME},
        user_registry=[(r"Software\Microsoft\Internet Explorer\Settings", name, text) for name, text in values],
        stdout="", status=FAILURE, expect_log=False))

# The link opens its address when clicked on its text or when Space is pressed on it, also when
# Tab brought the focus there and Enter or Space comes from the keyboard (through the dialog,
# which keeps Enter for its default button from controls that do not ask for it), and its
# text then turns to the visited colour ("Anchor Color Visited" when set). A click inside the
# control but beside the text, or a press on the text released beside it, opens nothing; a
# disabled link is drawn in the system's grey. The address is a program beside the launcher,
# short enough for one line, so that its start can be seen.
LINK_OPENED = r"opened\companion.exe"
for action, values, colour, opened in [
        ("space", [], "purple", True), ("click", [], "purple", True),
        ("tab-enter", [], "purple", True), ("tab-space", [], "purple", True),
        ("click", [("Anchor Color Visited", "255,0,0")], "red", True),
        ("beside", [], "blue", False), ("leave", [], "blue", False), ("disabled", [], "grey", False)]:
    CASES.append(DialogCase(
        name="dialog_link_%s%s" % (action, "_visited_colour" if values else ""), dialog_action=action,
        dialog_shows=[line if not line.startswith("text 205 ") else "text 205 " + LINK_OPENED
                      for line in dialog_shows(JRE_NOT_FOUND + "(latest version) from:")]
        + (["focus link", "focus-rectangle yes"] if action.startswith("tab-") else [])
        + ["link-colours " + colour],
        files=companion("opened"),
        user_registry=[(r"Software\Microsoft\Internet Explorer\Settings", name, text) for name, text in values],
        ini={"Java Runtime Environment": dict(NO_RUNTIME, **{"Download URL": LINK_OPENED})},
        stdout="", status=FAILURE, expect_log=False,
        check=check_companions("opened") if opened else check_companions(not_started=("opened",))))

# An address the shell cannot open leaves the link unvisited and shows nothing: the dialog still
# answers the Cancel that follows.
LINK_MISSING = r"missing\companion.exe"
CASES.append(DialogCase(
    name="dialog_link_open_fails", dialog_action="space",
    dialog_shows=[line if not line.startswith("text 205 ") else "text 205 " + LINK_MISSING
                  for line in dialog_shows(JRE_NOT_FOUND + "(latest version) from:")] + ["link-colours blue"],
    ini={"Java Runtime Environment": dict(NO_RUNTIME, **{"Download URL": LINK_MISSING})},
    stdout="", status=FAILURE, expect_log=False, timeout_ms=15000))

# Over its text the link shows its own pointing hand and a tooltip naming its address; beside
# the text the arrow stays, and no tooltip.
CASES.append(DialogCase(
    name="dialog_link_cursor", dialog_action="hover",
    dialog_shows=[line if not line.startswith("text 205 ") else "text 205 " + LINK_OPENED
                  for line in dialog_shows(JRE_NOT_FOUND + "(latest version) from:")]
    + ["cursor own", "tooltip shown " + LINK_OPENED, "cursor arrow", "tooltip none"],
    files=companion("opened"), ini={"Java Runtime Environment": dict(NO_RUNTIME, **{"Download URL": LINK_OPENED})},
    stdout="", status=FAILURE, expect_log=False, check=check_companions(not_started=("opened",))))

# Browse picks a folder holding a client VM: the edit shows it, OK becomes enabled, and OK runs
# that runtime in the launcher (an x64 library is not handed over) and stores the folder, with
# its trailing backslash, as "JRE Path" in the per-user files of the launcher and of the paired
# product (their folders are made below an existing APPDATA).
CHOSEN = "[Java Runtime Environment]\nJRE Path={pick}\\picked\\\n"
DIALOG_PER_USER = "appdata/My Tool/{1234}/"
# The folder browser shows text 214 above its tree.
BROWSER_TEXT = "browser-text Browse for JRE folder"
DIALOG_BROWSE = dict(dialog_action="browse", browse_folder="picked",
                     files={"picked/bin/client/jvm.dll": JVM, "appdata/.keep": ""})
# Without "Pair Product" the same choice runs the runtime but is stored nowhere.
for suffix, pair, stored in [("_and_ok", pair_ini(r"{dir}\Pair.exe"), CHOSEN),
                             ("_without_pair_product", {}, None)]:
    CASES.append(DialogCase(
        name="dialog_browse" + suffix, **DIALOG_BROWSE,
        dialog_shows=dialog_shows(JRE_NOT_FOUND + "(latest version) from:")
        + [BROWSER_TEXT, "browsed", r"text 201 {pick}\picked", "ok-enabled 1"],
        ini=dict(PRODUCT, **{"Java Runtime Environment": NO_RUNTIME}, **pair),
        log_at="picked/bin/client", main_called=True,
        env_seen={"KORU_JVM_PATH": r"{pick}\picked\bin\client\jvm.dll", "KORU_JVM_HOME": r"{pick}\picked"},
        files_after={DIALOG_PER_USER + "JreDialog.ini": stored, DIALOG_PER_USER + "Pair.ini": stored,
                     "Pair.ini": None}))

# The same folder with "JVM Type" server holds no usable library: the edit shows the folder but
# OK stays disabled, so the probe can only cancel, and nothing is stored.
CASES.append(DialogCase(
    name="dialog_browse_without_usable_vm", **DIALOG_BROWSE,
    dialog_shows=dialog_shows(JRE_NOT_FOUND + "with a server JVM (latest version) from:")
    + [BROWSER_TEXT, "browsed", r"text 201 {pick}\picked", "ok-enabled 0"],
    ini=dict(PRODUCT, **{"Java Runtime Environment": dict(NO_RUNTIME, **{"JVM Type": "server"})},
             **pair_ini(r"{dir}\Pair.exe")),
    stdout="", status=FAILURE, expect_log=False,
    files_after={DIALOG_PER_USER + "JreDialog.ini": None, DIALOG_PER_USER + "Pair.ini": None,
                 "Pair.ini": None}))

# Every Browse probes its own pick: a folder without a runtime after a usable one disables OK
# again while the edit shows the new folder, and the other way round OK follows the last pick.
# A runtime chosen with "Pair Product" empty, or naming a file without ".", runs but is stored
# nowhere, and no per-user folder is made.
for name, folders, pair in [("usable_then_empty", "picked|empty", r"{dir}\Pair.exe"),
                            ("empty_then_usable_without_pair_product", "empty|picked", None),
                            ("usable_with_pair_product_without_dot", "picked", r"{dir}\Pair")]:
    browsed = []
    for folder in folders.split("|"):
        browsed += [BROWSER_TEXT, "browsed", "text 201 {pick}\\" + folder,
                    "ok-enabled %d" % (folder == "picked")]
    outcome = (dict(log_at="picked/bin/client", main_called=True,
                    env_seen={"KORU_JVM_PATH": r"{pick}\picked\bin\client\jvm.dll"})
               if folders.endswith("picked") else dict(stdout="", status=FAILURE, expect_log=False))
    CASES.append(DialogCase(
        name="dialog_browse_" + name, dialog_action="browse", browse_folder=folders,
        files=dict(DIALOG_BROWSE["files"], **{"empty/.keep": ""}),
        dialog_shows=dialog_shows(JRE_NOT_FOUND + "(latest version) from:") + browsed,
        ini=dict(PRODUCT, **{"Java Runtime Environment": NO_RUNTIME}, **pair_ini(pair)),
        check=check_nothing_stored, **outcome))

# A folder that cannot be stored (a file stands where the per-user folders would be made) still
# runs, and nothing is said about the failed writes.
CASES.append(DialogCase(
    name="dialog_browse_and_ok_store_fails", dialog_action="browse", browse_folder="picked",
    files=dict(DIALOG_BROWSE["files"], **{"appdata/My Tool": "a file, no folder"}),
    dialog_shows=dialog_shows(JRE_NOT_FOUND + "(latest version) from:")
    + [BROWSER_TEXT, "browsed", r"text 201 {pick}\picked", "ok-enabled 1"],
    ini=dict(PRODUCT, **{"Java Runtime Environment": NO_RUNTIME}, **pair_ini(r"{dir}\Pair.exe")),
    log_at="picked/bin/client", main_called=True,
    files_after={"appdata/My Tool": "a file, no folder", "Pair.ini": None}))

# A 32-bit library picked in the dialog with "Pair Product" set is handed over: the companion
# runs instead of the JVM (its exit code is the launcher's), and the folder is stored for the
# launcher and for the paired product under its own name.
CASES.append(DialogCase(
    name="dialog_browse_x86_handed_over", dialog_action="browse", browse_folder="picked",
    files=dict(companion("pair", 0x2A), **{"picked/bin/client/jvm.dll": X86_JVM, "appdata/.keep": ""}),
    dialog_shows=dialog_shows(JRE_NOT_FOUND + "(latest version) from:")
    + [BROWSER_TEXT, "browsed", r"text 201 {pick}\picked", "ok-enabled 1"],
    ini=dict(PRODUCT, **{"Java Runtime Environment": NO_RUNTIME}, **pair_ini(PAIR, "yes")),
    stdout="", status=0x2A, expect_log=False, check=check_companions("pair", PAIR),
    files_after={DIALOG_PER_USER + "JreDialog.ini": CHOSEN, DIALOG_PER_USER + "companion.ini": CHOSEN,
                 "pair/companion.ini": None}))


# --- The GUI launcher (koruw.exe) ----------------------------------------------------------------
# koruw.exe is koru.exe built for the GUI subsystem. Where koru.exe writes the error line, it
# writes the same line to whatever standard output it was given and also shows the message in a
# box titled with its own file name, from whichever thread reports it; the box is read on the
# dialog display by dialog_probe.exe, which then clicks OK. The exit status stays the same.

def error_box(message):
    """What the probe records of the GUI launcher's box: the message without its final line end."""
    return ["caption GuiApp.exe", "icon yes", "message " + message.rstrip("\n").replace("\n", "\\n"),
            "button OK"]


for name, fields, message in [
        ("no_ini_file", dict(no_ini=True, expect_log=False), "Main class was not specified in INI file."),
        ("main_class_not_found", dict(ini={"Java Runtime Environment": {"Main Class": "com.example.Missing"}},
                                      classes=[("com/example/Missing", False)], main_called=False),
         "Could not find the main class com/example/Missing.\n"),
        ("jvm_not_created", dict(script="create_result -4\n", main_called=False),
         "JNI exception: failed to create the Java VM\nReason: not enough memory.\n")]:
    CASES.append(DialogCase(
        name="gui_error_box_" + name, exe="GuiApp.exe", launcher="koruw.exe", dialog_action="message",
        box_caption="GuiApp.exe", dialog_shows=error_box(message), stdout=error_line(message), status=FAILURE,
        **fields))

# A message after which the launch goes on (209) shows its box first; once it is answered the
# launch goes on, and the failure that follows shows a box of its own.
CASES.append(DialogCase(
    name="gui_error_box_then_another", exe="GuiApp.exe", launcher="koruw.exe", dialog_action="message",
    box_caption="GuiApp.exe", boxes=2, ini={"Class Path": {"Class Path": r"\missing.jar"}},
    dialog_shows=error_box("Java Class Path was not specified in INI file.")
    + error_box("Could not find the main class Main.\n"),
    stdout=error_line("Java Class Path was not specified in INI file.") + class_not_found("Main"),
    status=FAILURE, options=[], classes=[("Main", False)], main_called=False))

# The box shows the message as it is, letters outside the ANSI code page included, where the
# console line has the code page's default character.
NOT_LOADED_BOX = "Failed to load Java VM library: {dir}\\%s\\bin\\server\\jvm.dll (errno = 193).\n"
CASES.append(DialogCase(
    name="gui_error_box_outside_code_page", exe="\u65e5\u672c/GuiApp.exe", launcher="koruw.exe",
    dialog_action="message", box_caption="GuiApp.exe", ini=NO_JRE_PATH,
    files={"rt/bin/server/jvm.dll": None, "\u65e5\u672c/bin/java.dll": b"",
           "\u65e5\u672c/bin/server/jvm.dll": "this is no DLL\n"},
    dialog_shows=error_box(NOT_LOADED_BOX % "\u65e5\u672c"), stdout=error_line(NOT_LOADED_BOX % "??"),
    stdout_encoding="cp1252", status=FAILURE, expect_log=False))

# Started from the desktop, with no standard handles at all: the line has nowhere to go, and the
# box still shows the message. The console launcher, so started, ends the same way.
CASES.append(DialogCase(
    name="gui_error_box_without_standard_handles", exe="GuiApp.exe", launcher="koruw.exe",
    dialog_action="message", box_caption="GuiApp.exe", no_ini=True, std_handles=False,
    dialog_shows=error_box("Main class was not specified in INI file."), stdout="", status=FAILURE,
    expect_log=False))
case(name="error_line_without_standard_handles", ini={"Java Runtime Environment": {"Main Class": "com.example.Missing"}},
     std_handles=False, stdout="", status=FAILURE, classes=[("com/example/Missing", False)], main_called=False)

# Without a display no box can be made: the launcher does not wait for one and ends as koru.exe.
case(name="gui_error_without_display", launcher="koruw.exe", no_ini=True,
     stdout=MAIN_CLASS_MISSING, status=FAILURE, expect_log=False, timeout_ms=20000)

# Everything but the subsystem is koru.exe's: a packaged application gets the same class path,
# options and arguments, and its output reaches the standard output the launcher was given.
case(name="gui_packaged_application", launcher="koruw.exe", packaged=True, base_files=False,
     files={"rt/bin/server/jvm.dll": JVM}, script="main echo\nmain exit 3\n",
     ini={"Java Runtime Environment": {"Main Class": "com.example.App", "Virtual Machine Parameters": "-ea"},
          "Class Path": None, "Application": {"Embedded Jar": "yes", "Cmd": "x"}},
     args='a "b c"', options=["-Djava.class.path={exe}", "-ea"], classes=[("com/example/App", True)],
     args_seen=["a", "b c", "x"], stdout="a\nb c\nx\n", status=3)

# A service has no desktop that anyone sees: an error there shows no box, which would wait for
# ever, and the service ends as koru.exe's does.
service_case(name="service_gui_error_without_box", launcher="koruw.exe",
             ini={"Application": SERVICE, "Java Runtime Environment": {"Main Class": "com.example.Missing"}},
             classes=[("com/example/Missing", False)], main_called=False, states=("RUNNING?", "STOPPED"),
             order=("create", "destroy", "unloaded"))


# --- Built-in settings ---------------------------------------------------------------------------
# builtin.exe is koru.exe carrying built-in settings (tests/e2e/win/builtin_settings.rc): main
# class com.example.App, "-Dbuilt=in", the embedded jar, and a "Cmd" in a section "[application]"
# that a lookup of "Application" does not find, the built-in table matching names exactly. With no
# INI file it runs from them alone; an INI value replaces a built-in one, and an append section
# extends it.
for name, ini_fields, vm_options in [
        ("alone", dict(no_ini=True), ["-Dbuilt=in"]),
        ("replaced_by_ini", dict(ini_text="[java runtime environment]\nVirtual Machine Parameters=-Dini=1\n"),
         ["-Dini=1"]),
        ("extended_by_append_section",
         dict(ini_text="[Java Runtime Environment+]\nVirtual Machine Parameters=-Dini=1\n"), ["-Dbuilt=in", "-Dini=1"])]:
    case(name="builtin_settings_" + name, launcher="builtin.exe", packaged=True, base_files=False,
         files={"bin/java.dll": b"", "bin/server/jvm.dll": JVM}, script="main echo\n", args="a",
         options=["-Djava.class.path={exe}"] + vm_options, classes=[("com/example/App", True)],
         args_seen=["a"], stdout="a\n", **ini_fields)

# --- Runtimes that today's installers register ---------------------------------------------------
# Searched only when the Java 8 era trees above hold nothing acceptable. Every tree is read in the
# 64-bit view under HKEY_LOCAL_MACHINE, and several under HKEY_CURRENT_USER (per-user MSI
# installs); each home holds the stand-in and, mostly, a release file.

def modern_home(folder, version=None, library="bin/server/jvm.dll", image=JVM):
    files = {folder + "/" + library: image}
    if version is not None:
        files[folder + "/release"] = 'IMPLEMENTOR="Koru tests"\r\nJAVA_VERSION="%s"\r\nOS_NAME="Windows"\r\n' % version
    return files


def modern_key(key, folder, value="Path", root="HKLM", view32=False):
    return (key, "{dir}\\" + folder, view32, value, root)


ADOPTIUM_NUMBER = "1"  # what the Adoptium installers keep in "JavaHome" next to "Path"

# (case name, version key, value naming the home, release version or None)
MODERN_TREES = [
    ("javasoft_jdk", r"Software\JavaSoft\JDK\17.0.2", "JavaHome", "17.0.2"),
    ("javasoft_jre", r"Software\JavaSoft\JRE\11", "JavaHome", None),
    ("microsoft_jdk", r"Software\Microsoft\JDK\17.0.9.8\hotspot\MSI", "Path", "17.0.9"),
    ("zulu_jdk", r"Software\Azul Systems\Zulu\zulu-17", "InstallationPath", "17.0.9"),
    ("zulu_jre", r"Software\Azul Systems\Zulu\zulu-17-jre", "InstallationPath", None),
    ("liberica_jdk", r"Software\BellSoft\Liberica\jdk-17", "InstallationPath", "17.0.9"),
    ("liberica_jre", r"Software\BellSoft\Liberica\jre-21", "InstallationPath", None),
    ("semeru_jdk", r"Software\Semeru\JDK\17.0.9.9\openj9\MSI", "Path", "17.0.9"),
    ("semeru_jre", r"Software\Semeru\JRE\11.0.21.9\openj9\MSI", "Path", None),
    ("sapmachine_jdk", r"Software\SapMachine\JDK\17.0.2", "JavaHome", "17.0.2"),
] + [("%s_%s_%s" % (vendor.lower().replace(" ", "_"), kind.lower(), vm),
      r"Software\%s\%s\21.0.1.12\%s\MSI" % (vendor, kind, vm), "Path", "21.0.1" if vm == "hotspot" else None)
     for vendor in ("Eclipse Adoptium", "AdoptOpenJDK", "Eclipse Foundation")
     for kind in ("JDK", "JRE") for vm in ("hotspot", "openj9")]
PER_USER_TREES = ("javasoft_jdk", "microsoft_jdk", "zulu_jre", "liberica_jdk", "semeru_jre", "sapmachine_jdk",
                  "eclipse_adoptium_jdk_hotspot", "eclipse_adoptium_jre_openj9")

for tree, key, value, release in MODERN_TREES:
    for root in ("HKLM", "HKCU") if tree in PER_USER_TREES else ("HKLM",):
        registry = [modern_key(key, "home", value, root)]
        if key.endswith("MSI") and "Semeru" not in key and "Microsoft" not in key:
            registry.append((key, ADOPTIUM_NUMBER, False, "JavaHome", root, "REG_DWORD"))
        case(name="modern_tree_%s_%s" % (tree, root.lower()), ini=NO_JRE_PATH,
             files=dict(NO_RT, **modern_home("home", release)), registry=registry,
             log_at="home/bin/server", main_called=True,
             env_seen={"KORU_JVM_PATH": r"{dir}\home\bin\server\jvm.dll", "KORU_JVM_HOME": r"{dir}\home"})

ADOPTIUM_JDK = r"Software\Eclipse Adoptium\JDK" + "\\"
MICROSOFT_JDK = r"Software\Microsoft\JDK" + "\\"
ZULU = r"Software\Azul Systems\Zulu" + "\\"
ZULU_32 = r"Software\Azul Systems\Zulu 32-bit" + "\\"
LIBERICA = r"Software\BellSoft\Liberica" + "\\"
HOTSPOT_MSI = r"\hotspot\MSI"


def modern_case(name, keys, homes, selected=None, settings=None, not_selected=(), **fields):
    """A search over Java 8 era and modern runtimes: homes maps folder -> release version (or
    None); selected is the folder whose stand-in must run (None: the case says what happens)."""
    files = dict(NO_RT)
    for folder, version in homes.items():
        files.update(modern_home(folder, version))
    files.update(fields.pop("files", {}))
    ini = {"Java Runtime Environment": dict(settings or {}, **{"JRE Path": None})}
    ini.update(fields.pop("ini", {}))
    if selected is not None:
        fields.update(log_at=selected + "/bin/server", main_called=True,
                      env_seen={"KORU_JVM_HOME": "{dir}\\" + selected.replace("/", "\\")},
                      check=not_loaded(*[f + "/bin/server" for f in not_selected]))
    case(name=name, ini=ini, files=files, registry=keys, **fields)


# A runtime that the Java 8 era trees hold within the limits wins over a newer one of today's trees ...
modern_case("modern_java8_era_runtime_wins",
            [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False),
             modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "jdk21")],
            {"jre8": "1.8.0_301", "jdk21": "21.0.1"}, selected="jre8", not_selected=("jdk21",))

# ... while with all of those outside "Minimum Version", today's runtimes are ranked in one list,
# HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER alike, within both limits: the per-user 17 is the
# newest up to 17.
modern_case("modern_found_when_java8_era_below_minimum",
            [(JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False),
             modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "jdk21"),
             modern_key(MICROSOFT_JDK + "17.0.9.8" + HOTSPOT_MSI, "ms17", root="HKCU"),
             modern_key(r"Software\JavaSoft\JDK\11", "jdk11", "JavaHome")],
            {"jre8": "1.8.0_301", "jdk21": "21.0.1", "ms17": "17.0.9", "jdk11": "11.0.21"},
            settings={"Minimum Version": "11", "Maximum Version": "17"},
            selected="ms17", not_selected=("jre8", "jdk21", "jdk11"))

# The release file's version counts, not the key's name: a key named 21 whose home says 17 is
# within "Maximum Version" 17.
modern_case("modern_release_file_version", [modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "jdk")],
            {"jdk": "17.0.9"}, settings={"Maximum Version": "17"}, selected="jdk")

# "Preferred versions" picks among them as among the Java 8 era ones.
modern_case("modern_preferred_version",
            [modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "jdk21"),
             modern_key(ZULU + "zulu-17", "zulu17", "InstallationPath")],
            {"jdk21": "21.0.1", "zulu17": None}, settings={"Preferred versions": "16;17"},
            selected="zulu17", not_selected=("jdk21",))

# "JVM Source": only_JRE takes the Zulu JRE over the newer Zulu JDK; favor_JDK ranks a JDK 17
# above a JRE 21.
modern_case("modern_only_jre",
            [modern_key(ZULU + "zulu-21", "zulu21", "InstallationPath"),
             modern_key(ZULU + "zulu-17-jre", "zulu17jre", "InstallationPath")],
            {"zulu21": None, "zulu17jre": None}, settings={"JVM Source": "only_JRE"},
            selected="zulu17jre", not_selected=("zulu21",))
modern_case("modern_favor_jdk",
            [modern_key(LIBERICA + "jre-21", "jre21", "InstallationPath"),
             modern_key(LIBERICA + "jdk-17", "jdk17", "InstallationPath")],
            {"jre21": "21.0.1", "jdk17": "17.0.9"}, settings={"JVM Source": "favor_JDK"},
            selected="jdk17", not_selected=("jre21",))

# With "VM Provider" jrockit (or ibm) alone the Sun/Oracle trees are not searched, and neither
# are today's.
modern_case("modern_not_searched_for_jrockit", [modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "jdk21")],
            {"jdk21": "21.0.1"}, settings={"VM Provider": "jrockit"},
            stdout=NOT_FOUND, status=FAILURE, expect_log=False)

# A key whose home is gone (left behind by an uninstall) is skipped.
modern_case("modern_stale_key_skipped",
            [modern_key(ADOPTIUM_JDK + "21.0.1.12" + HOTSPOT_MSI, "gone"),
             modern_key(ADOPTIUM_JDK + "17.0.9.9" + HOTSPOT_MSI, "jdk17")],
            {"jdk17": "17.0.9"}, selected="jdk17")

# A Java 8 JDK keeps its runtime in jre\, which is taken; its 8.0.392.8 key is 1.8.0.392.
modern_case("modern_jdk8_uses_jre_folder", [modern_key(ADOPTIUM_JDK + "8.0.392.8" + HOTSPOT_MSI, "jdk8")],
            {}, files={"jdk8/jre/bin/server/jvm.dll": JVM, "jdk8/bin/java.exe": b""},
            settings={"Minimum Version": "1.8.0_392", "Maximum Version": "1.8"}, selected="jdk8/jre")

# JAVA_HOME comes last: a registry runtime wins over it; alone it is found (quotes and a
# trailing backslash are forgiven); outside the limits it is not.
modern_case("modern_java_home_last", [modern_key(ADOPTIUM_JDK + "11.0.21.9" + HOTSPOT_MSI, "jdk11")],
            {"jdk11": "11.0.21", "jdk21": "21.0.1"}, env={"JAVA_HOME": r"{dir}\jdk21"},
            selected="jdk11", not_selected=("jdk21",))
modern_case("modern_java_home_found", [], {"jdk21": "21.0.1"}, env={"JAVA_HOME": r'"{dir}\jdk21\"'},
            files={"jdk21/bin/javac.exe": b""}, selected="jdk21", searches_registry=True)
modern_case("modern_java_home_outside_limits", [], {"jdk21": "21.0.1"}, env={"JAVA_HOME": r"{dir}\jdk21"},
            settings={"Maximum Version": "17"}, stdout=not_found_line("(maximum version 17.65535)"),
            status=FAILURE, expect_log=False)

# The 32-bit view is searched only with "Pair Product" and only when no runtime of the 64-bit
# view qualifies; what it finds the companion runs. A 32-bit library found in the 64-bit view
# (here a per-user Zulu 32-bit) is handed over as well with "Pair Product", and skipped without:
# it is never loaded.
ZULU_X86 = {"zulu32/bin/server/jvm.dll": X86_JVM}
modern_case("modern_32bit_view_handed_over",
            [modern_key(ZULU_32 + "zulu-17", "zulu32", "InstallationPath", view32=True)], {},
            files=dict(ZULU_X86, **companion("pair", 0x22)), ini=pair_ini(PAIR, "yes"),
            stdout="", status=0x22, expect_log=False, check=check_companions("pair", PAIR))
modern_case("modern_32bit_view_without_pair_product",
            [modern_key(ZULU_32 + "zulu-17", "zulu32", "InstallationPath", view32=True)], {},
            files=ZULU_X86, stdout=NOT_FOUND, status=FAILURE, expect_log=False)
modern_case("modern_64bit_view_before_32bit_view",
            [modern_key(ZULU_32 + "zulu-21", "zulu32", "InstallationPath", view32=True),
             modern_key(MICROSOFT_JDK + "11.0.21.9" + HOTSPOT_MSI, "ms11")],
            {"ms11": "11.0.21"}, files=dict(ZULU_X86, **companion("pair", 0x22)), ini=pair_ini(PAIR, "yes"),
            selected="ms11", check=check_companions(not_started=("pair",)))
modern_case("modern_x86_in_64bit_view_handed_over",
            [modern_key(ZULU_32 + "zulu-17", "zulu32", "InstallationPath", root="HKCU")], {},
            files=dict(ZULU_X86, **companion("pair", 0x23)), ini=pair_ini(PAIR, "yes"),
            stdout="", status=0x23, expect_log=False, check=check_companions("pair", PAIR))
modern_case("modern_x86_in_64bit_view_skipped",
            [modern_key(ZULU_32 + "zulu-21", "zulu32", "InstallationPath", root="HKCU"),
             modern_key(LIBERICA + "jdk-11", "jdk11", "InstallationPath")],
            {"jdk11": "11.0.21"}, files=ZULU_X86, selected="jdk11")

# "Download URL" replaces the dialog's link; without a display the console line names it, with
# the versions the application needs.
modern_case("modern_download_url_without_display", [], {},
            settings={"Minimum Version": "17", "Download URL": "https://example.com/java17"},
            stdout=not_found_line("(minimum version 17.0)", "https://example.com/java17"),
            status=FAILURE, expect_log=False)

# The dialog shows "Download URL" as its link and opens that address (here a program, so that
# its start can be seen); a Cancel afterwards stays silent.
OPENED = r"{dir}\opened\companion.exe"
CASES.append(DialogCase(
    name="dialog_download_url_opened", dialog_action="link",
    dialog_shows=[line if not line.startswith("text 205 ") else "text 205 " + OPENED
                  for line in dialog_shows(JRE_NOT_FOUND + "(minimum version 17.0) from:")],
    files=companion("opened"),
    ini={"Java Runtime Environment": dict(NO_RUNTIME, **{"Minimum Version": "17", "Download URL": OPENED})},
    stdout="", status=FAILURE, expect_log=False, check=check_companions("opened", OPENED)))


# --- Executables made by koru-pack ---------------------------------------------------------------
# The native koru-pack makes App.exe in the case folder from the test jar (harness.PackCase); the
# runtime is the stand-in in the executable's own folder.


def pack_case(**fields):
    CASES.append(PackCase(**fields))


def bitmap_image(size):
    """A 32-bit icon bitmap: header (height doubled for the mask), pixels, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + bytes((40, 80, 160, 255)) * (size * size) + b"\0" * (mask_row * size)


def gradient_png(size):
    """A size x size RGBA PNG file."""
    return png_image(size, size, lambda x, y: (x % 256, y % 256, 128, 255))


def icon_file():
    """An .ico of 16 and 32 px bitmaps and a 256 px PNG (its directory entry says 0 for 256)."""
    images = [(16, bitmap_image(16)), (32, bitmap_image(32)), (0, gradient_png(256))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, data in images)


PACK_RUNTIME = {"bin/java.dll": b"", "bin/server/jvm.dll": JVM}
PACK_SETTINGS = ("[Java Runtime Environment]\nMain Class=com.example.Other\nVirtual Machine Parameters=-Dfrom=builtin\n"
                 "[Application]\nCmd=builtin-arg\n")
PACK_ARGS = ["--main", "com.example.App", "--settings", "pack-settings.ini"]

# With no INI file beside it, the executable runs from its built-in settings alone: --main over the
# settings file's main class, the embedded jar as the class path, the file's VM parameters and Cmd.
pack_case(name="pack_builtin_settings_alone", no_ini=True, pack_args=PACK_ARGS,
          files=dict(PACK_RUNTIME, **{"pack-settings.ini": PACK_SETTINGS}), script="main echo\n", args="a",
          options=["-Djava.class.path={exe}", "-Dfrom=builtin"], classes=[("com/example/App", True)],
          args_seen=["a", "builtin-arg"], stdout="a\nbuiltin-arg\n")

# An INI file beside it overrides a built-in value key by key; the others still come from inside.
pack_case(name="pack_ini_overrides_builtin", pack_args=PACK_ARGS,
          ini_text="[Java Runtime Environment]\nVirtual Machine Parameters=-Dfrom=ini\n",
          files=dict(PACK_RUNTIME, **{"pack-settings.ini": PACK_SETTINGS}), script="main echo\n",
          options=["-Djava.class.path={exe}", "-Dfrom=ini"], classes=[("com/example/App", True)],
          args_seen=["builtin-arg"], stdout="builtin-arg\n")

# With no INI file beside it, the product name and code among the built-in settings name the
# per-user folder: its file's "JRE Path" (another runtime) and VM parameters are the user's.
pack_case(name="pack_builtin_product_information_names_the_per_user_file", no_ini=True, pack_args=PACK_ARGS,
          files=dict(PACK_RUNTIME, **{
              "pack-settings.ini": "[Product Information]\nProduct Name=My Tool\nProduct Code={1234}\n",
              "other/bin/server/jvm.dll": JVM,
              "appdata/My Tool/{1234}/App.ini": "[Java Runtime Environment]\nJRE Path={dir}\\other\n"
                                                "Virtual Machine Parameters=-Xmx2g\n"}),
          log_at="other/bin/server", env_seen={"KORU_JVM_HOME": r"{dir}\other"}, classes=[("com/example/App", True)],
          options=["-Djava.class.path={exe}", "-Xmx2g"], main_called=True, check=not_loaded("bin/server"))

# Windows reads the version strings and the icon koru-pack wrote (16 and 32 px bitmaps, a 256 px
# PNG); the product version defaults to the file version.
pack_case(name="pack_version_and_icon", no_ini=True,
          pack_args=["--main", "com.example.App", "--icon", "app.ico", "--file-version", "1.2.3.4",
                     "--product-name", "Koru E2E", "--company", "Koru Tests", "--description", "Packed under test",
                     "--copyright", "(c) 2026 Koru \u00e4"],
          files=dict(PACK_RUNTIME, **{"app.ico": icon_file()}), script="main print ran\n",
          classes=[("com/example/App", True)], stdout="ran\n",
          probe=["file-version 1.2.3.4", "product-version 1.2.3.4", "translation 0409 04B0",
                 "CompanyName=Koru Tests", "FileDescription=Packed under test", "FileVersion=1.2.3.4",
                 "LegalCopyright=(c) 2026 Koru \u00e4", "OriginalFilename=App.exe", "ProductName=Koru E2E",
                 "ProductVersion=1.2.3.4", "icons 1", "large 32x32", "small 16x16"])

# Without version options or an icon the executable has neither resource.
pack_case(name="pack_without_version_or_icon", no_ini=True, pack_args=["--main", "com.example.App"],
          files=PACK_RUNTIME, script="main print ran\n", classes=[("com/example/App", True)], stdout="ran\n",
          probe=["no-version-resource", "icons 0"])

# Without --main, the main class is the one the jar's manifest names.
pack_case(name="pack_main_class_from_manifest", no_ini=True, pack_args=[], manifest_main="com.example.App",
          files=PACK_RUNTIME, script="main print ran\n", classes=[("com/example/App", True)], stdout="ran\n")

# --gui packs koruw.exe: the program runs the same way (its output here goes to the runner's file).
pack_case(name="pack_gui_launcher", no_ini=True, pack_args=["--main", "com.example.App", "--gui"],
          files=PACK_RUNTIME, script="main echo\nmain exit 4\n", args="g",
          options=["-Djava.class.path={exe}"], classes=[("com/example/App", True)], args_seen=["g"],
          stdout="g\n", status=4)

# Signed with Authenticode after packing, the executable still finds its jar behind the image.
pack_case(name="pack_signed", no_ini=True, pack_args=["--main", "com.example.App", "--file-version", "2.0.0.0"],
          sign=True, files=PACK_RUNTIME, script="main echo\n", args="signed",
          options=["-Djava.class.path={exe}"], classes=[("com/example/App", True)], args_seen=["signed"],
          stdout="signed\n")


def same_as_native_pack(run):
    """koru-pack.exe under Wine wrote the very bytes the native koru-pack writes."""
    import harness
    native = os.path.join(run.folder, "native")
    os.makedirs(native)
    shutil.copyfile(os.path.join(run.folder, "app.jar"), os.path.join(native, "app.jar"))
    shutil.copyfile(os.path.join(run.folder, "app.ico"), os.path.join(native, "app.ico"))
    shutil.copyfile(os.path.join(run.folder, "splash.png"), os.path.join(native, "splash.png"))
    harness.run_native([harness.pack_tool(), "app.jar", "-o", "Out.exe", "--main", "com.example.App", "--icon",
                        "app.ico", "--splash", "splash.png", "--file-version", "3.2.1.0", "--gui"], native)
    made = os.path.join(run.folder, "Out.exe")
    if not os.path.exists(made):
        return ["koru-pack.exe wrote no Out.exe"]
    with open(made, "rb") as a, open(os.path.join(native, "Out.exe"), "rb") as b:
        return [] if a.read() == b.read() else ["Out.exe of koru-pack.exe differs from the native koru-pack's"]


# koru-pack.exe, the packer for Windows, packs under Wine exactly as the native one does (its
# splash image checked through the zlib linked into it), and reports bad input the same way.
pack_case(name="pack_exe_under_wine", launcher="koru-pack.exe", exe="koru-pack.exe", no_ini=True,
          files={"app.ico": icon_file(), "splash.png": gradient_png(48)},
          args="app.jar -o Out.exe --main com.example.App --icon app.ico --splash splash.png --file-version 3.2.1.0 "
               "--gui",
          expect_log=False, check=same_as_native_pack)
pack_case(name="pack_exe_bad_input_under_wine", launcher="koru-pack.exe", exe="koru-pack.exe", no_ini=True,
          args="missing.jar -o Out.exe", status=1, expect_log=False,
          stderr_has=("koru-pack: cannot read jar missing.jar: No such file or directory\r\n",),
          files_after={"Out.exe": None})


# --- The launch trace (KORU_LOG) -----------------------------------------------------------------
# With KORU_LOG set the launcher writes one line per step, "[koru <ms> ms] <text>", to standard
# error (KORU_LOG=1) or appended to a file; without it, every case above shows that nothing is
# written. The checks read the facts of a trace against what the stand-in saw, not a copy of it.

TRACE_LINE = re.compile(r"\[koru (\d+) ms\] ([^\r\n]*)\r\n")


def trace_lines(problems, text):
    """The texts of the trace's lines; every line must have the prefix, and time never goes back."""
    lines, at, last = [], 0, 0
    for match in TRACE_LINE.finditer(text):
        if match.start() != at:
            problems.append("not a trace line: %r" % text[at:match.start()])
        at = match.end()
        if int(match.group(1)) < last:
            problems.append("the trace's time goes back at %r" % match.group(0))
        last = int(match.group(1))
        lines.append(match.group(2))
    if at != len(text):
        problems.append("not a trace line: %r" % text[at:])
    return lines


def trace_file(run, name="koru.log"):
    path = os.path.join(run.folder, name)
    return open(path, "rb").read().decode("utf-8") if os.path.exists(path) else ""


def in_order(problems, lines, wanted):
    """Each wanted line is in the trace, after the one before it."""
    at = 0
    for line in wanted:
        if line not in lines[at:]:
            problems.append("the trace lacks %r after line %d: %r" % (line, at, lines))
            return
        at = lines.index(line, at) + 1


def check_trace_of_launch(run):
    """A launch from built-in settings, an INI value and an append section, traced to a file."""
    problems = []
    lines = trace_lines(problems, trace_file(run))
    fill = run.fill
    if not lines or not re.fullmatch(r"koru \d+\.\d+\.\d+", lines[0]):
        problems.append("the first line is not koru's version: %r" % lines[:1])
    options = ["JVM option: " + text + (" (hook)" if hook else "") for text, hook in run.log.options]
    expect(problems, "the options the JVM received, as the trace names them", options,
           [line for line in lines if line.startswith("JVM option: ")])
    in_order(problems, lines, [
        fill("executable: {exe}"),
        fill(r"settings file: {dir}\App.ini (found)"),
        "built-in settings: present",
        "setting [Java Runtime Environment] Main Class=com.example.App (from built-in)",
        fill(r"runtime chosen: {dir}\, version 0.0.0.0"),
        fill(r"JVM library loaded: {dir}\bin\server\jvm.dll"),
        "setting [Java Runtime Environment] Virtual Machine Parameters=-Dbuilt=in -Dini=1 -Xss4m"
        ' (from built-in and "+" section)',
        "setting [Application] Cmd=from-ini (from INI)",
        "Java main thread stack size: %d" % (4 * MIB),
        options[0],
        "JNI_CreateJavaVM answered 0",
        "main class: com/example/App",
        "argument: a b",
        "argument: from-ini",
        "end: exit status 0, main returned"])
    if lines and lines[-1] != "end: exit status 0, main returned":
        problems.append("the last line is not the end: %r" % lines[-1])
    per_user = [line for line in lines if line.startswith("per-user settings file: ")]
    if len(per_user) != 1 or not per_user[0].endswith(" (missing)"):
        problems.append("the per-user file is not named once as missing: %r" % per_user)
    # The settings without a value have no line, and no line holds a file's contents.
    for line in lines:
        if line.startswith("setting ") and "JRE Path" in line:
            problems.append("a setting without a value is traced: %r" % line)
    return problems


TRACED_LAUNCH = dict(
    launcher="builtin.exe", packaged=True, base_files=False,
    files={"bin/java.dll": b"", "bin/server/jvm.dll": JVM}, script="main echo\n", args='"a b"',
    ini_text="[Java Runtime Environment+]\nVirtual Machine Parameters=-Dini=1 -Xss4m\n"
             "[Application]\nCmd=from-ini\n",
    options=["-Djava.class.path={exe}", "-Dbuilt=in", "-Dini=1", "-Xss4m"],
    classes=[("com/example/App", True)], args_seen=["a b", "from-ini"], stdout="a b\nfrom-ini\n",
    stack=4 * MIB)

case(name="trace_to_file", env={"KORU_LOG": r"{dir}\koru.log"}, check=check_trace_of_launch, **TRACED_LAUNCH)


def check_no_trace_file(run):
    problems = []
    if os.path.exists(os.path.join(run.folder, "missing")):
        problems.append("the trace made the folder it was to be written in")
    return problems


# A trace file that cannot be opened leaves the launch as it is, without a trace.
case(name="trace_file_in_missing_folder", env={"KORU_LOG": r"{dir}\missing\koru.log"}, check=check_no_trace_file,
     **TRACED_LAUNCH)


def check_trace_of_failed_creation(run):
    problems = []
    lines = trace_lines(problems, run.stderr.decode("utf-8"))
    in_order(problems, lines, [
        "JNI_CreateJavaVM answered -4",
        "error line: JNI exception: failed to create the Java VM | Reason: not enough memory.",
        "end: exit status -1, an error line"])
    if any(line.startswith("main class: ") for line in lines):
        problems.append("main is traced although the JVM was never created")
    return problems


# KORU_LOG=1 writes to standard error; standard output holds the error line as ever.
case(name="trace_to_stderr_of_failed_creation", env={"KORU_LOG": "1"}, script="create_result -4\n",
     stdout=jvm_not_created("not enough memory"), status=FAILURE, main_called=False,
     check=check_trace_of_failed_creation)


def check_trace_of_system_exit(run):
    problems = []
    lines = trace_lines(problems, run.stderr.decode("utf-8"))
    if not lines or lines[-1] != "end: exit status 7, System.exit":
        problems.append("the trace does not end with System.exit: %r" % lines[-1:])
    return problems


case(name="trace_of_system_exit", env={"KORU_LOG": "1"}, script="main exit 7\n", status=7,
     check=check_trace_of_system_exit)


# --- Uncaught exceptions of main -----------------------------------------------------------------
# With "Failure Check" the stack trace is the error line, and the run ends at once with -1 through
# System.exit, while a non-daemon thread still runs; off, the JVM prints it and the run goes on.

UNCAUGHT = "java.lang.IllegalStateException: boom\n\tat Main.main(Main.java)\n"
THROWS_BESIDE_THREAD = "main thread 4000 late\nmain throw java/lang/IllegalStateException boom\n"
# The box waits for its OK meanwhile, so the thread of the koruw.exe case waits longer.
THROWS_BESIDE_LONG_THREAD = "main thread 60000 late\nmain throw java/lang/IllegalStateException boom\n"


def check_trace_of_uncaught(run):
    problems = []
    lines = trace_lines(problems, run.stderr.decode("utf-8", errors="replace").split("Exception in thread")[0])
    in_order(problems, lines, [
        "main ended with an uncaught exception: java.lang.IllegalStateException: boom",
        "  \tat Main.main(Main.java)",
        "end: exit status -1, System.exit"])
    return problems


case(name="failure_check_ends_the_run_at_once", ini={"Application": {"Failure Check": "YES"}},
     env={"KORU_LOG": "1"}, script=THROWS_BESIDE_THREAD, stdout=error_line(UNCAUGHT), status=FAILURE,
     order=("thread-start", "main-end", "rendered", "exit", "exit-hook"), absent=("thread-end", "describe", "detach"),
     check=check_trace_of_uncaught)

# koruw.exe shows the same in its box.
CASES.append(DialogCase(
    name="gui_failure_check_box", exe="GuiApp.exe", launcher="koruw.exe", dialog_action="message",
    box_caption="GuiApp.exe", ini={"Application": {"Failure Check": "Yes"}}, script=THROWS_BESIDE_LONG_THREAD,
    dialog_shows=error_box(UNCAUGHT), stdout=error_line(UNCAUGHT), status=FAILURE,
    order=("main-end", "rendered", "exit"), absent=("thread-end", "detach")))

# Without "Failure Check" a GUI program would end its main without a word: koruw.exe shows the
# exception's first line and how to learn more, then the run goes on as koru.exe's does.
CASES.append(DialogCase(
    name="gui_uncaught_exception_box", exe="GuiApp.exe", launcher="koruw.exe", dialog_action="message",
    box_caption="GuiApp.exe", script=THROWS_BESIDE_THREAD,
    dialog_shows=error_box("java.lang.IllegalStateException: boom\n\nThe program's main method ended with this"
                           " uncaught exception. To see its stack trace and the steps of the launch, set the"
                           " environment variable KORU_LOG to a file path and start the program again."),
    stdout="late\n", stderr_has=('Exception in thread "main" java.lang.IllegalStateException: boom',),
    order=("main-end", "rendered", "detach", "thread-end", "destroy")))


def check_trace_of_search(run):
    """Every runtime the search came upon has its line, in search order, with its fate."""
    problems = []
    lines = [line for line in trace_lines(problems, run.stderr.decode("utf-8"))
             if line.startswith("runtime candidate ")]
    fill = run.fill

    def key(version):
        return r"HKEY_LOCAL_MACHINE\Software\JavaSoft\Java Runtime Environment" + "\\" + version + " (64-bit view)"
    expected = [
        ("(JRE Path " + fill(r"{dir}\nothing") + "): home " + fill("{dir}\\nothing\\"), "no JVM library for"),
        ("(registry " + key("1.9.0") + "): home " + fill("{dir}\\jre9\\") + ", version 1.9", "outside the version"),
        ("(registry " + key("1.8.0_301") + "): home " + fill("{dir}\\jre8\\") + ", version 1.8.0.301", ": taken"),
        ("(registry " + key("1.8.0_500") + "): home " + fill("{dir}\\arm8\\") + ", version 1.8.0.500",
         "ARM64: skipped: wrong architecture"),
        ("(registry " + key("1.7.0_80") + "): home " + fill("{dir}\\jre7\\") + ", version 1.7.0.80", "ranked lower"),
        ("(registry " + key("1.6.0_45") + "): home " + fill("{dir}\\jre6\\") + ", version 1.6.0.45",
         "no JVM library for"),
    ]
    found = []
    for line in lines:
        for where, fate in expected:
            if where in line:
                found.append(where)
                if fate not in line:
                    problems.append("candidate %r is not %r" % (line, fate))
    # The registry lists subkeys in its own order; "JRE Path" comes first, and each key once.
    if not found or found[0] != expected[0][0]:
        problems.append("the JRE Path candidate is not the first: %r" % lines)
    if sorted(found) != sorted(where for where, _ in expected):
        problems.append("the candidates traced %r are not those of the search: %r" % (found, lines))
    return problems


# The search skips a "JRE Path" without a library, a runtime above "Maximum Version", one whose
# home holds no library, one built for ARM64 and one that ranks lower; the trace says so of each.
case(name="trace_of_search", env={"KORU_LOG": "1"},
     ini={"Java Runtime Environment": {"JRE Path": r"{dir}\nothing", "Maximum Version": "1.8"}},
     files=dict(NO_RT, **{"nothing/bin/java.dll": b"", "jre9/bin/server/jvm.dll": JVM,
                          "jre8/bin/server/jvm.dll": JVM, "arm8/bin/server/jvm.dll": JVM_ARM64,
                          "jre7/bin/server/jvm.dll": JVM, "jre6/bin/java.dll": b""}),
     registry=[(JAVASOFT_JRE + "1.9.0", r"{dir}\jre9", False), (JAVASOFT_JRE + "1.8.0_301", r"{dir}\jre8", False),
               (JAVASOFT_JRE + "1.8.0_500", r"{dir}\arm8", False), (JAVASOFT_JRE + "1.7.0_80", r"{dir}\jre7", False),
               (JAVASOFT_JRE + "1.6.0_45", r"{dir}\jre6", False)],
     log_at="jre8/bin/server", main_called=True, check=check_trace_of_search)


# Packed with --utf8, the process's ANSI code page is UTF-8: the same folders reach the JVM whole,
# as UTF-8 bytes, with no short names.
def check_whole_names(run):
    if run.log is None:
        return ["no stand-in log"]
    want = {"-Djava.class.path": run.fill("{exe}"), "-Djava.library.path": run.fill("{dir}\\" + INTL + "\\lib")}
    seen = dict((o.split("=", 1)[0], o.split("=", 1)[1]) for o, hook in run.log.options if "=" in o)
    return ["%s is %r, not beginning with %r" % (name, seen.get(name), value)
            for name, value in want.items() if not (seen.get(name) or "").startswith(value)]


pack_case(name="pack_utf8_intl_folders", no_ini=True, exe=INTL + "/App.exe",
          pack_args=["--main", "com.example.App", "--utf8"],
          files={INTL + "/bin/java.dll": b"", INTL + "/bin/server/jvm.dll": JVM, INTL + "/lib/keep": "x",
                 INTL + "/App.ini": "\ufeff[Java Runtime Environment]\r\nLibrary Path={dir}\\%s\\lib\r\n"
                                    "[Application]\r\nCmd=\u0416 \U0001F600\r\n" % INTL},
          log_at=INTL + "/bin/server", script="main echo\n", args="\u4e2d",
          classes=[("com/example/App", True)], args_seen=["\u4e2d", "\u0416", "\U0001F600"],
          stdout="\u4e2d\n\u0416\n\U0001F600\n", check=check_whole_names)


# --- Start-up cache --------------------------------------------------------------------------------
# The class path is a jar (the JVM archives classes from jar files only), LOCALAPPDATA a folder of
# the case; the runtime's version comes from its release file. The stand-in writes no archive,
# so every run with the cache on is a first start that makes one; the names hold hashes and the
# process id, so the options are matched as patterns.

def check_cache_options(expected, folder="App"):
    """expected: patterns of the options after the class path, {stem} standing for the start of
    every cache file's name in the product's cache folder under LOCALAPPDATA."""
    def check(run):
        problems = []
        cache = run.fill(r"{dir}\local" + "\\" + folder + r"\Startup Cache")
        stem = re.escape(cache + "\\") + r"App-[0-9a-f]{16}-[0-9a-f]{16}"
        options = [text for text, hook in run.log.options if not hook]
        expect(problems, "class path option", run.fill(r"-Djava.class.path={dir}\app.jar;"), options[0])
        patterns = [p.replace("{stem}", stem) for p in expected]
        if len(options) - 1 != len(patterns) or not all(re.fullmatch(p, o) for p, o in zip(patterns, options[1:])):
            problems.append("JVM options:\n    expected %r\n    actual   %r" % (patterns, options[1:]))
        made = os.path.isdir(os.path.join(run.folder, "local", folder, "Startup Cache"))
        expect(problems, "cache folder under LOCALAPPDATA", expected != NO_CACHE, made)
        return problems
    return check


NO_CACHE = ["-Dafter=1"]
DYNAMIC_MAKE = [r"-Xshare:auto", r"-Xlog:cds\*=off", r"-XX:ArchiveClassesAtExit={stem}\.\d+\.tmp", "-Dafter=1"]
AOT_MAKE = [r"-Xshare:auto", r"-Xlog:cds\*=off", r"-Xlog:aot\*=off", r"-XX:DumpLoadedClassList={stem}\.\d+\.classlist",
            "-Dafter=1"]
for name, setting, release, expected, product in [
        ("absent", None, "25.0.1", NO_CACHE, None),
        ("off", "off", "25.0.1", NO_CACHE, None),
        ("runtime_too_old", "auto", "12.0.2", NO_CACHE, None),
        ("runtime_version_unknown", "auto", None, NO_CACHE, None),
        ("java8", "auto", "1.8.0_402", NO_CACHE, None),
        ("dynamic_archive_from_13", "auto", "13.0.1", DYNAMIC_MAKE, None),
        ("dynamic_archive_up_to_24", "AUTO", "24.0.2", DYNAMIC_MAKE, None),
        ("aot_cache_from_25", "auto", "25.0.1", AOT_MAKE, None),
        ("in_the_product_folder", "auto", "17.0.9", DYNAMIC_MAKE, "My Tool")]:
    # The runtime's own class-data archive, which a dynamic one builds on.
    files = {"app.jar": b"PK\x05\x06" + b"\0" * 18, "rt/bin/server/classes.jsa": b"", "local/other.txt": b""}
    if release is not None:
        files["rt/release"] = 'JAVA_VERSION="%s"\r\n' % release
    runtime = {"Virtual Machine Parameters": "-Dafter=1"}
    if setting is not None:
        runtime["Startup Cache"] = setting
    ini = {"Java Runtime Environment": runtime, "Class Path": {"Class Path": r"\app.jar"}}
    if product is not None:
        ini["Product Information"] = {"Product Name": product}
    # The stand-in looks classes up in folders alone, so Main is not found in the jar; the JVM
    # has been created with the options by then.
    case(name="startup_cache_" + name, ini=ini, files=files, env={"LOCALAPPDATA": r"{dir}\local"},
         stdout=class_not_found("Main"), status=FAILURE, main_called=False,
         check=check_cache_options(expected, product or "App"))


# --- The splash screen ----------------------------------------------------------------------------
# An executable that carries an image shows it at once, over what is behind it where the image is
# transparent, and takes it down at the first of: the program's first window, main's end,
# System.exit, an error line or box, the runtime-not-found dialog, the time limit. The JVM
# "starts" once the probe has seen the splash (create_wait file go).

SPLASH_WAIT = "create_wait file go\n"
CASES.append(SplashCase(
    name="splash_shown_until_the_program_window", script=SPLASH_WAIT + "main window\nmain sleep 1500\n",
    main_called=True, splash_gone="window", screen=True))
# At 150 % the image's pixels are drawn half as large again.
CASES.append(SplashCase(
    name="splash_scaled_for_the_dpi", script=SPLASH_WAIT + "main window\nmain sleep 1000\n", dpi=144,
    main_called=True, splash_gone="window", screen=True))
CASES.append(SplashCase(
    name="splash_gone_when_main_returns", script=SPLASH_WAIT + "main thread 1500 done\nmain mark returning\n",
    stdout="done\n", main_called=True, splash_gone="mark returning"))
CASES.append(SplashCase(
    name="splash_gone_at_system_exit", script=SPLASH_WAIT + "exit_delay 1500\nmain mark exiting\nmain exit 3\n",
    status=3, main_called=True, splash_gone="mark exiting"))
CASES.append(SplashCase(
    name="splash_gone_before_the_error_box", launcher="koruw.exe", script=SPLASH_WAIT + "create_result -4\n",
    stdout=jvm_not_created("not enough memory"), status=FAILURE, main_called=False, splash_gone="box"))
CASES.append(SplashCase(
    name="splash_gone_before_the_runtime_dialog", ini={"Java Runtime Environment": NO_RUNTIME},
    status=FAILURE, expect_log=False, splash_gone="dialog"))
CASES.append(SplashCase(
    name="splash_time_limit", ini={"Application": {"Splash Time Limit": "1"}}, script="main sleep 2500\n",
    main_called=True, splash_gone="limit 1"))


def check_trace(present=(), absent=(), trace_file=None):
    """The launch trace (standard error, or the file) holds every text of `present` and none of
    `absent`."""
    def check(run):
        text = (open(os.path.join(run.folder, trace_file), encoding="utf-8", errors="replace").read()
                if trace_file else run.stderr.decode("utf-8", errors="replace"))
        return (["the trace lacks %r:\n%s" % (t, text) for t in present if t not in text]
                + ["the trace holds %r:\n%s" % (t, text) for t in absent if t in text])
    return check


def check_module(name, loaded):
    """The stand-in found the DLL loaded in the process (or not) when main ran."""
    def check(run):
        found = [f for tag, f in run.log.records if tag == "module" and f[0] == name]
        return [] if found == [[name, "1" if loaded else "0"]] else ["module %s: %r" % (name, found)]
    return check


def all_checks(*checks):
    return lambda run: [problem for check in checks for problem in check(run)]


# Without a display, or with an image it cannot show, the launch goes on as without a splash.
# Only the splash thread loads user32 (an image refused by its first bytes starts none); without
# an image the launcher loads no user32 at all (it costs more than the whole launch).
MODULE_SCRIPT = "main sleep 1000\nmain module user32.dll\n"
for name, image, said, user32 in [
        ("without_display", SPLASH_IMAGE, "splash screen not shown: no window", True),
        ("damaged_image", SPLASH_IMAGE[:60], "splash screen not shown: the image cannot be decoded", True),
        ("image_too_wide", png_image(2049, 1, lambda x, y: (0, 0, 0, 255)),
         "splash screen not shown: the image cannot be decoded or is too large", True),
        ("not_an_image", b"GIF89a" + SPLASH_IMAGE[6:], "splash screen not shown: the image is no PNG", False)]:
    case(name="splash_" + name, splash=image, env={"KORU_LOG": "1"}, script=MODULE_SCRIPT, main_called=True,
         check=all_checks(check_trace(present=[said], absent=["splash screen shown"]),
                          check_module("user32.dll", user32)))
# What koru-pack --splash stores is what the launcher looks for: it decodes the image and goes on
# to make its window.
pack_case(name="pack_splash_found_by_the_launcher", no_ini=True,
          pack_args=["--main", "com.example.App", "--splash", "splash.png"],
          files=dict(PACK_RUNTIME, **{"splash.png": SPLASH_IMAGE}), env={"KORU_LOG": "1"}, script="main sleep 1000\n",
          main_called=True, check=check_trace(present=["splash screen not shown: no window"]))
case(name="splash_none_loads_no_user32", env={"KORU_LOG": "1"}, script=MODULE_SCRIPT, main_called=True,
     check=all_checks(check_trace(absent=["splash screen"]), check_module("user32.dll", False)))

# A service shows no splash, and neither does a second instance that hands its arguments over:
# the splash thread is never started (in a service, nothing loads user32).
CASES.append(ServiceCase(
    name="service_shows_no_splash", splash=SPLASH_IMAGE, ini={"Application": SERVICE}, script=MODULE_SCRIPT,
    states=("RUNNING", "STOPPED"), service_states={"main-begin": "RUNNING"}, main_called=True,
    check=check_module("user32.dll", False)))


def check_second_instance_without_splash(run):
    """The first instance's trace shows its splash thread at work (with no display to show on);
    the second instance's, which handed over, shows none."""
    problems = []
    for file, tried in [("stderr.bin", True), ("stderr-second1.bin", False)]:
        text = open(os.path.join(run.folder, file), "rb").read().decode("utf-8", errors="replace")
        if "Single Instance=yes" not in text or ("splash screen" in text) != tried:
            problems.append("%s: the splash %s tried:\n%s" % (file, "was not" if tried else "was", text))
    return problems


CASES.append(SingleInstanceCase(
    name="single_instance_second_shows_no_splash", splash=SPLASH_IMAGE, ini={"Application": {"Single Instance": "yes"}},
    env={"KORU_LOG": "1"}, script="secondary_main int 6\nmain wait_file release\n", seconds=[("s", 6)],
    handed=[["s"]], check=check_second_instance_without_splash))

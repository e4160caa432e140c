#!/usr/bin/env bash
# Writes cmake/startup-order.txt: the functions of the app library that run in
# the first seconds of a start, first those of the sign-in screen, then those
# a stored session adds. The Release link puts them side by side at the start
# of the library's code, so a start maps a few hundred KiB of it instead of
# pages all over its 3.5 MiB (the kernel maps the neighbours of every page the
# app touches).
#
# Runs both scenarios of scripts/run-startup-benchmark.sh once (after one
# warm-up) under callgrind, which lists every function that ran. Takes a few
# minutes. Run it after larger changes to what the start does; names that are
# gone are skipped by the linker, new code of the start merely lies elsewhere
# until then. Prints how many functions it listed.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v valgrind >/dev/null || apt-get install -y --no-install-recommends valgrind >/dev/null
out=$(mktemp -d /tmp/corvane-startup-order.XXXXXX)
trap 'rm -rf "$out"' EXIT

CORVANE_BENCHMARK_APP_PREFIX="valgrind --tool=callgrind --demangle=no --dump-instr=no \
--callgrind-out-file=$out/%q{CORVANE_STARTUP_SCENARIO}.%p.callgrind" \
  ./scripts/run-startup-benchmark.sh --runs 1 --warm-ups 1 --settle-ms 30000 --map-limit-ms 60000 >"$out/log" 2>&1 ||
  true # the targets are not met under a profiler
ls "$out"/sign-in-screen.*.callgrind "$out"/stored-session.*.callgrind >/dev/null || {
  cat "$out/log" >&2
  exit 1
}

python3 - build/release-bench/bin/libcorvane-app.so "$out" cmake/startup-order.txt <<'EOF'
import glob, re, subprocess, sys

library, folder, target = sys.argv[1:]
ours = library.rsplit("/", 1)[-1]


def functions_that_ran(path):
    """The functions of our library in a callgrind file (names are compressed
    to "(id)" after their first use; recursion levels end in "'N")."""
    objects, names, current, found = {}, {}, None, set()
    for line in open(path, encoding="utf-8", errors="replace"):
        match = re.match(r"^(ob|cob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if match:
            if match.group(3):
                objects[match.group(2)] = match.group(3)
            if match.group(1) == "ob":
                current = objects[match.group(2)]
            continue
        match = re.match(r"^(fn|cfn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if match:
            if match.group(3):
                names[match.group(2)] = match.group(3)
            if match.group(1) == "fn" and current and current.endswith("/" + ours):
                found.add(re.sub(r"'\d+$", "", names[match.group(2)]))
    return found


symbols = set(subprocess.run(["nm", "--defined-only", library], check=True, capture_output=True,
                             text=True).stdout.split())
order = []
for scenario in ("sign-in-screen", "stored-session"):
    ran = set()
    for path in sorted(glob.glob(f"{folder}/{scenario}.*.callgrind")):
        ran |= functions_that_ran(path)
    order += sorted((ran & symbols) - set(order))
with open(target, "w", encoding="utf-8") as file:
    file.write("".join(name + "\n" for name in order))
print(f"{target}: {len(order)} functions")
EOF

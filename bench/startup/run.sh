#!/usr/bin/env bash
# Start-up and idle cost of pointlark.
#   bench/startup/run.sh [build-dir] [runs]
# 1. From process start to the main window shown, with 100 profiles, 2000 macros and 2000 guns
#    in Data/, against a minimal Qt program that shows an empty window, in the same run
#    (median of the runs; goal: within 1.5x).
# 2. Idle cost: CPU time (utime + stime of /proc/<pid>/stat) of the running program over 10 idle
#    seconds with its window open and the virtual mouse connected (goal: under 10 ms).
# Both programs run on the platform given by QT_QPA_PLATFORM (offscreen when it is not set).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-11}
bin="$build/bin"
minimal="$build/bench/pl_minimal_window"
for f in "$bin/pointlark" "$bin/pointlark-virtual-mouse" "$bin/libKestrun.so" "$minimal"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing; build the project (and pl_minimal_window) first" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pointlark-bench.XXXXXX")
chmod 0700 "$tmp"
mouse_pid=""
cleanup() {
  [ -n "$mouse_pid" ] && kill "$mouse_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# A program directory of its own: the program copied (its directory is where its Data/ is),
# everything else linked.
exe="$tmp/exe"
mkdir -p "$exe/Data" "$tmp/run"
chmod 0700 "$tmp/run"
cp "$bin/pointlark" "$exe/"
for f in libKestrun.so res Language logo.png Data.ini; do ln -s "$bin/$f" "$exe/$f"; done
cp "$bin/Data/Default.pbin" "$exe/Data/"
python3 - "$exe/Data" <<'PY'
import struct, sys
d = sys.argv[1]
tmpl = bytearray(open(d + "/Default.pbin", "rb").read())
assert len(tmpl) == 59088
def name(s):
    b = s.encode("utf-16-le") + b"\0\0"
    return b + b"\0" * (100 - len(b))
with open(d + "/profile.bin", "wb") as f:
    for i in range(100):
        rec = bytearray(tmpl)
        rec[0:100] = name("Profile %d" % (i + 1))
        f.write(rec)
with open(d + "/macro.bin", "wb") as f:
    for i in range(2000):
        rec = bytearray(856)
        rec[0:100] = name("Folder %d" % (i // 100))
        rec[100:200] = name("Macro %d" % i)
        f.write(rec)
with open(d + "/gun.bin", "wb") as f:
    for i in range(2000):
        rec = bytearray(576)
        rec[0:100] = name("Folder %d" % (i // 100))
        rec[100:200] = name("Gun %d" % i)
        f.write(rec)
open(d + "/Data.bin", "wb").write(struct.pack("<ii", 0, 0))
PY

mkfifo -m 0600 "$tmp/mouse.in"
exec 3<>"$tmp/mouse.in"
"$bin/pointlark-virtual-mouse" --socket "$tmp/mouse.sock" --ini "$bin/Data.ini" <"$tmp/mouse.in" >"$tmp/mouse.out" 2>&1 &
mouse_pid=$!
for _ in $(seq 1 100); do grep -q '^ready' "$tmp/mouse.out" 2>/dev/null && break; sleep 0.05; done

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR="$tmp/run"
export KESTRUN_VIRTUAL_MOUSE="$tmp/mouse.sock"
export POINTLARK_REPORT_SHOWN=1

python3 - "$exe/pointlark" "$minimal" "$runs" <<'PY'
import os, select, signal, statistics, subprocess, sys, time
program, minimal, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def start(cmd):
    t0 = time.monotonic()
    p = subprocess.Popen([cmd], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    buf = b""
    while b"shown" not in buf:
        r, _, _ = select.select([p.stderr], [], [], 20)
        if not r:
            p.kill(); raise SystemExit("run.sh: %s did not show its window" % cmd)
        chunk = os.read(p.stderr.fileno(), 4096)
        if not chunk:
            raise SystemExit("run.sh: %s ended before showing its window: %r" % (cmd, buf))
        buf += chunk
    wall = (time.monotonic() - t0) * 1000
    own = int(buf.split(b"shown", 1)[1].split()[0])
    return p, wall, own

def stop(p):
    p.send_signal(signal.SIGTERM)
    try: p.wait(5)
    except subprocess.TimeoutExpired: p.kill(); p.wait()

results = {"pointlark": [], "minimal": []}
for i in range(runs):
    for name, cmd in (("minimal", minimal), ("pointlark", program)):
        p, wall, own = start(cmd)
        stop(p)
        results[name].append(wall)
med = {k: statistics.median(v) for k, v in results.items()}
print("start-up to window shown, median of %d runs (ms):" % runs)
for k in ("minimal", "pointlark"):
    v = results[k]
    print("  %-10s %7.1f   (min %.1f, max %.1f)" % (k, med[k], min(v), max(v)))
ratio = med["pointlark"] / med["minimal"]
print("  ratio      %7.2f   goal <= 1.50: %s" % (ratio, "met" if ratio <= 1.5 else "NOT met"))

# Idle cost with the window open and the mouse connected.
p, wall, own = start(program)
time.sleep(2)
def cpu_ms(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
before = cpu_ms(p.pid)
time.sleep(10)
after = cpu_ms(p.pid)
stop(p)
idle = after - before
print("idle CPU over 10 s with the window open (ms): %.0f   goal < 10: %s"
      % (idle, "met" if idle < 10 else "NOT met"))
print("  (resolution %.0f ms: one clock tick)" % (1000.0 / os.sysconf("SC_CLK_TCK")))
PY

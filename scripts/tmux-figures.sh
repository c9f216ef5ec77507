#!/usr/bin/env bash
# What lavalamp costs tmux at 200 x 60 cells with 24-bit colour once only the palette turns: the
# tmux server's CPU time (its /proc ticks) over a fixed number of pictures lavalamp writes to the
# pane, as milliseconds a picture and as its share of a core, and lavalamp's bytes. With two builds, their runs alternate, so that both are
# measured under the same load.
#
# A pseudo-terminal of the script's own stands for tmux's terminal; it reads as fast as tmux
# writes. tmux is told its terminal has 24-bit colour (its RGB feature).
#
# Usage: scripts/tmux-figures.sh [LAVALAMP [OTHER_LAVALAMP]] [PICTURES] [ROUNDS] [POINTS]
#   (default build/default/lavalamp, 140 pictures, 3 rounds, a field of 10 points)
set -euo pipefail
cd "$(dirname "$0")/.."
builds=()
while [ $# -gt 0 ] && [ -x "$1" ] && [ ! -d "$1" ]; do builds+=("$1"); shift; done
[ ${#builds[@]} -gt 0 ] || builds=(build/default/lavalamp)
pictures=${1:-140}
rounds=${2:-3}
points=${3:-10}
for build in "${builds[@]}"; do
  [ -x "$build" ] || { echo "no lavalamp at $build: build it first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 1; }

exec /usr/bin/python3 - "$pictures" "$rounds" "$points" "${builds[@]}" <<'PYTHON'
import fcntl, os, pty, select, shlex, struct, subprocess, sys, tempfile, termios, time

pictures, rounds, points, builds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
ticks = os.sysconf("SC_CLK_TCK")
picture_end = b"\x1b[H"  # each picture written to the pane ends by homing the cursor

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

def run(build, folder):
    socket = os.path.join(folder, "tmux")
    pane = os.path.join(folder, "pane")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8")
    command = f"env -u LAVALAMP_TERMINAL_GRAPHICS LAVALAMP_DISPLAY=terminal COLORTERM=truecolor " \
              f"{shlex.quote(os.path.abspath(build))}"
    config = os.path.join(folder, "tmux.conf")
    # Read before the client attaches: its terminal's features are taken then.
    with open(config, "w") as f:
        f.write("set -g status off\nset -as terminal-features ',*:RGB'\n")
    tmux = ["tmux", "-S", socket, "-f", config]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe("tmux", tmux + ["new-session", "-x", "200", "-y", "60", command], env)
    # tmux's terminal 200 x 60: the window takes its client's size.
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    outer = [0, b""]
    def pump(seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            if select.select([fd], [], [], left)[0]:
                try:
                    chunk = os.read(fd, 1 << 16)
                except OSError:
                    return
                outer[0] += len(chunk)
                outer[1] = (outer[1] + chunk)[-65536:]
    def ask(*arguments):
        return subprocess.run(tmux + list(arguments), capture_output=True, text=True).stdout
    def until(test, what, seconds=30):
        end = time.monotonic() + seconds
        while not test():
            if time.monotonic() > end:
                sys.exit(f"{what} did not come")
            pump(0.05)
    try:
        until(lambda: ask("display", "-p", "#{pane_pid}").strip(), "the tmux session")
        if ask("display", "-p", "#{pane_width} x #{pane_height}").strip() != "200 x 60":
            sys.exit("the pane is not 200 x 60")
        until(lambda: "How many points?" in ask("capture-pane", "-p"), "the dialogue")
        ask("send-keys", str(points), "Enter", "9", "Enter")
        until(lambda: ask("display", "-p", "#{alternate_on}").strip() == "1", "the picture")
        # Painted once the title is the plain one; then only the palette turns.
        until(lambda: ask("display", "-p", "#{pane_title}").strip() ==
              "Attempt at a Lava Lamp Simulation", "the painted field", 120)
        server = int(ask("display", "-p", "#{pid}"))
        ask("pipe-pane", "-O", f"cat > {shlex.quote(pane)}")
        def written():
            try:
                return open(pane, "rb").read()
            except FileNotFoundError:
                return b""
        until(lambda: written().count(picture_end) >= 1, "a picture in the pane")
        start_bytes, start_cpu, start = len(written()), cpu_seconds(server), time.monotonic()
        outer[0] = 0
        first = written().count(picture_end)
        until(lambda: written().count(picture_end) >= first + pictures, "the pictures", 120)
        cpu = cpu_seconds(server) - start_cpu
        elapsed = time.monotonic() - start
        inner = len(written()) - start_bytes
        if b"8;2;" not in outer[1]:
            sys.exit("tmux did not draw in 24-bit colour")
        return cpu, elapsed, inner, outer[0]
    finally:
        ask("kill-server")
        os.close(fd)
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass

print(f"tmux 200 x 60, 24-bit colour, {pictures} pictures a run, load: "
      f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
print(f"{'build':40} {'pictures/s':>10} {'tmux ms/picture':>15} {'tmux CPU':>8} "
      f"{'lavalamp B/picture':>18} {'lavalamp B/s':>12} {'tmux out B/picture':>18}")
for _ in range(rounds):
    for build in builds:
        with tempfile.TemporaryDirectory() as folder:
            cpu, elapsed, inner, outer = run(build, folder)
        print(f"{build:40} {pictures / elapsed:10.1f} {1000 * cpu / pictures:15.2f} "
              f"{100 * cpu / elapsed:7.1f}% {inner / pictures:18,.0f} {inner / elapsed:12,.0f} "
              f"{outer / pictures:18,.0f}", flush=True)
PYTHON

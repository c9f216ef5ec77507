#!/usr/bin/env bash
# What each way of drawing into a terminal costs: the bytes a second lavalamp writes and the
# pictures a second it shows, once the field is painted and only the palette turns, for each
# way (LAVALAMP_TERMINAL_GRAPHICS: cells, palette, sixel, kitty) at 80 x 25, 200 x 60 and a
# 1920 x 1080 text area (240 x 67 cells of 8 x 16 pixels); then at 200 x 60 inside tmux with 24-bit
# colour, lavalamp's bytes, what tmux sends on to its own terminal and tmux's share of a core.
#
# A pseudo-terminal of the script's own stands for the terminal, answering DA1 as terminals do;
# it reads as fast as lavalamp writes. For kitty's images it reads no shared memory (`kitty`: the
# pixels compressed in the commands), or answers kitty's shared-memory query and reads each object
# by unlinking it, as kitty does once it has its pixels (`kitty-shm`).
#
# Usage: scripts/terminal-graphics-figures.sh [LAVALAMP] [SECONDS]   (default build/default, 5 s)
set -euo pipefail
cd "$(dirname "$0")/.."
lavalamp=${1:-build/default/lavalamp}
seconds=${2:-5}
[ -x "$lavalamp" ] || { echo "no lavalamp at $lavalamp: build it first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 1; }

exec /usr/bin/python3 - "$lavalamp" "$seconds" <<'PYTHON'
import base64, fcntl, os, pty, re, select, struct, subprocess, sys, tempfile, termios, time

lavalamp, seconds = sys.argv[1], float(sys.argv[2])
ticks = os.sysconf("SC_CLK_TCK")
da1 = b"\x1b[c"
shm_question = b"\x1b_Gi=32,"
shm_image = re.compile(rb"\x1b_G[^;\x1b]*,t=s[^;\x1b]*;([A-Za-z0-9+/=]+)\x1b\\")

def environment(mode):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
    env.update(LAVALAMP_DISPLAY="terminal", COLORTERM="truecolor", TERM="xterm-256color",
               LANG="C.UTF-8", LAVALAMP_TERMINAL_GRAPHICS=mode)
    return env

def set_size(fd, columns, rows, width_px, height_px):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, width_px, height_px))

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

class Terminal:
    """A pseudo-terminal running argv, read as fast as it writes, DA1 answered."""
    def __init__(self, argv, env, columns, rows, width_px=0, height_px=0, shared_memory=False):
        self.shared_memory = shared_memory
        self.commands = b""  # the unfinished end of what was read, for shared-memory commands
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(argv[0], argv, env)
        set_size(self.fd, columns, rows, width_px, height_px)
        self.seen = b""
    def read(self, duration, on_bytes=None):
        end = time.monotonic() + duration
        while (left := end - time.monotonic()) > 0:
            if not select.select([self.fd], [], [], left)[0]:
                continue
            try:
                chunk = os.read(self.fd, 1 << 16)
            except OSError:
                return
            now = time.monotonic()
            tail = self.seen[-8:] + chunk
            self.seen = tail[-64:]
            if self.shared_memory:
                if shm_question in tail:
                    os.write(self.fd, b"\x1b_Gi=32;OK\x1b\\")
                self.commands += chunk
                for name in shm_image.findall(self.commands):
                    try:
                        os.unlink("/dev/shm" + base64.b64decode(name).decode())
                    except (FileNotFoundError, ValueError):
                        pass
                self.commands = self.commands[self.commands.rfind(b"\x1b"):]
            if da1 in tail:
                os.write(self.fd, b"\x1b[?62;22c")
            if on_bytes:
                on_bytes(now, chunk)
    def wait_for(self, pattern, timeout):
        found = []
        def look(_, chunk):
            self.seen_all = getattr(self, "seen_all", b"") + chunk
            if pattern in self.seen_all:
                found.append(True)
        end = time.monotonic() + timeout
        while not found and time.monotonic() < end:
            self.read(0.05, look)
        self.seen_all = b""
        return bool(found)
    def type(self, data):
        os.write(self.fd, data)
    def close(self):
        # The terminal goes first: a writer blocked on it would never see a gentler signal.
        os.close(self.fd)
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass

def start(terminal, shown=None):
    """Answers the dialogue; waits for the picture (`shown`: a test of whether it is up)."""
    assert terminal.wait_for(b"How many points? ", 20), "no dialogue"
    terminal.type(b"1\r")
    assert terminal.wait_for(b"Bandwidth? ", 20), "no second prompt"
    terminal.type(b"9\r")
    if shown:
        end = time.monotonic() + 20
        while not shown():
            assert time.monotonic() < end, "no picture"
            terminal.read(0.05)
    else:
        assert terminal.wait_for(b"\x1b[?1049h", 20), "no picture"
    terminal.read(2.0)  # one point paints in well under that

def measure(terminal):
    """Bytes a second and pictures a second: bursts of output at least 4 ms apart."""
    total = [0, 0, None]
    def count(now, chunk):
        total[0] += len(chunk)
        if total[2] is None or now - total[2] > 0.004:
            total[1] += 1
        total[2] = now
    terminal.read(seconds, count)
    return total[0] / seconds, total[1] / seconds

sizes = [("80 x 25", 80, 25, 0, 0), ("200 x 60", 200, 60, 0, 0),
         ("1920 x 1080 px", 240, 67, 1920, 1072)]
print(f"{'way':9} {'text area':15} {'bytes a second':>15} {'pictures a second':>18}")
for mode in ("cells", "palette", "sixel", "kitty", "kitty-shm"):
    for name, columns, rows, w, h in sizes:
        terminal = Terminal([lavalamp], environment(mode.split("-")[0]), columns, rows, w, h,
                            shared_memory=mode == "kitty-shm")
        try:
            start(terminal)
            rate, pictures = measure(terminal)
        finally:
            terminal.close()
        print(f"{mode:9} {name:15} {rate:15,.0f} {pictures:18.1f}")

# Inside tmux: lavalamp writes to the pane; tmux draws the pane in the script's terminal.
print()
print(f"in tmux 200 x 60, 24-bit colour: {'lavalamp bytes/s':>17} {'tmux to its terminal':>21}"
      f" {'tmux CPU':>9}")
for mode in ("cells", "palette"):
    folder = tempfile.mkdtemp()
    socket = os.path.join(folder, "tmux")
    counted = os.path.join(folder, "bytes")
    # What lavalamp writes to its pane, copied by tmux's pipe-pane into a file and counted.
    env = environment(mode)
    env["TERM"] = "xterm-256color"
    command = f"env LAVALAMP_TERMINAL_GRAPHICS={mode} COLORTERM=truecolor {lavalamp}"
    terminal = Terminal(["tmux", "-S", socket, "-f", "/dev/null", "new-session", "-x", "200",
                         "-y", "60", command], env, 200, 61)
    try:
        time.sleep(0.5)
        subprocess.run(["tmux", "-S", socket, "set", "-g", "status", "off"], check=True)
        subprocess.run(["tmux", "-S", socket, "set", "-ga", "terminal-overrides", ",*:RGB"],
                       check=True)
        def alternate_screen_on():
            return subprocess.run(["tmux", "-S", socket, "display", "-p", "#{alternate_on}"],
                                  capture_output=True, text=True).stdout.strip() == "1"
        start(terminal, alternate_screen_on)
        subprocess.run(["tmux", "-S", socket, "pipe-pane", "-O", f"cat > {counted}"], check=True)
        server = int(subprocess.run(["tmux", "-S", socket, "display", "-p", "#{pid}"],
                                    check=True, capture_output=True, text=True).stdout)
        before = cpu_seconds(server)
        outer, _ = measure(terminal)
        cpu = (cpu_seconds(server) - before) / seconds
        subprocess.run(["tmux", "-S", socket, "pipe-pane"], check=True)
        inner = os.path.getsize(counted) / seconds
        print(f"{mode:32} {inner:17,.0f} {outer:21,.0f} {100 * cpu:8.1f}%")
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)
        terminal.close()
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
PYTHON

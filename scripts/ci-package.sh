#!/usr/bin/env bash
# The Debian package as a user gets it. Builds it with scripts/package, then:
# - reproducible: built again in another build folder, it is the same file byte for byte (what
#   differs is shown when it is not);
# - lintian: no error, no warning that the package does not override with its reason;
# - its files are the README's list of what is installed where;
# - unpacked (dpkg-deb -x) into a temporary folder: the unpacked lavalamp-capture makes the
#   README's picture byte for byte as the build tree's does and as docs/ holds it; the unpacked
#   lavalamp has the window; the manual pages render with `MANWIDTH=80 man --warnings -l` without
#   a warning, and the options of the capture tool's and the saver's pages are those of their
#   --help; the saver's settings file is valid and agrees with the hack, and the package suggests
#   xscreensaver; the desktop entry validates, and its command and icon are in the package;
# - as root: installed with apt-get, run in a terminal, xscreensaver-settings shown the hack (it
#   crashes on a settings file it cannot read), and removed again, leaving no file and no
#   package behind. Skipped when lavalamp is installed already (it is not this script's to remove).
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "ci-package: $*" >&2; exit 1; }

scripts/install-deps --tests  # the manual pages' and the desktop entry's checks
scripts/package
debs=(build/package/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "build/package holds ${#debs[@]} packages, not one"
deb=${debs[0]}
echo "== $deb: $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What differs between two packages: their ar members, then each archive's listing and the files
# whose bytes differ, with the first differing bytes.
show_difference() {
  local side
  for side in a b; do
    mkdir -p "$work/diff/$side/files"
    (cd "$work/diff/$side" && ar x "$1" && ar tv "$1" >members)
    for archive in control data; do
      tar -xf "$work/diff/$side/$archive".tar.* -C "$work/diff/$side/files"
      tar -tvf "$work/diff/$side/$archive".tar.* --full-time >"$work/diff/$side/$archive.list"
    done
    shift
  done
  diff -u "$work/diff/a/members" "$work/diff/b/members" || true
  diff -u "$work/diff/a/control.list" "$work/diff/b/control.list" || true
  diff -u "$work/diff/a/data.list" "$work/diff/b/data.list" || true
  (cd "$work/diff" && diff -rq a/files b/files) | while read -r _ a _ b _; do
    echo "$a and $b: first differing bytes (offset, octal values)"
    cmp -l "$work/diff/$a" "$work/diff/$b" | head -5 || true
  done || true
}

echo "== reproducible: built again in another folder"
# The second build's folder is this script's own, in build/ beside the first.
again=$(mktemp -d build/package-again.XXXXXX)
trap 'rm -rf "$work" "$again"' EXIT
PACKAGE_BUILD_DIR=$again/build PACKAGE_DIR=$again/out scripts/package >/dev/null
if ! cmp "$deb" "$again"/out/*.deb; then
  show_difference "$PWD/$deb" "$PWD/$(ls "$again"/out/*.deb)" >&2
  fail "two builds of one commit differ"
fi
echo "the same bytes, built in build/package-build and $again/build"
rm -rf "$again"

echo "== lintian"
# Shown with the overrides and their reasons; then judged without them, since lintian counts a
# shown override as a finding.
lintian --display-info --pedantic --show-overrides --allow-root --fail-on none "$deb"
lintian --display-info --pedantic --allow-root --fail-on error,warning "$deb" >/dev/null ||
  fail "lintian found errors or warnings the package does not override"

root=$work/root
dpkg-deb -x "$deb" "$root"

echo "== the files against the README's list"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub("^\\./", "/", $6); print $6 }' | sort >"$work/files"
sed -n 's/^| `\(\/[^`]*\)` |.*/\1/p' README.md | sort >"$work/readme-files"
diff -u "$work/readme-files" "$work/files" >&2 ||
  fail "README's list of installed files (-) and the package (+) differ"

echo "== the README's picture from the unpacked lavalamp-capture"
# The command as the README gives it, from the build tree or installed: its arguments count.
made_with=$(grep -o 'Made with `[^` ]*lavalamp-capture [^`]*`' README.md | head -1 |
  sed 's/^Made with `[^` ]*lavalamp-capture //; s/`$//')
[ -n "$made_with" ] || fail "no 'Made with \`lavalamp-capture ...\`' line in README.md"
read -r -a arguments <<<"$made_with"
picture=""
for i in "${!arguments[@]}"; do
  case ${arguments[$i]} in --gif | --png) picture=${arguments[$((i + 1))]} ;; esac
done
[ -f "$picture" ] || fail "the README's picture '$picture' is not in the repository"
made() { # TOOL OUTPUT: the README's command with TOOL, writing OUTPUT in place of the picture
  local tool=$1 output=$2 args=("${arguments[@]}")
  for i in "${!args[@]}"; do [ "${args[$i]}" = "$picture" ] && args[i]=$output; done
  "$tool" "${args[@]}" >/dev/null
}
built_tool=$(find build/package-build -name lavalamp-capture -type f -perm -u+x | head -1)
made "$root/usr/bin/lavalamp-capture" "$work/unpacked.${picture##*.}"
made "$built_tool" "$work/built.${picture##*.}"
cmp "$work/unpacked.${picture##*.}" "$picture" || fail "the unpacked tool's picture is not $picture"
cmp "$work/unpacked.${picture##*.}" "$work/built.${picture##*.}" ||
  fail "the unpacked tool's picture is not the build tree's"
echo "identical to $picture and to $built_tool's"

echo "== the unpacked lavalamp"
displays=$(LAVALAMP_DISPLAY=none "$root/usr/games/lavalamp" </dev/null 2>&1 || true)
[[ $displays == *"(window, terminal)"* ]] || fail "the packaged lavalamp lacks the window: $displays"

echo "== manual pages"
packaging/tests/manual_pages_render.sh "$root"/usr/share/man/man6/lavalamp.6.gz \
  "$root"/usr/share/man/man1/lavalamp-capture.1.gz "$root"/usr/share/man/man6/lavalamp-saver.6.gz
zcat "$root"/usr/share/man/man1/lavalamp-capture.1.gz >"$work/lavalamp-capture.1"
/usr/bin/python3 packaging/tests/manual_options.py "$root/usr/bin/lavalamp-capture" \
  "$work/lavalamp-capture.1"
zcat "$root"/usr/share/man/man6/lavalamp-saver.6.gz >"$work/lavalamp-saver.6"
/usr/bin/python3 packaging/tests/manual_options.py "$root/usr/libexec/xscreensaver/lavalamp-saver" \
  "$work/lavalamp-saver.6"

echo "== the screen saver's settings file"
/usr/bin/python3 packaging/tests/saver_settings.py "$root/usr/libexec/xscreensaver/lavalamp-saver" \
  "$root/usr/share/xscreensaver/config/lavalamp-saver.xml" packaging/xscreensaver/screensaver.dtd
[ "$(dpkg-deb -f "$deb" Suggests)" = xscreensaver ] || fail "the package does not suggest xscreensaver"

echo "== desktop entry and icons"
entry=$root/usr/share/applications/lavalamp.desktop
packaging/tests/desktop_entry_valid.sh "$entry"
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/games/$command" ] || [ -x "$root/usr/bin/$command" ] ||
  fail "the desktop entry's command '$command' is not in the package"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 256 48; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" | grep -q ": PNG image data, $size x $size," ||
    fail "no ${size} x ${size} PNG icon '$icon' in the hicolor theme"
done
echo "valid; $command and its icon $icon in 256 x 256 and 48 x 48 are in the package"

if [ "$(id -u)" -ne 0 ]; then
  echo "== not root: no install and removal with apt-get"
  exit 0
fi
if dpkg-query -W -f='${Status}' lavalamp 2>/dev/null | grep -q "ok installed"; then
  echo "== lavalamp is installed on this machine already: no install and removal with apt-get"
  exit 0
fi

echo "== install with apt-get, run, remove"
# What exists outside the package manager's own records. The caches that other packages'
# triggers rebuild when any package adds a desktop entry or an icon are theirs, not lavalamp's.
snapshot() {
  local places=()
  for place in /usr /etc /opt /var/games; do [ -d "$place" ] && places+=("$place"); done
  find "${places[@]}" -xdev | grep -v -E '/(mimeinfo\.cache|icon-theme\.cache)$' | sort
}
packages() { dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' | awk '/ok installed/ { print $1 }' | sort; }
snapshot >"$work/files-before"
packages >"$work/packages-before"
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@" </dev/null; }
apt install "./$deb" >/dev/null

# A slim Debian image tells dpkg to leave out every manual page.
if grep -rqs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d; then
  echo "dpkg leaves out manual pages on this machine: man not asked"
else
  man -w lavalamp | grep -qx /usr/share/man/man6/lavalamp.6.gz || fail "man does not find lavalamp(6)"
  man -w lavalamp-capture | grep -qx /usr/share/man/man1/lavalamp-capture.1.gz ||
    fail "man does not find lavalamp-capture(1)"
  man -w lavalamp-saver | grep -qx /usr/share/man/man6/lavalamp-saver.6.gz ||
    fail "man does not find lavalamp-saver(6)"
fi
# The settings app reads the installed settings file when the hack is selected: a file it cannot
# read crashes it.
settings_status=0
packaging/tests/saver_settings_app.sh /usr/libexec/xscreensaver || settings_status=$?
[ "$settings_status" -eq 0 ] || [ "$settings_status" -eq 77 ] ||
  fail "xscreensaver-settings does not take the installed settings file"
made /usr/bin/lavalamp-capture "$work/installed.${picture##*.}"
cmp "$work/installed.${picture##*.}" "$picture" || fail "the installed tool's picture is not $picture"
tests/terminal_e2e.sh "LAVALAMP_DISPLAY=terminal /usr/games/lavalamp"

apt remove --purge lavalamp >/dev/null
# Packages the install pulled in for lavalamp go again too.
packages >"$work/packages-installed"
pulled=$(comm -13 "$work/packages-before" "$work/packages-installed")
[ -z "$pulled" ] || apt remove --purge $pulled >/dev/null
dpkg-query -W lavalamp >/dev/null 2>&1 && fail "dpkg still knows lavalamp after the purge"
snapshot >"$work/files-after"
diff -u "$work/files-before" "$work/files-after" >&2 || fail "the removal left files (+) behind"
packages >"$work/packages-after"
diff -u "$work/packages-before" "$work/packages-after" >&2 || fail "packages differ after the removal"
echo "installed, ran, removed: nothing left"

#!/usr/bin/env bash
# Installs the Debian package on this machine as a plant's administrator would
# (apt-get install ./korva_*.deb), renders the demo report with the installed korva-host, purges the
# package and checks that nothing of it is left.
#
# It changes the machine, so it runs only where that is safe and is undone afterwards: as root, with
# apt-get, when no korva package is installed already (an installed one is never touched), when apt
# would only add packages (no upgrade, no removal), under a machine-wide lock (several build trees may
# run it at once). Packages apt pulled in for it are purged again, unless that would take anything
# else along. Otherwise it is skipped (exit 77) with the reason; KORVA_APT_TEST=0 skips it as well.
# Usage: tst_package_apt.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src="$1" build="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "${KORVA_APT_TEST:-1}" != 0 ] || skip "KORVA_APT_TEST=0"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg dpkg-query dpkg-deb flock cpack dpkg-shlibdeps pdftotext pkg-config; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

# "" when dpkg does not know the package, else its status ("install ok installed", ...).
status() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true; }
not_installed() { local s; s="$(status "$1")"; [ -z "$s" ] || [[ "$s" == *" not-installed" ]]; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }

lock=/run/lock/korva-package-apt.lock
[ -d /run/lock ] || skip "no /run/lock for the machine-wide lock"
exec 9>>"$lock"
flock -w 600 9 || skip "another run of this test holds $lock"
not_installed korva || skip "a korva package is installed already ($(status korva)); it is left alone"

work="$(mktemp -d "${TMPDIR:-/tmp}/korva-apt.XXXXXX")"
korva_installed=0 # installed by this run and not purged yet
added=()          # packages apt added for it, not purged yet
kept=0            # 1: those packages stay, as purging them would remove others

# Purges the packages apt added, but only when nothing else would go with them (something installed
# meanwhile may depend on them).
purge_added() {
  [ ${#added[@]} -gt 0 ] || return 0
  local planned
  planned="$(apt-get -s purge "${added[@]}" | awk '$1 == "Purg" { print $2 }' | sort)"
  if [ "$planned" != "$(printf '%s\n' "${added[@]}" | sort)" ]; then
    echo "NOTE: purging ${added[*]} would also remove $(comm -13 <(printf '%s\n' "${added[@]}" | sort) <<<"$planned" | xargs); they stay installed"
    kept=1
  else
    apt_get purge -y -q "${added[@]}" || return 1
  fi
  added=()
}
cleanup() {
  local rc=$?
  if [ "$korva_installed" = 1 ]; then
    apt_get purge -y -q korva || { echo "FAIL: apt-get purge korva failed" >&2; rc=1; }
  fi
  purge_added || { echo "FAIL: apt-get purge ${added[*]} failed" >&2; rc=1; }
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# apt reads a local package as the unprivileged _apt user where it can.
chmod 755 "$work"
deb="$("$src/scripts/package" "$build" "$work/out")"
chmod 644 "$deb"
echo "package: $deb"

# What apt would do: only new packages, nothing upgraded or removed.
plan="$(apt-get -s install "$deb" 2>&1)" || { echo "$plan"; skip "apt-get cannot install the package here"; }
if grep -E '^(Remv|Purg) ' <<<"$plan"; then skip "installing would remove packages"; fi
if grep -E '^Inst [^ ]+ \[' <<<"$plan"; then skip "installing would upgrade packages"; fi
mapfile -t pulled < <(awk '$1 == "Inst" && $2 != "korva" { print $2 }' <<<"$plan")
echo "dependencies to add: ${pulled[*]:-none}"
if [ ${#pulled[@]} -gt 0 ]; then
  apt_get install -y -q --download-only "$deb" >/dev/null || skip "the dependencies cannot be downloaded"
fi

# Which of the package's paths exist before it is installed: the folders it shares with others.
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed -E 's|^\./|/|; s|/$||' | grep -v '^$')
declare -A existed=()
for p in "${paths[@]}"; do
  if [ -e "$p" ] || [ -L "$p" ]; then existed["$p"]=1; fi
done

korva_installed=1
added=("${pulled[@]}")
apt_get install -y -q "$deb"
[ "$(status korva)" = "install ok installed" ] || fail "korva is not installed: $(status korva)"
[ "$(dpkg-query -W -f='${Version}' korva)" = "$version" ] || fail "the installed version is not $version"
for p in "${pulled[@]}"; do
  [ "$(status "$p")" = "install ok installed" ] || fail "dependency $p was not installed"
done

[ "$(/usr/bin/korva-host --version)" = "korva-host $version" ] || fail "the installed korva-host is not $version"
module="$(realpath -m "$(pkg-config --variable=modulepath korva)")"
[ -f "$module" ] || fail "pkg-config names the module $module, which is not installed"
[ "$(dpkg -S "$module" | cut -d: -f1)" = korva ] || fail "$module does not belong to the package"
# The installed host creates its demo database under XDG_DATA_HOME, as on a plant's machine.
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  /usr/bin/korva-host render --warehouse 0 --chamber 0 --pdf "$work/report.pdf"
pdftotext "$work/report.pdf" "$work/report.txt"
grep -q "Endereçamento de Produtos" "$work/report.txt" || fail "the PDF does not hold the report"
# The installed host loads the installed module and hands it the session.
synced="$(XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  /usr/bin/korva-host run --sync-only --language 3 --company 1)"
[ "$synced" = "LANGUAGE=3 DEFAULT COMPANY=1" ] || fail "the installed module took \"$synced\""

# Removing it leaves nothing behind: no file or folder of its own, no dpkg record, and the packages
# pulled in for it gone again.
korva_installed=0
apt_get purge -y -q korva
not_installed korva || fail "korva is still known to dpkg after purge: $(status korva)"
left=()
for p in "${paths[@]}"; do
  if [ -n "${existed[$p]:-}" ]; then
    [ -e "$p" ] || fail "$p existed before the installation and is gone"
  elif [ -e "$p" ] || [ -L "$p" ]; then
    left+=("$p")
  fi
done
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
if compgen -G '/var/lib/dpkg/info/korva.*' >/dev/null; then fail "dpkg still holds $(echo /var/lib/dpkg/info/korva.*)"; fi
echo "${#paths[@]} paths checked, $(( ${#paths[@]} - ${#existed[@]} )) of them the package's own, none left"
purge_added
for p in "${pulled[@]}"; do
  not_installed "$p" || [ "$kept" = 1 ] || fail "dependency $p is still installed: $(status "$p")"
done
echo "PASS"

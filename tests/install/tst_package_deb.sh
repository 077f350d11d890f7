#!/usr/bin/env bash
# Builds the Debian package with scripts/package and checks it without installing it: unpacked into a
# temporary root, its korva-host renders the report of a fresh demo database to PDF, and every shared
# library that its binaries need comes from the package itself or from a package it depends on.
# Usage: tst_package_deb.sh SOURCE_DIR BUILD_DIR VERSION. Exit 77 (skipped) where no package can be made.
set -euo pipefail
src="$1" build="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg objdump ldd pdftotext; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing, a Debian package cannot be built or checked here"; exit 77; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/korva-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
deb="$("$src/scripts/package" "$build" "$work/out")"
echo "package: $deb"
dpkg-deb -f "$deb"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
root="$work/root"
dpkg-deb -x "$deb" "$root"
# The changelog's latest entry names the version the package carries.
changelog="$(gzip -dc "$root/usr/share/doc/korva/changelog.gz")"
changelog_head="${changelog%%$'\n'*}"
[[ "$changelog_head" == "korva ($version) "* ]] || fail "the changelog starts with \"$changelog_head\", not version $version"
if dpkg-deb -c "$deb" | grep -E '/(tst_|bench_|fuzz_)'; then fail "test, benchmark or fuzz files packaged"; fi

# Declared dependencies: package names without versions; alternatives count as declared.
mapfile -t declared < <(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' | grep -v '^$')
echo "depends: ${declared[*]}"
is_declared() { local d; for d in "${declared[@]}"; do [ "$d" = "$1" ] && return 0; done; return 1; }

# Loaded at run time, never seen by the linker: SQL drivers, fonts, Qt's translations.
for p in libqt6sql6-sqlite libqt6sql6-psql fonts-liberation qt6-translations-l10n; do
  is_declared "$p" || fail "run-time dependency $p is not declared"
done

# The package that owns a library file (dpkg knows either the /lib or the /usr/lib spelling).
owner() {
  local path="$1" candidate
  for candidate in "$path" "$(readlink -f "$path")" "/usr${path#/usr}" "${path#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}

libdir="$(dirname "$(find "$root" -name 'libkorva_enderecamento.so.*.*.*')")"
export LD_LIBRARY_PATH="$libdir"
checked=0
while IFS= read -r -d '' file; do
  [ "$(head -c4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  resolved="$(ldd "$file")"
  for lib in $(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'); do
    checked=$((checked + 1))
    [ -n "$(find "$root" -name "$lib" -print -quit)" ] && continue
    path="$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }' <<<"$resolved")"
    [ -n "$path" ] && [ "$path" != "not" ] || fail "${file#"$root"} needs $lib, which is not found"
    pkg="$(owner "$path")" || fail "${file#"$root"} needs $lib ($path), which no package provides"
    is_declared "$pkg" || fail "${file#"$root"} needs $lib from $pkg, which the package does not depend on"
  done
done < <(find "$root" -type f -print0)
[ "$checked" -gt 0 ] || fail "no binaries found in the package"
echo "$checked needed libraries checked"

host="$root/usr/bin/korva-host"
[ "$("$host" --version)" = "korva-host $version" ] || fail "korva-host --version is not $version"
# The unpacked host creates its demo database under XDG_DATA_HOME, as on a plant's machine.
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  "$host" render --warehouse 0 --chamber 0 --pdf "$work/report.pdf"
[ -f "$work/data/korva/demo/korva.sqlite" ] || fail "no demo database was created"
pdftotext "$work/report.pdf" "$work/report.txt"
grep -q "Endereçamento de Produtos" "$work/report.txt" || fail "the PDF does not hold the report"
# The unpacked host finds the unpacked module (in its folder of its own) and hands it the session.
synced="$(XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  "$host" run --sync-only --language 2 --company 1)"
[ "$synced" = "LANGUAGE=2 DEFAULT COMPANY=1" ] || fail "the unpacked module took \"$synced\""
echo "PASS"
